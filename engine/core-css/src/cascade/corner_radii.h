#pragma once
// The border-radius shorthand and its four corner longhands
// (CSS Backgrounds 3 §5.1): the shorthand writes the corners, and the
// corners, once the cascade has settled them, write the shorthand text the
// painters read.
#include <string_view>

#include "css/computed_style.h"

namespace css {

// Writes the four corner longhands from a border-radius value: one
// "horizontal [vertical]" text each, or the whole value where it is one of
// the CSS-wide keywords or holds var().
void split_border_radius(PropertyMap& props, std::string_view value);

// After the cascade: a corner holding the shorthand's whole text takes its
// part of it, a corner without an entry is 0, and unless every corner came
// from the shorthand the shorthand becomes "h h h h [/ v v v v]" from them.
void join_corner_radii(PropertyMap& props);

}  // namespace css
