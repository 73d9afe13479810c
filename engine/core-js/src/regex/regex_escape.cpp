#include "regex_escape.h"

#include "base/ascii.h"

namespace js {

std::optional<uint32_t> read_hex_number(std::u32string_view digits) {
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char32_t d : digits) {
    if (!base::is_ascii_hex(d)) return std::nullopt;
    // Setting bit 0x20 lowers a letter, so "F" and "f" both give 15.
    value = value * 16 + (base::is_ascii_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
    // Checked after each digit, so the 64-bit value cannot wrap however long a braced number is.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

namespace {

std::u32string_view take(RegexParser& p, size_t count) {
  // The inner min keeps the subtraction from wrapping when the position is past the end.
  size_t n = std::min(count, p.pattern.size() - std::min(p.pos, p.pattern.size()));
  std::u32string_view taken(p.pattern.data() + p.pos, n);
  p.pos += n;
  return taken;
}

bool is_high_surrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool is_low_surrogate(uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Exactly four hexadecimal digits at `at` (the low half of an escaped surrogate pair).
std::optional<uint32_t> four_hex_digits_at(const RegexParser& p, size_t at) {
  if (at + 4 > p.pattern.size()) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    char32_t d = p.pattern[i];
    if (!base::is_ascii_hex(d)) return std::nullopt;
    value = value * 16 + (base::is_ascii_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
  }
  return value;
}

}  // namespace

char32_t regex_parse_unicode_escape(RegexParser& p) {
  std::optional<uint32_t> value;
  bool braced = p.peek() == '{' && p.has();
  if (braced) {
    ++p.pos;
    size_t start = p.pos;
    while (p.has() && p.peek() != '}') ++p.pos;
    value = read_hex_number(std::u32string_view(p.pattern).substr(start, p.pos - start));
    // Without a closing brace the loop stops at the pattern's end, and the digits read still
    // count.
    if (p.has()) ++p.pos;  // the "}"
  } else {
    value = read_hex_number(take(p, 4));
  }
  if (!value || *value > 0x10FFFF) return U'u';
  // An escaped UTF-16 pair (\uD83D\uDE00) stands for its one character
  // (ECMA-262 §22.2.1, RegExpUnicodeEscapeSequence).
  if (!braced && is_high_surrogate(*value) && p.peek() == '\\' && p.peek(1) == 'u' && p.has(1)) {
    // Looks ahead without moving, so a second escape that is no low half is left to be parsed by
    // itself.
    if (auto low = four_hex_digits_at(p, p.pos + 2); low && is_low_surrogate(*low)) {
      p.pos += 6;
      // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((*value - 0xD800) << 10) + (*low - 0xDC00);
    }
  }
  // A lone surrogate stands for itself and matches only a lone surrogate in the subject.
  return static_cast<char32_t>(*value);
}

char32_t regex_parse_hex_escape(RegexParser& p) {
  // A single digit at the pattern's end is enough: "\x4" there gives 4.
  std::optional<uint32_t> value = read_hex_number(take(p, 2));
  return value ? static_cast<char32_t>(*value) : U'x';
}

std::optional<char32_t> control_escape(char32_t letter) {
  switch (letter) {
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'v': return 0x0B;
    default: return std::nullopt;
  }
}

}  // namespace js
