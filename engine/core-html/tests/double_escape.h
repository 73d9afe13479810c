#pragma once
// The second unescaping round of the html5lib tests' "doubleEscaped" cases:
// \uHHHH sequences become characters. A lone surrogate is kept in the
// generalised (3-byte) UTF-8 form so that a test can recognise and skip it.
#include <cstdint>
#include <string>
#include <string_view>

namespace html_test {

// Appends a code point (surrogates included, in generalised UTF-8).
inline void append_wtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline bool has_surrogate(std::string_view s) {
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
  return false;
}

// Replaces \uHHHH sequences (pairs combined) by their characters.
inline std::string unescape_u(std::string_view s) {
  std::string out;
  auto hex4 = [&](size_t at, uint32_t& v) {
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return false;
    v = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
      char c = s[k];
      int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
  };
  for (size_t i = 0; i < s.size();) {
    uint32_t v;
    if (hex4(i, v)) {
      i += 6;
      uint32_t low;
      if (v >= 0xD800 && v <= 0xDBFF && hex4(i, low) && low >= 0xDC00 && low <= 0xDFFF) {
        v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      append_wtf8(out, v);
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

}  // namespace html_test
