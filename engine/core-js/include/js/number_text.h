#pragma once
// Numbers as text: the one shortest round-trip form and the fixed, precision
// and exponent forms with a digit count.
#include <cstddef>
#include <cstdint>
#include <string>

namespace js {

// The longest text number_to_chars writes ("-0.0000012345678901234567",
// "-1.2345678901234567e-308" and the like).
inline constexpr size_t kNumberTextMax = 32;
// Room for the integer digits of any double in positional form.
inline constexpr size_t kFixedTextMax = 336;
// Writes the text of `d` into `out` (at least kNumberTextMax bytes) and
// returns its length.
size_t number_to_chars(double d, char* out);
// `d` rounded to `digits` fraction digits (exact value, half-way away from
// zero).
std::string format_fixed(double d, uint32_t digits);
// One leading digit, `digits` fraction digits, "e", sign and exponent
// (exact value, half-way away from zero).
std::string format_exponential(double d, uint16_t digits);
// `precision` significant digits, positional from 10^-6 below 10^precision
// and in the exponent form outside (Number.prototype.toPrecision).
std::string format_precision(double d, uint16_t precision);
// Number.prototype.toString(radix) for radixes other than 10.
std::string number_to_radix_text(double d, uint32_t radix);

}  // namespace js
