/*
 * Splits separated text into trimmed pieces, kept as strings or read as numbers, and collects the
 * values of hex digits. Both list functions share one splitter and differ in whether a piece can
 * be dropped.
 */
#include "css/list_utilities.h"

#include "base/ascii.h"
#include "css/length.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Calls `fn` once more than there are separators: "a,,b" gives "a", "" and "b", and empty text
// gives one empty piece.
template <class Fn>
void for_each_piece(std::string_view text, char separator, Fn fn) {
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    fn(trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

}  // namespace

std::vector<std::string> split_trimmed_list(std::string_view text, char separator) {
  std::vector<std::string> out;
  for_each_piece(text, separator, [&](std::string_view piece) { out.emplace_back(piece); });
  return out;
}

std::vector<float> parse_number_list(std::string_view text, char separator) {
  std::vector<float> out;
  for_each_piece(text, separator, [&](std::string_view piece) {
    // Pieces that do not parse are left out, so an index in the result need not match the piece's
    // place in the text.
    if (auto v = parse_number(piece)) out.push_back(*v);
  });
  return out;
}

// Characters that are not hex digits are skipped. Setting bit 0x20 lower-cases a letter, so "F"
// and "f" both give 15.
std::vector<uint8_t> hex_digit_values(std::string_view text) {
  std::vector<uint8_t> out;
  for (char c : text)
    if (base::is_ascii_hex(c))
      out.push_back(static_cast<uint8_t>(base::is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10));
  return out;
}

}  // namespace css
