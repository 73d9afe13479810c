#pragma once
// Comparing a stored property key with a literal on the promise paths, which
// check a promise's and its constructor's keys by position on every then.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace js {

template <class Word>
[[gnu::always_inline]] inline Word key_word_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether a key is the given text. Inlined where the text is a literal, so
// its length is known and the comparison is a few word loads (the last one
// overlapping) rather than a library call.
[[gnu::always_inline]] inline bool key_is(std::string_view key, std::string_view text) {
  size_t n = text.size();
  if (key.size() != n) return false;
  const char* k = key.data();
  const char* t = text.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (key_word_at<uint64_t>(k + i) != key_word_at<uint64_t>(t + i)) return false;
    return key_word_at<uint64_t>(k + n - 8) == key_word_at<uint64_t>(t + n - 8);
  }
  if (n >= 4)
    return key_word_at<uint32_t>(k) == key_word_at<uint32_t>(t) &&
           key_word_at<uint32_t>(k + n - 4) == key_word_at<uint32_t>(t + n - 4);
  return std::memcmp(k, t, n) == 0;
}
[[gnu::always_inline]] inline bool key_is(const std::string& key, std::string_view text) {
  return key_is(std::string_view(key), text);
}

}  // namespace js
