#pragma once
// The pieces of the background group that paint from the box's decoded
// bitmaps: the tiled background image and the background colour seen
// through the mask image.
#include "paint/box_context.h"

namespace paint {

// One BgImage of the box's background bitmap over its border box, tiled by
// "background-size", "background-repeat" and "background-position".
void push_bitmap_background(const BoxContext& ctx);

// An Image of "background-color" where the box's mask bitmap, fitted and
// centred in the border box, is opaque.
void push_masked_background(const BoxContext& ctx);

}  // namespace paint
