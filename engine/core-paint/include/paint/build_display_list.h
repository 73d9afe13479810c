#pragma once
// The one entry that turns a laid-out page into a display list.
#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"
#include "paint/paint_sink.h"

namespace paint {

// The page background (reaching 20000 px below the root box), then the walk
// from the root with text colour #111 and 16 px. Recursion follows the box
// tree: call it on the layout thread (`layout::run_on_layout_thread`).
DisplayList build_display_list(const layout::LayoutBox& root, const css::StyleTable& styles);

// The list a shot or a window rasterises: the display list above, in CSS
// pixels, with its boxes' rects then snapped to whole device pixels
// (`snap_to_device_pixels`). The display list itself stays exact, so what
// `display-list` prints and `dl2png` draws are the builder's own values.
DisplayList build_device_display_list(const layout::LayoutBox& root, const css::StyleTable& styles);

}  // namespace paint
