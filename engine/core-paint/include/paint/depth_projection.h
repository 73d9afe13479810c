#pragma once
// The perspective a box declares for its children (CSS Transforms 2 §6.1
// "perspective" and §6.2 "perspective-origin"): the box painter publishes it
// per thread while it paints the box, and the transform stage of each child
// reads it.
#include <optional>

#include "paint/display_item.h"

namespace css {
struct ComputedStyle;
}

namespace paint {

struct Perspective {
  float distance = 0;
  float origin_x = 0;  // page px
  float origin_y = 0;
};

// This thread's perspective (none outside a box that declares one).
std::optional<Perspective> current_perspective();
// Stores `perspective` and returns what was there.
std::optional<Perspective> replace_perspective(std::optional<Perspective> perspective);

// The perspective of a box with this style and border box: "perspective"
// in px, rem (16 px) or em (`font_size`) or a bare number, positive; the
// origin from the border box's centre moved by "perspective-origin".
std::optional<Perspective> read_perspective(const css::ComputedStyle* style, Rect border_box, float font_size);

}  // namespace paint
