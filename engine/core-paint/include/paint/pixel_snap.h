#pragma once
// Box fills, borders and images recorded on whole device pixels, as
// browsers record a box's painted rects: each edge rounds to the nearest
// pixel line, so a box from y = 10.4 to 30.7 fills rows 10 to 30 and two
// boxes that share an edge meet without a gap or an overlap.
#include "paint/display_item.h"

namespace paint {

// Snaps, in place, the rects of the SolidRect, Border and Image items of
// `list` and of the clips, masks, blends and colour filters nested in it.
// Items under a rotating, skewing or fractional transform and under a blur
// or drop shadow keep their exact geometry: their pixels are sampled
// through the layer, not filled on the page's grid. A span that would round
// to nothing keeps its exact geometry too. Text is never moved.
void snap_to_device_pixels(DisplayList& list);

}  // namespace paint
