/*
 * Turns text into 64-bit integers without wrapping: the two parsers strip the sign and pick the
 * largest allowed magnitude, and one shared digit loop holds the text to it.
 */
#include "words/decimal_integer.h"

#include <limits>

namespace layout::words {

namespace {

// Digits only, at most `limit`.
std::optional<std::uint64_t> decimal_digits(std::string_view text, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so n never wraps: with limit 2^63 - 1 and n at
    // 922337203685477580, digit 7 passes and digit 8 returns nullopt.
    if (n > (limit - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The negative side reaches one further, to 2^63.
  const std::uint64_t max_magnitude = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  auto magnitude = decimal_digits(text, max_magnitude);
  if (!magnitude) return std::nullopt;
  if (!negative) return static_cast<std::int64_t>(*magnitude);
  // 2^63 has no positive int64_t, so it cannot be cast first and negated after.
  if (*magnitude == std::uint64_t{1} << 63) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return decimal_digits(text, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace layout::words
