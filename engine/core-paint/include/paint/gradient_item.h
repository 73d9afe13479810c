#pragma once
// CSS gradient image texts turned into one gradient display item over a
// rectangle: the six linear, radial and conic forms, with an optional
// interpolation colour space.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/display_item.h"

namespace paint {

// One LinearGradient, RadialGradient or ConicGradient covering `rect` once,
// or none when the text gives no usable gradient.
std::optional<DisplayItem> gradient_item(std::string_view text, Rect rect, const Radii& radii);

// (angle in degrees, stops in text order).
std::optional<std::pair<float, std::vector<GradientStop>>> parse_linear_gradient(std::string_view text);
std::optional<std::vector<GradientStop>> parse_radial_gradient(std::string_view text);
// (from angle in degrees, stops in text order).
std::optional<std::pair<float, std::vector<GradientStop>>> parse_conic_gradient(std::string_view text);

// The first "...gradient(...)" function of a value, name included.
std::optional<std::string> extract_gradient(std::string_view text);

// A gradient with "in <space>" in its first argument rewritten into sRGB
// stops at sixteenths of each interval; otherwise the text unchanged.
std::string expand_interpolation_space(std::string_view text);

}  // namespace paint
