#pragma once
// One axis-aligned border side or rule in a CSS line style, as SolidRects.
#include <string_view>

#include "paint/display_item.h"

namespace paint {

// At most this many pieces per dotted or dashed segment; longer lines get
// proportionally wider dashes and gaps.
inline constexpr int kMaxSegmentPieces = 10000;

// `cross` and `thickness` run across the line, `start` and `length` along
// it; `top_or_left` marks the top or left side of a box (inset, outset).
// `style` is compared exactly; an unknown one is solid.
void paint_styled_segment(DisplayList& out, bool horizontal, float cross, float thickness, float start,
                          float length, Color color, std::string_view style, bool top_or_left);

// The darker shade of groove, ridge, inset and outset: 171 for white.
Color dark_shade(Color color);

}  // namespace paint
