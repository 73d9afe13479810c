#pragma once
// Character scanning shared by the style-sheet parser and the query evaluators.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"

namespace css {

// Conditional blocks, query groups and feature-query operands nest at most
// this deep; deeper content is dropped as malformed CSS would be.
inline constexpr int kMaxNesting = 64;

// The bytes a scan stops at, as a table: the scanners step over every other
// byte with one look-up instead of testing it against each delimiter.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) in_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool has(char c) const { return in_[static_cast<unsigned char>(c)]; }
  // The first position at or after `from` that holds a byte of the set, or
  // the text's size.
  size_t next(std::string_view text, size_t from) const {
    while (from < text.size() && !has(text[from])) ++from;
    return from;
  }

 private:
  bool in_[256] = {};
};

// ASCII ends are settled here; the Unicode scan only runs when an end byte is
// not ASCII, since white space outside ASCII takes more than one byte.
inline bool is_ascii_white_space_byte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ascii_white_space_byte(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_white_space_byte(s.back())) s.remove_suffix(1);
  if (s.empty() || (static_cast<unsigned char>(s.front()) < 0x80 && static_cast<unsigned char>(s.back()) < 0x80))
    return s;
  return base::trim_white_space(s);
}
std::string_view trim_end(std::string_view s);

// From the quote at `pos`, the position just after the matching quote, a
// backslash making the next character ordinary; npos when it never closes.
size_t skip_quoted(std::string_view text, size_t pos);

// From the "{" at `open` (counting from `depth` open braces), the position of
// the "}" that closes it, skipping quoted runs; npos when unclosed.
size_t find_block_end(std::string_view text, size_t open, int depth = 0);

// The position of the ")" closing the "(" at `open`, or npos.
size_t find_closing_paren(std::string_view text, size_t open);

// True when the "(" at 0 closes exactly at the last character.
bool is_one_group(std::string_view text);

// Every occurrence of `from` (non-empty) replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
size_t count_occurrences(std::string_view text, std::string_view what);

// Calls `fn` with each token outside brackets and quotes, cut at white
// space, "," and "/"; stops when it returns false.
template <class Fn>
bool all_top_level_tokens(std::string_view value, Fn fn) {
  int depth = 0;
  char quote = 0;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i <= value.size(); ++i) {
    const char c = i < value.size() ? value[i] : ' ';
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    }
    const bool cut = depth == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ',' || c == '/');
    if (cut) {
      if (start != std::string_view::npos && !fn(value.substr(start, i - start))) return false;
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
  }
  return true;
}

// Cuts the text wherever `separator_at(i)`, tried at parenthesis depth 0 on
// characters that are not parentheses, gives the length of a separator there.
// The pieces are untrimmed; there is always at least one.
template <class SeparatorAt>
std::vector<std::string_view> split_at_depth_zero(std::string_view text, SeparatorAt separator_at) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0) {
      if (size_t length = separator_at(i); length > 0) {
        pieces.push_back(text.substr(start, i - start));
        start = i + length;
        i = start - 1;
      }
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// A range comparison such as «400px <= width < 600px»: the trimmed non-empty
// operands and the operators between them. `operator_chars` are the
// characters that start an operator; each may be followed by "=".
struct RangeParts {
  std::vector<std::string_view> operands;
  std::vector<std::string_view> operators;
  bool well_formed() const { return !operators.empty() && operands.size() == operators.size() + 1; }
};
RangeParts split_range(std::string_view text, std::string_view operator_chars);

// Calls `fn` with each run of text between Unicode White_Space characters,
// in order; returns early when `fn` returns true.
template <class Fn>
bool for_each_word(std::string_view text, Fn fn) {
  size_t i = 0, start = std::string_view::npos;
  while (i < text.size()) {
    size_t at = i;
    bool space;
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      space = c == ' ' || (c >= 0x09 && c <= 0x0D);
      ++i;
    } else {
      space = base::is_white_space(base::utf8_next(text, i));
    }
    if (space) {
      if (start != std::string_view::npos && fn(text.substr(start, at - start))) return true;
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  return start != std::string_view::npos && fn(text.substr(start));
}

template <size_t N>
bool one_of(std::string_view s, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// Strips every leading and trailing double quote, then every leading and
// trailing apostrophe.
inline std::string_view strip_quote_runs(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  while (!s.empty() && s.front() == '\'') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\'') s.remove_suffix(1);
  return s;
}

bool ends_with_ignore_case(std::string_view s, std::string_view suffix);

inline bool is_html_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace css
