/*
 * Trims, scans and lower-cases style value text, working on views so that most calls copy nothing.
 * Returned views point into the caller's text, which must outlive them. The token splitters in the
 * header rest on white_space_at and find_white_space, which report a width because a blank may
 * span several bytes.
 */
#include "color/css_text.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/length.h"

namespace paint {

std::string_view trim_css(std::string_view text) {
  // Most texts are ASCII: trim the ASCII blanks cheaply, then let the Unicode
  // trimmer look at whatever non-ASCII ends remain.
  size_t start = 0, end = text.size();
  while (start < end && (base::is_ascii_space(text[start]) || text[start] == '\v')) ++start;
  while (end > start && (base::is_ascii_space(text[end - 1]) || text[end - 1] == '\v')) --end;
  text = text.substr(start, end - start);
  if (!text.empty() &&
      (static_cast<unsigned char>(text.front()) >= 0x80 || static_cast<unsigned char>(text.back()) >= 0x80)) {
    text = base::trim_white_space(text);
  }
  return text;
}

std::optional<float> read_css_number(std::string_view text) { return css::parse_number(text, true); }

// Expects the unit to be at the end already: "12 px" with a length of 2 leaves "12 ", trimmed to
// "12".
std::optional<float> read_number_before_unit(std::string_view text, size_t unit_length) {
  return read_css_number(trim_css(text.substr(0, text.size() - unit_length)));
}

// An empty suffix matches any text and removes nothing, so without the guard the loop would never
// end.
std::string_view strip_trailing(std::string_view text, std::string_view suffix) {
  while (!suffix.empty() && text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

LowerCopy::LowerCopy(std::string_view text) {
  // Text that is lower case already (a nested colour of a lowered text) is
  // used in place.
  if (std::none_of(text.begin(), text.end(), [](char c) { return base::is_ascii_upper(c); })) {
    // No copy is made here, so the caller's text must outlive this object.
    view_ = text;
    return;
  }
  char* out;
  if (text.size() <= kInline) {
    out = inline_;
  } else {
    heap_.resize(text.size());
    out = heap_.data();
  }
  std::transform(text.begin(), text.end(), out, base::ascii_lower);
  view_ = std::string_view(out, text.size());
}

// `open` must be at the "(" itself so that depth starts at 1: in "(a(b)c)" from 0 the answer is 6,
// not 4.
size_t find_closing_paren(std::string_view text, size_t open) {
  long depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

size_t white_space_at(std::string_view text, size_t pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return base::is_ascii_space(c) || c == '\v' ? 1 : 0;
  size_t next = pos;
  // utf8_next moves `next` past the character, so the difference is its byte length.
  return base::is_white_space(base::utf8_next(text, next)) ? next - pos : 0;
}

size_t find_white_space(std::string_view text, size_t pos, size_t& width) {
  for (; pos < text.size(); ++pos) {
    if ((width = white_space_at(text, pos)) > 0) return pos;
  }
  return std::string_view::npos;
}

}  // namespace paint
