#pragma once
// Absolutely and fixed positioned children of a flex container, laid out
// after its items against their containing block (CSS Flexbox §4.1).
#include <vector>

#include "layout/block_layout.h"

namespace layout {

// Lays out `positioned` and appends it to the container's children, in order.
void place_flex_positioned_children(LayoutBox& container, std::vector<LayoutBox> positioned, float font_size,
                                    const StyleTable& styles, const TextMeasure& measure);

}  // namespace layout
