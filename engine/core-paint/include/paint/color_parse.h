#pragma once
// The display-list builder's colour reader: every colour a computed style
// holds (backgrounds, borders, text, shadows, stops) is read through it.
#include <optional>
#include <string_view>

#include "paint/color_spaces.h"
#include "paint/display_item.h"

namespace paint {

// Hexadecimal colours, rgb()/rgba(), hsl()/hsla(), light-dark() (its dark side
// when the thread prefers a dark scheme), the colour functions of
// `parse_color` and `parse_color_function`, and 57 colour keywords. None when
// the text is not a colour.
std::optional<Color> parse_css_color(std::string_view text);

// `parse_css_color` with each channel divided by 255: the resolver that
// nested colours of the colour functions are read with.
std::optional<ColorF> parse_color_floats(std::string_view text);

// The float channels of the colour function that decided a text, before
// their conversion to bytes; other forms give their bytes divided by 255.
std::optional<ColorF> parse_css_color_unrounded(std::string_view text);

}  // namespace paint
