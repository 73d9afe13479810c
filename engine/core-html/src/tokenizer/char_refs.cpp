#include "html/char_refs.h"

#include <algorithm>

namespace html {

// HTML §13.2.5.80, the numeric character reference end state's table.
const uint32_t C1_REPLACEMENTS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

std::optional<std::string_view> named_char_ref(std::string_view key) {
  const NamedCharRef* begin = NAMED_CHAR_REFS;
  const NamedCharRef* end = NAMED_CHAR_REFS + kNamedCharRefCount;
  const NamedCharRef* it =
      std::lower_bound(begin, end, key, [](const NamedCharRef& e, std::string_view k) { return e.key() < k; });
  if (it == end || it->key() != key) return std::nullopt;
  return it->replacement();
}

// Narrows the sorted range one character at a time: after k steps it holds the
// keys that start with the window's first k characters, so a key of length k in
// it is a prefix match, and the last one seen is the longest.
std::optional<NamedCharRefMatch> longest_named_char_ref(std::string_view window) {
  const NamedCharRef* lo = NAMED_CHAR_REFS;
  const NamedCharRef* hi = NAMED_CHAR_REFS + kNamedCharRefCount;
  std::optional<NamedCharRefMatch> best;
  size_t limit = std::min(window.size(), kLongestNamedCharRef);
  for (size_t k = 0; k < limit && lo < hi; ++k) {
    char c = window[k];
    auto char_at = [k](const NamedCharRef& e) { return e.key_length > k ? NAMED_CHAR_REF_TEXT[e.at + k] : '\0'; };
    // Keys shorter than k+1 sort first among those sharing the prefix.
    lo = std::partition_point(lo, hi, [&](const NamedCharRef& e) {
      return e.key_length <= k || static_cast<unsigned char>(char_at(e)) < static_cast<unsigned char>(c);
    });
    hi = std::partition_point(lo, hi, [&](const NamedCharRef& e) { return char_at(e) == c; });
    if (lo < hi && lo->key_length == k + 1) best = NamedCharRefMatch{k + 1, lo->replacement()};
  }
  return best;
}

char32_t numeric_char_ref(uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
  if (code >= 0x80 && code <= 0x9F && C1_REPLACEMENTS[code - 0x80] != 0) return C1_REPLACEMENTS[code - 0x80];
  return static_cast<char32_t>(code);
}

}  // namespace html
