/*
 * Turns decoded characters back into UTF-8 for the tokenizer's string buffers. Single characters
 * go through append_char, whole runs through append_range. The run version measures first and then
 * writes through a raw pointer, so utf8_size and encode_utf8 must agree on the length of each
 * character.
 */
#pragma once
// Appending decoded characters to UTF-8 buffers, with a fast path for ASCII.
#include <string>

#include "base/utf8.h"

namespace html {

inline constexpr char32_t to_ascii_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

inline char* encode_utf8(char* d, char32_t c) {
  if (c < 0x80) {
    *d++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *d++ = static_cast<char>(0xC0 | (c >> 6));
    *d++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *d++ = static_cast<char>(0xE0 | (c >> 12));
    *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *d++ = static_cast<char>(0xF0 | (c >> 18));
    *d++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *d++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return d;
}

inline void append_char(std::string& out, char32_t c) {
  if (c < 0x80) [[likely]]
    out.push_back(static_cast<char>(c));
  else
    base::utf8_append(out, c);
}

inline size_t utf8_size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Appends the characters as UTF-8, growing the buffer once by the exact size.
template <bool kLower = false>
inline void append_range(std::string& out, const char32_t* begin, const char32_t* end) {
  // Starts from one byte per character and adds the rest: "a" and U+20AC give 2 + (3 - 1) = 4.
  // Lowercasing changes ASCII letters alone, so measuring the unlowered characters gives the same
  // size.
  size_t bytes = static_cast<size_t>(end - begin);
  for (const char32_t* s = begin; s < end; ++s)
    if (*s >= 0x80) bytes += utf8_size(*s) - 1;
  const size_t old = out.size();
  out.resize(old + bytes);
  char* d = out.data() + old;
  for (const char32_t* s = begin; s < end; ++s) {
    char32_t c = kLower ? to_ascii_lower(*s) : *s;
    if (c < 0x80) [[likely]]
      *d++ = static_cast<char>(c);
    else
      d = encode_utf8(d, c);
  }
}

}  // namespace html
