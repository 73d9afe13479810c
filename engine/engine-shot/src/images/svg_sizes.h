#pragma once
// The size attributes of SVG images and snapshots.
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "layout/vector_bitmap.h"

namespace shot {

// The current colour SVG images and snapshots are drawn with: opaque black.
inline constexpr layout::PackedRgba kSvgCurrentColor = 0xff000000u;

// The attribute trimmed of white space, every trailing "px" removed, read as
// a 32-bit float; none when absent or not a number in full.
std::optional<float> svg_length_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name);
// Clamped to 1..max_side; NaN gives 1.
float clamp_svg_side(float v, float max_side);

}  // namespace shot
