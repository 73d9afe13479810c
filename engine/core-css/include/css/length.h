#pragma once
// Numbers and absolute lengths in CSS pixels (96 per inch).
#include <optional>
#include <string_view>

namespace css {

// A CSS-style decimal number: optional sign, digits with an optional fraction
// (at least one digit), optional exponent; with `allow_words` also inf,
// infinity and nan in any case. Rounded to the nearest float.
std::optional<float> parse_number(std::string_view text, bool allow_words = true);

// An absolute length with its unit ("12px", "1in", "4Q"); bare numbers and
// relative units give nothing.
std::optional<float> parse_length(std::string_view text);
std::optional<float> unit_to_px(float value, std::string_view unit);

}  // namespace css
