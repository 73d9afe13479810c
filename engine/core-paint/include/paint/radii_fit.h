#pragma once
// The corner-overlap rule of CSS Backgrounds 3 §5.5: radii that do not fit a
// box's sides shrink together by one factor.
#include "paint/display_item.h"

namespace paint {

// Negative radii become 0; when the radii along some side sum to more than
// the side (w across, h down), every radius is multiplied by the smallest
// side / sum. A NaN radius stays NaN.
Radii fit_radii(float w, float h, const Radii& radii);

}  // namespace paint
