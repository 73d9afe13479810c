/*
 * Classifies and folds characters by ASCII range alone, without the locale, so a byte or code
 * point above 127 is in no class and passes through the single-character case conversions
 * unchanged.
 */
#pragma once
// ASCII-only helpers (the engine folds case ASCII-only unless told otherwise).
#include <string>
#include <string_view>

namespace base {

// Setting bit 0x20 maps "A" (0x41) to "a" (0x61), so one range test covers both cases.
constexpr bool is_ascii_alpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alnum(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hex(char32_t c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
constexpr bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
// HTML's ASCII whitespace: tab, LF, FF, CR, space.
constexpr bool is_ascii_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// A negative char becomes a huge char32_t, which is outside the range, so UTF-8 bytes are kept.
constexpr char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string to_ascii_lower(std::string_view s);
std::string to_ascii_upper(std::string_view s);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view s, std::string_view prefix);
std::string_view trim_ascii_space(std::string_view s);

}  // namespace base
