#pragma once
// Border images from CSS gradients: the gradient laid over the whole border
// rectangle and shown through the four border strips.
#include "paint/box_context.h"

namespace paint {

// True when the box's border-image source is a gradient and its strips were
// appended (nothing else of the border is painted then).
bool push_border_image(const BoxContext& ctx, Rect border_rect);

}  // namespace paint
