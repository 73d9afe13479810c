#pragma once
// Colour texts of canvas styles and of the "color" property, read leniently
// into a packed straight-alpha colour.
#include <optional>
#include <string_view>
#include <vector>

#include "layout/vector_bitmap.h"

namespace layout {

// Hex (#rgb, #rgba, #rrggbb, #rrggbbaa), rgb()/rgba(), hsl()/hsla() and the
// CSS named colours; anything else gives no colour.
std::optional<PackedRgba> parse_css_color(std::string_view text);
// The same, with the arguments of the colour functions held to CSS Color 4
// syntax (a malformed one gives no colour rather than a guess): what a
// canvas's fillStyle, strokeStyle and shadowColor accept.
std::optional<PackedRgba> parse_css_color_strict(std::string_view text);

// Two hex digits as one byte.
std::optional<uint8_t> parse_hex_pair(char high, char low);

// The pieces between ",", "/" and spaces that are not blank, each with its
// own surrounding white space.
std::vector<std::string_view> split_color_arguments(std::string_view text);

}  // namespace layout
