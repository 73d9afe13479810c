#pragma once
// Alphabetic and roman list-marker numbers.
#include <cstdint>
#include <string>

namespace paint {

// Bijective base 26: 1 is "a", 26 "z", 27 "aa"; 0 is the empty text.
std::string alpha_marker(std::uint64_t n, bool upper);
// Roman numerals below 4000 (0 is the empty text); decimal digits from 4000 on.
std::string roman_marker(std::uint64_t n, bool upper);

}  // namespace paint
