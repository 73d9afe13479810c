// The text a RegExp's "source" shows (ECMA-262 §22.2.6.13.1
// EscapeRegExpPattern): put between slashes it reads back as the same
// pattern. The empty pattern is "(?:)"; a "/" outside a character class gets
// a backslash; line terminators become their escapes, so the literal stays
// on one line.
#include "js/regex.h"

namespace js {

std::string regexp_source_text(std::string_view pattern) {
  if (pattern.empty()) return "(?:)";
  std::string out;
  out.reserve(pattern.size());
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // The line terminators, in UTF-8: LF, CR, U+2028 and U+2029.
    auto terminator = [&](size_t at) -> std::string_view {
      if (pattern[at] == '\n') return "n";
      if (pattern[at] == '\r') return "r";
      if (pattern.substr(at, 3) == "\xE2\x80\xA8") return "u2028";
      if (pattern.substr(at, 3) == "\xE2\x80\xA9") return "u2029";
      return {};
    };
    if (std::string_view t = terminator(i); !t.empty()) {
      out += '\\';
      out += t;
      i += t.size() > 1 ? 2 : 0;
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      out += '\\';
      if (std::string_view t = terminator(i + 1); !t.empty()) {
        // An escaped line terminator stands for itself: its escape does too.
        out += t;
        i += t.size() > 1 ? 3 : 1;
      } else {
        out += pattern[++i];
      }
      continue;
    }
    if (c == '[') in_class = true;
    else if (c == ']') in_class = false;
    else if (c == '/' && !in_class) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace js
