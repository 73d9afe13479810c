#pragma once
// The transform a box's style asks for, as one transform-list text: the
// individual "translate", "rotate" and "scale" properties, then the
// "transform" list (CSS Transforms 2 §4, the individual properties apply
// outside the list).
#include <string>

namespace css {
struct ComputedStyle;
}

namespace paint {

// The pieces joined by single spaces; empty when the box has no transform.
std::string box_transform_text(const css::ComputedStyle& style);

}  // namespace paint
