#pragma once
// Small list builders shared by the cascade and the animation code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace css {

// The trimmed pieces between separators; empty pieces included.
std::vector<std::string> split_trimmed_list(std::string_view text, char separator);
// Every trimmed piece that is a whole number, in order; others skipped.
std::vector<float> parse_number_list(std::string_view text, char separator);
// The values 0-15 of the hexadecimal digits of the text, others skipped.
std::vector<uint8_t> hex_digit_values(std::string_view text);

}  // namespace css
