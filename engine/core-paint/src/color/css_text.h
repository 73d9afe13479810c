#pragma once
// The small scanners the paint readers use on style value text: Unicode
// white-space trimming, an ASCII-lower-cased copy that stays off the heap for
// short texts, strict number reading and white-space token lists.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace paint {

// Trims Unicode White_Space at both ends.
std::string_view trim_css(std::string_view text);

// A strict decimal number (sign, digits with an optional fraction, exponent;
// inf, infinity and nan in any case), correctly rounded to single precision.
// Nothing may surround it.
std::optional<float> read_css_number(std::string_view text);

// The number in front of a unit of `unit_length` bytes, trimmed.
std::optional<float> read_number_before_unit(std::string_view text, size_t unit_length);

// The text with every trailing repetition of `suffix` removed.
std::string_view strip_trailing(std::string_view text, std::string_view suffix);

// An ASCII-lower-cased copy; text already in lower case is viewed in place,
// and short texts need no allocation.
class LowerCopy {
 public:
  explicit LowerCopy(std::string_view text);
  LowerCopy(const LowerCopy&) = delete;
  LowerCopy& operator=(const LowerCopy&) = delete;
  std::string_view view() const { return view_; }

 private:
  static constexpr size_t kInline = 96;
  char inline_[kInline];
  std::string heap_;
  std::string_view view_;
};

// Cuts text at runs of Unicode White_Space; calls `piece` for each non-empty
// token in order until it returns false.
template <class F>
void for_each_css_token(std::string_view text, F&& piece);

// Position of the first byte of the next Unicode White_Space character at or
// after `pos`, with its length in `width`; npos when there is none.
size_t find_white_space(std::string_view text, size_t pos, size_t& width);

// The position of the next character at or after `from` that lies outside
// parentheses and satisfies `is_target`, or npos. "(" counts up and ")" down
// (the depth may go below 0); `depth` carries the count from call to call.
template <class IsTarget>
size_t next_at_depth_zero(std::string_view text, size_t from, long& depth, IsTarget&& is_target) {
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && is_target(c)) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The first character outside parentheses that equals `target`, or npos.
inline size_t find_at_depth_zero(std::string_view text, char target) {
  long depth = 0;
  return next_at_depth_zero(text, 0, depth, [target](char c) { return c == target; });
}

// Cuts text at the separators outside parentheses; calls `piece` with every
// piece, untrimmed and empty ones included, the last one too.
template <class IsSeparator, class Piece>
void split_at_depth_zero(std::string_view text, IsSeparator&& is_separator, Piece&& piece) {
  long depth = 0;
  size_t start = 0;
  for (;;) {
    size_t at = next_at_depth_zero(text, start, depth, is_separator);
    if (at == std::string_view::npos) break;
    piece(text.substr(start, at - start));
    start = at + 1;
  }
  piece(text.substr(start));
}

// The position of the ")" that closes the "(" at `open`, or npos.
size_t find_closing_paren(std::string_view text, size_t open);

// The byte length of the Unicode White_Space character at `pos`, 0 when
// there is none there.
size_t white_space_at(std::string_view text, size_t pos);

// Calls `piece` with each non-empty token between Unicode White_Space
// characters that lie outside parentheses (parentheses stay in the tokens).
template <class Piece>
void for_each_token_at_depth_zero(std::string_view text, Piece&& piece) {
  long depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    size_t width = 0;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (width = white_space_at(text, i)) > 0) {
      if (i > start) piece(text.substr(start, i - start));
      i += width;
      start = i;
      continue;
    }
    ++i;
  }
  if (text.size() > start) piece(text.substr(start));
}

template <class F>
void for_each_css_token(std::string_view text, F&& piece) {
  size_t start = 0;
  while (start < text.size()) {
    size_t width = 0;
    size_t ws = find_white_space(text, start, width);
    size_t end = ws == std::string_view::npos ? text.size() : ws;
    if (end > start && !piece(text.substr(start, end - start))) return;
    if (ws == std::string_view::npos) return;
    start = ws + width;
  }
}

}  // namespace paint
