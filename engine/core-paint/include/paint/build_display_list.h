#pragma once
// The one entry that turns a laid-out page into a display list, and the box
// walk it starts at the root.
#include <cstdint>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"
#include "paint/paint_sink.h"

namespace paint {

// The page background (reaching 20000 px below the root box), then the walk
// from the root with text colour #111 and 16 px.
DisplayList build_display_list(const layout::LayoutBox& root, const css::StyleTable& styles);

// Visits `box` and its descendants, each box's children in stacking order,
// appending what they paint to `sink`. The per-box painter hooks in here;
// until it does the walk appends nothing of its own.
void paint_subtree(const layout::LayoutBox& box, const css::StyleTable& styles, Color inherited_color,
                   float font_size, std::uint8_t flag_a, std::uint8_t flag_b, PaintSink& sink);

}  // namespace paint
