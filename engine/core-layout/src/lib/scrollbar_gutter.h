// After layout, the scrollbar room that layout counted in a box's border
// moves into its padding, so painters and geometry read the border the page
// gave.
#pragma once

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace layout {

void move_scrollbars_into_padding(LayoutBox& root, const css::StyleTable& styles);

}  // namespace layout
