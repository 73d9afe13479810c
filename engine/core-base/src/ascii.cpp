/*
 * Applies the per-character ASCII helpers to whole strings, one byte at a time, so case conversion
 * keeps the length.
 */
#include "base/ascii.h"

namespace base {

std::string to_ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string to_ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  // Case folding maps one byte to one byte, so different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool starts_with_ignore_ascii_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equals_ignore_ascii_case(s.substr(0, prefix.size()), prefix);
}

std::string_view trim_ascii_space(std::string_view s) {
  // For text that is all space, `b` reaches `e` and the result is empty. The returned view points
  // into `s`.
  size_t b = 0, e = s.size();
  while (b < e && is_ascii_space(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && is_ascii_space(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace base
