/*
 * Turns UTF-8 text into a double-quoted form in which unprintable code points are visible. Each
 * code point is decoded, matched against the short escapes, then either copied or written as a hex
 * escape.
 */
#include "base/debug_quote.h"

#include <unicode/uchar.h>

#include <cstdio>

#include "base/utf8.h"

namespace base {

namespace {

// Printable: assigned, not a control, format, surrogate or private-use code
// point, and not a separator other than the plain space.
bool is_printable(char32_t cp) {
  if (cp == ' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string debug_quoted(std::string_view utf8) {
  std::string out = "\"";
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = utf8_next(utf8, pos);
    // This comes before the is_printable test because the quote and the backslash are printable
    // themselves. Each `continue` resumes the outer while loop.
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (is_printable(cp)) {
      utf8_append(out, cp);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  out += '"';
  return out;
}

}  // namespace base
