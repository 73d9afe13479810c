#pragma once
// SVG paint colours ("fill", "stroke", "color", "stop-color").
#include <optional>
#include <string_view>
#include <vector>

#include "layout/vector_bitmap.h"

namespace layout {

// currentColor, #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba() and 23 names;
// "none", "transparent" and anything else give no paint.
std::optional<PackedRgba> parse_svg_color(std::string_view text, PackedRgba current);

// The numbers of an rgb() argument list (split at white space and commas,
// unreadable pieces skipped). A percentage of a channel (the first three
// numbers) gives round(p × 2.55), of the alpha (the fourth) p ÷ 100, as in
// CSS Color 4 §4.1.
std::vector<float> parse_rgb_components(std::string_view text);

}  // namespace layout
