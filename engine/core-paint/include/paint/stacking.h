#pragma once
// The painting order of a box's children: z-index of positioned children.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace paint {

// The z-index of a positioned child (fixed, sticky, absolute, relative) as a
// 32-bit integer; 0 for every other child and for a value that does not read.
std::int32_t stacking_key(const css::StyleTable& styles, const layout::LayoutBox& parent, std::size_t index);

// The child indices in painting order: ascending key, ties in tree order.
std::vector<std::size_t> stacking_order(const css::StyleTable& styles, const layout::LayoutBox& parent);

}  // namespace paint
