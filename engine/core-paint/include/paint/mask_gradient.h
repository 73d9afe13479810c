#pragma once
// The gradient mask of a mask value.
#include <optional>
#include <string_view>

#include "paint/display_item.h"

namespace paint {

// The value's first gradient function as a mask when it is a linear or a
// radial gradient (shape, size and position of a radial one are not kept);
// none for image references alone, conic and repeating gradients, and
// anything that does not read.
std::optional<MaskGradient> read_mask_gradient(std::string_view value);

}  // namespace paint
