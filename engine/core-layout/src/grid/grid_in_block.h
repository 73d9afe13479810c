#pragma once
// A grid container met by block layout: its items measured, its columns
// sized, the items placed in cells, the rows sized from the laid-out items,
// each item laid out and aligned in its area, and the container's height.
#include "block/block_flow.h"

namespace layout {

void layout_grid_container(BlockContext& ctx);

}  // namespace layout
