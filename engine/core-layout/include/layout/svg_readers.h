#pragma once
// The small readers SVG sizing shares: number lists and an element's viewBox.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "dom/document.h"

namespace layout {

// Numbers separated by white space or commas; pieces that do not parse as
// decimal floats (sign, fraction, exponent, inf/nan words) are skipped.
std::vector<float> parse_number_list(std::string_view text);

// (min-x, min-y, width, height) of the "viewBox" attribute (exact name, else
// the lower-cased "viewbox"): at least four numbers, width and height > 0.
std::optional<std::array<float, 4>> svg_view_box(const dom::Document& doc, dom::NodeId node);

}  // namespace layout
