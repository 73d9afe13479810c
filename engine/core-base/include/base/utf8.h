#pragma once
// UTF-8 and UTF-16 helpers shared by every text-handling module.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// True when the bytes are well-formed UTF-8 (no surrogates, no overlongs).
bool utf8_valid(std::string_view bytes);

// Decodes one code point at `pos`, advancing it. Ill-formed sequences yield
// U+FFFD and advance by the maximal subpart (WHATWG Encoding "UTF-8 decode").
char32_t utf8_next(std::string_view bytes, size_t& pos);

// Appends the UTF-8 form of `cp` (surrogates and values above U+10FFFF become U+FFFD).
void utf8_append(std::string& out, char32_t cp);
std::string utf8_encode(char32_t cp);

// Whole-string conversions; ill-formed input is replaced with U+FFFD.
std::u32string utf8_to_utf32(std::string_view bytes);
std::string utf32_to_utf8(std::u32string_view text);
std::u16string utf8_to_utf16(std::string_view bytes);
// Lone surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Replaces ill-formed sequences with U+FFFD (the bytes are kept when already valid).
std::string utf8_lossy(std::string_view bytes);

// WHATWG Encoding "UTF-8 decode": a leading byte-order mark dropped, then
// as utf8_lossy.
std::string utf8_decode(std::string_view bytes);

// Number of code points (ill-formed sequences count as U+FFFD each).
size_t utf8_length(std::string_view bytes);

}  // namespace base
