// Debug forms of tokens, as shown in parser error contexts.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "js/token.h"

namespace js {

// Works byte by byte, so the output is always one quoted line of text. The bytes are read as
// unsigned so that those from 0x80 up, such as the parts of a UTF-8 sequence, don't compare as
// below 0x20 and are copied through unchanged.
std::string quote_text(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += quote_text(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string i128_to_string(i128 v) {
  // The digit loop yields nothing for zero, so zero is answered here.
  if (v == 0) return "0";
  bool neg = v < 0;
  // Negating as unsigned keeps the minimum value defined: its magnitude, 2^127, doesn't fit the
  // signed type.
  unsigned __int128 u = neg ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                            : static_cast<unsigned __int128>(v);
  std::string digits;
  while (u) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  return neg ? "-" + digits : digits;
}

std::string debug_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  double mag = std::fabs(v);
  // Zero is kept out of the scientific branch, so 0 prints as "0.0" and -0 as "-0.0".
  if (mag != 0 && (mag >= 1e16 || mag < 1e-4)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1e+16" is written 1e16.
    auto e = s.find('e');
    if (e != std::string::npos) {
      size_t d = e + 1;
      if (d < s.size() && s[d] == '+') s.erase(d, 1);
      // Steps over a minus sign, then strips leading zeros but keeps the last digit: "1e-07"
      // becomes "1e-7".
      if (d < s.size() && s[d] == '-') ++d;
      while (d + 1 < s.size() && s[d] == '0') s.erase(d, 1);
    }
    return s;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  // A whole number still reads as a double: 3 gives "3.0".
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string token_debug_form(const Token& t) {
  switch (t.kind) {
    case TokenKind::Identifier: return "Identifier(" + quote_text(t.text) + ")";
    case TokenKind::Keyword: return "Keyword(" + quote_text(t.text) + ")";
    case TokenKind::Number: return "Number(" + debug_number_text(t.number) + ")";
    case TokenKind::BigInt: return "BigInt(" + i128_to_string(t.bigint()) + ")";
    case TokenKind::String: return "String(" + quote_text(t.text) + ")";
    case TokenKind::Punctuator: return "Punctuator(" + quote_text(t.text) + ")";
    case TokenKind::Regex: return "Regex(" + quote_text(t.text) + ", " + quote_text(t.flags()) + ")";
    case TokenKind::Template: {
      // The substitutions are listed as unparsed source text, after the cooked and raw strings.
      const TemplateParts& p = t.template_parts();
      return "Template(" + list(p.cooked) + ", " + list(p.raw) + ", " + list(p.exprs) + ")";
    }
    case TokenKind::Eof: return "Eof";
  }
  return "Eof";
}

}  // namespace js
