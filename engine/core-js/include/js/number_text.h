#pragma once
// Numbers as text: the one shortest round-trip positional form and the fixed
// and exponent forms with a digit count.
#include <cstddef>
#include <cstdint>
#include <string>

namespace js {

// The longest text number_to_chars writes (5e-324: "0." + 323 zeros + "5").
inline constexpr size_t kNumberTextMax = 336;
// Writes the text of `d` into `out` (at least kNumberTextMax bytes) and
// returns its length.
size_t number_to_chars(double d, char* out);
// `d` rounded to `digits` fraction digits (exact value, half-way to even).
std::string format_fixed(double d, uint32_t digits);
// One leading digit, `digits` fraction digits, "e", sign and exponent.
std::string format_exponential(double d, uint16_t digits);
// Number.prototype.toString(radix) for radixes other than 10.
std::string number_to_radix_text(double d, uint32_t radix);

}  // namespace js
