#pragma once
// A grid container met by block layout: its items measured, its columns
// sized, the items placed in cells, the rows sized from the laid-out items,
// each item laid out and aligned in its area, and the container's height.
#include <span>

#include "block/block_flow.h"

namespace layout {

void layout_grid_container(BlockContext& ctx);

// The max-content (or min-content) width of a grid container: its columns
// sized under that constraint over its in-flow `children`, plus the gaps.
float grid_intrinsic_width(const LayoutBox& box, std::span<const LayoutBox* const> children,
                           const css::ComputedStyle* style, float font, float gap, const css::StyleTable& styles,
                           const TextMeasure& measure, bool min_content);

}  // namespace layout
