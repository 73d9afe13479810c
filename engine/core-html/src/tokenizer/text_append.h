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

// The input holds scalar values only (decoded UTF-8 or U+FFFD), so every
// character encodes in at most four bytes.
template <bool kLower = false>
inline void append_range(std::string& out, const char32_t* begin, const char32_t* end) {
  const size_t old = out.size();
  out.resize_and_overwrite(old + 4 * static_cast<size_t>(end - begin), [&](char* p, size_t) {
    char* d = p + old;
    for (const char32_t* s = begin; s < end; ++s) {
      char32_t c = kLower ? to_ascii_lower(*s) : *s;
      if (c < 0x80) [[likely]]
        *d++ = static_cast<char>(c);
      else
        d = encode_utf8(d, c);
    }
    return static_cast<size_t>(d - p);
  });
}

}  // namespace html
