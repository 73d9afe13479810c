// Text-level selector operations: combinator spacing, token and compound
// splitting with CSS escapes (CSS Syntax §4.3.7), and specificity
// (Selectors 4 §17, with this engine's counting of functional pseudo-classes).
#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/selector.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Needs pos < text.size(). next is set whatever the answer: one byte on for ASCII, past the whole
// UTF-8 sequence otherwise. split_tokens relies on that to step over a non-ASCII name character
// without cutting it.
bool is_white_space_at(std::string_view text, size_t pos, size_t& next) {
  next = pos;
  auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    next = pos + 1;
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
  }
  return base::is_white_space(base::utf8_next(text, next));
}

size_t utf8_sequence_length(std::string_view text, size_t pos) {
  size_t next = pos;
  base::utf8_next(text, next);
  return next - pos;
}

}  // namespace

// Expects text[at] to be the backslash and returns the index just after the escape, where the
// caller resumes. With "\31 23" the digits 3 and 1 give U+0031, the space is consumed, and index 4
// comes back, so the name reads "123".
size_t append_css_escape(std::string_view text, size_t at, std::string& out) {
  size_t i = at + 1;
  if (i >= text.size()) return i;  // a final backslash is dropped
  if (base::is_ascii_hex(text[i])) {
    uint32_t cp = 0;
    size_t digits = 0;
    // Six digits at most, so cp stays within 0xFFFFFF and cannot overflow.
    while (i < text.size() && digits < 6 && base::is_ascii_hex(text[i])) {
      char h = text[i];
      // Setting bit 0x20 folds "A" to "F" onto lower case, so "F" and "f" both give 15.
      cp = cp * 16 + static_cast<uint32_t>(base::is_ascii_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      ++i, ++digits;
    }
    size_t next;
    // One white space after the digits belongs to the escape; it lets a literal hex digit follow,
    // as in the example above.
    if (i < text.size() && is_white_space_at(text, i, next)) i = next;
    if (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      if (cp == 0) out += '\0';
      else base::utf8_append(out, cp);
    }
    return i;
  }
  // The escaped character is copied as a whole UTF-8 sequence, since its first byte alone would
  // leave broken text.
  size_t len = utf8_sequence_length(text, i);
  out.append(text.substr(i, len));
  return i + len;
}

// The depth count leaves the "+" in ":nth-child(2n+1)" and the "~" in "[a~=b]" alone, while "a>b"
// becomes "a > b". Spaces already there are kept, so "a > b" ends up with two on each side.
std::string space_combinators(std::string_view selector) {
  std::string out;
  out.reserve(selector.size() + 8);
  int depth = 0;
  for (char c : selector) {
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if ((c == '+' || c == '>' || c == '~') && depth == 0) {
      out += ' ';
      out += c;
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

namespace {

// Pieces between white space outside parentheses and brackets; with
// `cut_combinators`, "+", ">" and "~" there are pieces of their own, as if
// space_combinators had put spaces around them first.
std::vector<std::string_view> split_tokens(std::string_view text, bool cut_combinators) {
  // The tokens are views into text, so the caller must keep that text alive while using them.
  std::vector<std::string_view> tokens;
  tokens.reserve(8);  // a typical selector's tokens, allocated once
  int depth = 0;
  // npos means that no token is open.
  size_t start = std::string_view::npos;
  size_t i = 0;
  // Bytes that are none of these are ordinary name characters.
  static constexpr ByteSet kStops(
      "()[]+>~ \t\n\v\f\r"
      "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x91\x92\x93\x94\x95\x96\x97"
      "\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf"
      "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7"
      "\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb\xdc\xdd\xde\xdf"
      "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7"
      "\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff");
  while (i < text.size()) {
    char c = text[i];
    size_t next;
    if (!kStops.has(c)) {
      if (start == std::string_view::npos) start = i;
      next = i + 1;
    } else if (c == '(' || c == '[') {
      ++depth;
      if (start == std::string_view::npos) start = i;
      next = i + 1;
    } else if (c == ')' || c == ']') {
      --depth;
      next = i + 1;
    } else if (cut_combinators && depth == 0 && (c == '+' || c == '>' || c == '~')) {
      // Close the open token first, so that "a>b" yields "a", ">", "b" in source order.
      if (start != std::string_view::npos) tokens.push_back(text.substr(start, i - start));
      tokens.push_back(text.substr(i, 1));
      start = std::string_view::npos;
      next = i + 1;
    } else if (is_white_space_at(text, i, next)) {
      if (depth == 0) {
        if (start != std::string_view::npos) tokens.push_back(text.substr(start, i - start));
        start = std::string_view::npos;
      } else if (start == std::string_view::npos) {
        start = i;
      }
    } else if (start == std::string_view::npos) {
      start = i;
    }
    // Each branch has set next by now; the last one relies on the failed white space test before
    // it.
    i = next;
  }
  // An unclosed bracket keeps depth above zero, so the last token runs to the end of the text,
  // trailing white space included: "a [b " gives "a" and "[b ".
  if (start != std::string_view::npos) tokens.push_back(text.substr(start));
  return tokens;
}

}  // namespace

// An unspaced combinator stays inside its piece here: "a>b" is one token, where selector_tokens
// gives three.
std::vector<std::string_view> split_selector_tokens(std::string_view text) { return split_tokens(text, false); }

std::vector<std::string_view> selector_tokens(std::string_view selector) { return split_tokens(selector, true); }

// Returns owned strings, not views, because escapes are decoded on the way: "a\.b" is the single
// part "a.b". "a[href].b::before" gives "a", "[href]", ".b" and "::before".
std::vector<std::string> split_compound(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  auto finish = [&] {
    if (!current.empty()) parts.push_back(std::move(current));
    // A moved-from string has unspecified contents, so it is cleared before reuse.
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '#' || c == '.' || c == ':') {
      // The second colon of "::before" must not end the part that the first one began.
      if (!current.empty() && current.back() != ':') finish();
      current += c;
      ++i;
    } else if (c == '(') {
      // The argument is copied verbatim up to its matching parenthesis, so dots and colons inside
      // ":not(.a:hover)" start no new parts. Without a match it takes the rest of the text.
      int depth = 0;
      size_t j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '(') ++depth;
        if (text[j] == ')' && --depth == 0) {
          ++j;
          break;
        }
      }
      current.append(text.substr(i, j - i));
      i = j;
    } else if (c == '[') {
      finish();
      size_t close = text.find(']', i);
      size_t end = close == std::string_view::npos ? text.size() : close + 1;
      parts.emplace_back(text.substr(i, end - i));
      i = end;
    } else if (c == '\\') {
      i = append_css_escape(text, i, current);
    } else {
      current += c;
      ++i;
    }
  }
  finish();
  return parts;
}

// Adds up ids, classes and types over all compounds: "ul li.current>a:hover" has three types (ul,
// li, a) and two classes (.current, :hover).
Specificity selector_specificity(std::string_view selector) {
  Specificity s;
  auto count_piece = [&](std::string_view piece) {
    if (piece == "+" || piece == ">" || piece == "~") return;
    for (const std::string& part : split_compound(piece)) {
      // Safe to index, as split_compound never returns an empty part.
      char first = part[0];
      if (first == '#') {
        ++s.ids;
      } else if (first == '.' || first == '[') {
        ++s.classes;
      } else if (first == '*') {
      } else if (first == ':') {
        if (part.size() > 1 && part[1] == ':') {
          ++s.types;
          continue;
        }
        // For a lone ":" the search gives npos, which substr would throw on; part.size() yields an
        // empty name instead.
        std::string_view name = std::string_view(part).substr(part.find_first_not_of(':') == std::string::npos
                                                                  ? part.size()
                                                                  : part.find_first_not_of(':'));
        // These four count as types even with one colon, like their "::" forms. Any other name
        // counts as one class, and an argument held in the same part adds nothing: ":not(#a)" is
        // one class and no id.
        if (name == "after" || name == "before" || name == "first-line" || name == "first-letter") {
          ++s.types;
        } else {
          ++s.classes;
        }
      } else {
        ++s.types;
      }
    }
  };
  for_each_word(selector, [&](std::string_view word) {
    // A combinator written without spaces ("li.current>a") parts the word
    // too: the compound after it counts on its own.
    for (std::string_view piece : selector_tokens(word)) count_piece(piece);
    return false;
  });
  return s;
}

}  // namespace css
