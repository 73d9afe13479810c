#pragma once
// The source text as the lexer reads it, one unit at a time: the bytes of a
// well-formed UTF-8 source (the common case, read where it lies), or the code
// points of one with ill-formed sequences (decoded once, each such sequence a
// U+FFFD). Units below 0x80 are ASCII characters in both; the lexer asks for
// whole characters only where one of more than one byte can matter.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace js::lex {

struct Utf8Units {
  std::string_view bytes;
  size_t size() const { return bytes.size(); }
  char32_t operator[](size_t i) const { return static_cast<unsigned char>(bytes[i]); }
};

struct WideUnits {
  std::u32string_view chars;
  size_t size() const { return chars.size(); }
  char32_t operator[](size_t i) const { return chars[i]; }
};

// The character that starts at unit `i`, and the units it takes.
inline char32_t char_at(const Utf8Units& s, size_t i, size_t& units) {
  auto lead = static_cast<unsigned char>(s.bytes[i]);
  if (lead < 0x80) {
    units = 1;
    return lead;
  }
  size_t end = i;
  char32_t c = base::utf8_next(s.bytes, end);
  units = end - i;
  return c;
}
inline char32_t char_at(const WideUnits& s, size_t i, size_t& units) {
  units = 1;
  return s.chars[i];
}

// Appends one unit to UTF-8 text: a byte as it is (the bytes of a character
// follow one another), a code point encoded.
inline void append_unit(const Utf8Units&, std::string& out, char32_t unit) { out += static_cast<char>(unit); }
inline void append_unit(const WideUnits&, std::string& out, char32_t unit) { base::utf8_append(out, unit); }

// Appends the character at `p` as UTF-8 and moves `p` past it.
inline void take_char(const Utf8Units& s, size_t& p, std::string& out) {
  size_t units = 0;
  char_at(s, p, units);
  out.append(s.bytes.substr(p, units));
  p += units;
}
inline void take_char(const WideUnits& s, size_t& p, std::string& out) { base::utf8_append(out, s.chars[p++]); }

// Units `[from, from + count)` as UTF-8 text.
inline std::string units_text(const Utf8Units& s, size_t from, size_t count) {
  return std::string(s.bytes.substr(from, count));
}
inline std::string units_text(const WideUnits& s, size_t from, size_t count) {
  return base::utf32_to_utf8(s.chars.substr(from, count));
}

// Units of the line terminator at `i` (LF, CR, U+2028, U+2029), else 0.
inline size_t line_break_at(const Utf8Units& s, size_t i) {
  char32_t c = s[i];
  if (c == '\n' || c == '\r') return 1;
  if (c == 0xE2 && i + 2 < s.size() && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9)) return 3;
  return 0;
}
inline size_t line_break_at(const WideUnits& s, size_t i) {
  char32_t c = s[i];
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 ? 1 : 0;
}

}  // namespace js::lex
