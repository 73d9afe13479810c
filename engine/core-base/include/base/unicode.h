#pragma once
// Unicode properties and case mapping (backed by ICU).
#include <string>
#include <string_view>

namespace base {

bool is_white_space(char32_t cp);   // White_Space property
bool is_id_start(char32_t cp);      // ID_Start
bool is_id_continue(char32_t cp);   // ID_Continue
bool is_alphabetic(char32_t cp);
bool is_numeric(char32_t cp);       // general category N (Nd, Nl, No)
bool is_uppercase(char32_t cp);
bool is_lowercase(char32_t cp);

// Simple (one to one) case mappings of a code point.
char32_t simple_lower(char32_t cp);
char32_t simple_upper(char32_t cp);
// Simple case folding (Unicode CaseFolding.txt, statuses C and S).
char32_t simple_fold(char32_t cp);

// Full, locale-independent case mappings of UTF-8 text (e.g. "ß" upper-cases to "SS").
std::string to_lower_full(std::string_view utf8);
std::string to_upper_full(std::string_view utf8);

// The Unicode normalization forms (UAX #15).
enum class NormalForm : unsigned char { Nfc, Nfd, Nfkc, Nfkd };
// The UTF-8 text in that form.
std::string normalize(std::string_view utf8, NormalForm form);

// Whether the code point has the named binary property or general category /
// script value, as used by \p{...} in regular expressions. Returns false for
// names ICU does not know; `known` is set accordingly.
bool has_property(std::string_view name, std::string_view value, char32_t cp, bool& known);

// Unicode White_Space trimming at both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace base
