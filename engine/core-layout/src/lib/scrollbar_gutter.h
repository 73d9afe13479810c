// After layout, the scrollbar room that layout counted in a box's border
// moves into its padding, so painters and geometry read the border the page
// gave.
#pragma once

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace layout {

void move_scrollbars_into_padding(LayoutBox& root, const css::StyleTable& styles);
// Whether the style sets overflow, overflow-x or overflow-y: only such a
// style can keep a scrollbar.
bool has_overflow_value(const css::ComputedStyle& style);

}  // namespace layout
