#pragma once
// Character references (HTML §13.2.5.72–80): the named reference table and the
// replacement rules of numeric references.
#include <cstdint>
#include <optional>
#include <string_view>

namespace html {

// Every key followed by its replacement, the rows' offsets point into it.
extern const char NAMED_CHAR_REF_TEXT[];

// One reference: where its key starts in NAMED_CHAR_REF_TEXT and how long
// the key and the replacement after it are. Offsets, not pointers, so the
// table needs no relocation when the program is loaded.
struct NamedCharRef {
  uint32_t at;
  uint8_t key_length;
  uint8_t replacement_length;

  // The name without "&", with ";" where the name has one.
  std::string_view key() const { return {NAMED_CHAR_REF_TEXT + at, key_length}; }
  // One or two characters of UTF-8.
  std::string_view replacement() const { return {NAMED_CHAR_REF_TEXT + at + key_length, replacement_length}; }
};

inline constexpr size_t kNamedCharRefCount = 2231;
inline constexpr size_t kLongestNamedCharRef = 32;  // "CounterClockwiseContourIntegral;"

// Sorted ascending by the bytes of the key (generated at build time).
extern const NamedCharRef NAMED_CHAR_REFS[kNamedCharRefCount];

// Replacements of the numeric codes 0x80..0x9F; 0 where the code is kept.
extern const uint32_t C1_REPLACEMENTS[32];

// The replacement of the entry whose key equals `key` byte for byte.
std::optional<std::string_view> named_char_ref(std::string_view key);

// The longest prefix of `window` that is a key: its length and replacement.
struct NamedCharRefMatch {
  size_t length = 0;
  std::string_view replacement;
};
std::optional<NamedCharRefMatch> longest_named_char_ref(std::string_view window);

// The character a numeric reference with this code stands for.
char32_t numeric_char_ref(uint32_t code);

}  // namespace html
