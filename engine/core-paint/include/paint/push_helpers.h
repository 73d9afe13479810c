#pragma once
// Small appenders of the box painter and its readers of border sides.
#include <string>
#include <string_view>

#include "paint/display_item.h"

namespace css {
struct ComputedStyle;
}

namespace paint {

// Appends `item` (a copy) inside a Clipped of `rect` with square corners;
// nothing when the width or the height is not above 0.
void push_clipped(DisplayList& out, const DisplayItem& item, Rect rect);

// Where a simple label line goes: a box's top and height, the font size and colour.
struct LabelContext {
  DisplayList& out;
  float font_size = 0;
  float box_top = 0;
  float box_height = 0;
  Color color;
};
// One sans-serif Text item at x, centred vertically in the box, 0.55 em per
// character wide and 1.2 em high.
void push_label_text(const LabelContext& context, std::string_view label, float x);

// The four sides of an outline of width `t` drawn `offset` outside `box`.
void push_outline_ring(DisplayList& out, Rect box, float t, float offset, Color color, std::string_view style);

// "border-<side>-style" trimmed and lower-cased; "solid" when absent.
std::string border_side_style(const css::ComputedStyle* style, std::string_view side);
// The same without lower-casing.
std::string border_side_style_raw(const css::ComputedStyle* style, std::string_view side);
// "border-<side>-color" as a colour, else `fallback`.
Color border_side_color(const css::ComputedStyle* style, std::string_view side, Color fallback);
// Whether the side's colour is the current colour (none given, "currentcolor").
bool border_side_color_is_current(const css::ComputedStyle* style, std::string_view side);

}  // namespace paint
