#pragma once
// The painting order of a box's children: z-index of positioned children.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace css {
struct ComputedStyle;
}

namespace paint {

// The key of a child with this style (null: no style).
std::int32_t stacking_key_of_style(const css::ComputedStyle* style);

// The z-index of a positioned child (fixed, sticky, absolute, relative) as a
// 32-bit integer; 0 for every other child and for a value that does not read.
std::int32_t stacking_key(const css::StyleTable& styles, const layout::LayoutBox& parent, std::size_t index);

// The child indices in painting order: ascending key, ties in tree order.
std::vector<std::size_t> stacking_order(const css::StyleTable& styles, const layout::LayoutBox& parent);
// The same from the children's keys.
std::vector<std::size_t> stacking_order_of_keys(const std::vector<std::int32_t>& keys);

}  // namespace paint
