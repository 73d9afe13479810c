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
// `style` is compared exactly; an unknown one is solid. Groove, ridge, inset
// and outset draw in the dark and light shades of `color`, or, when the side's
// colour is the current colour (`current_color`), in the fixed grey pair
// browsers use there (#9a9a9a and #eeeeee, whatever the text colour).
void paint_styled_segment(DisplayList& out, bool horizontal, float cross, float thickness, float start,
                          float length, Color color, std::string_view style, bool top_or_left,
                          bool current_color = false);

// The darker shade of groove, ridge, inset and outset: 171 for white, #545454
// for opaque black.
Color dark_shade(Color color);
// The lighter shade: 212 for grey (128), white for white, #a8a8a8 for opaque black.
Color light_shade(Color color);

}  // namespace paint
