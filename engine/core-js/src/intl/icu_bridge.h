#pragma once
// What the Intl objects share over ICU: UTF-8 text to and from ICU's UTF-16
// strings, and a small per-thread cache of ICU formatters keyed by the text
// of their locale and options, so a formatting call in a loop builds its
// ICU object once.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unicode/unistr.h>

namespace js {

inline icu::UnicodeString icu_text(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

inline std::string utf8_text(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The ICU object cached under `key` on this thread, made by `make` (which
// answers null when ICU refuses the key's settings) on first use. The cache
// starts over once it holds kLimit objects.
template <class T, class Make>
T* cached_icu_object(const std::string& key, Make make) {
  constexpr size_t kLimit = 256;
  thread_local std::unordered_map<std::string, std::unique_ptr<T>> cache;
  if (auto found = cache.find(key); found != cache.end()) return found->second.get();
  std::unique_ptr<T> made = make();
  if (!made) return nullptr;
  if (cache.size() >= kLimit) cache.clear();
  return cache.emplace(key, std::move(made)).first->second.get();
}

}  // namespace js
