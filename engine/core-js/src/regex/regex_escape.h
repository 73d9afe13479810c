#pragma once
// Escapes shared by atoms and classes: hexadecimal and Unicode escapes.
#include <optional>
#include <string_view>

#include "regex_parser.h"

namespace js {

// The number rules of \x and \u: hexadecimal digits with an optional single
// leading "+", at most 32 bits; none for anything else (including empty text).
std::optional<uint32_t> read_hex_number(std::u32string_view digits);

// After "\x": the next two characters (fewer at the end) as a hexadecimal
// number, or the letter "x" (the characters stay consumed).
char32_t regex_parse_hex_escape(RegexParser& p);

// The value of a control-letter escape (\f \n \r \t \v), or none.
std::optional<char32_t> control_escape(char32_t letter);

}  // namespace js
