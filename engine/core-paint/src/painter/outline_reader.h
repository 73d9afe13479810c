#pragma once
// The outline an element's style asks for (CSS Basic UI 4 §5.1 to §5.5),
// read from the longhands with the "outline" shorthand's tokens as fallback.
#include <optional>
#include <string_view>

#include "paint/display_item.h"

namespace css {
struct ComputedStyle;
}

namespace paint {

struct OutlineRing {
  float width = 0;
  float offset = 0;
  Color color;
  std::string_view style;  // "solid" when the style names none
};

// The ring to paint, or none when the width is not above 0, the colour is
// fully transparent or the style is "none" or "hidden". `default_color` is
// the colour without "outline-color" or a colour token; lengths use `em`.
std::optional<OutlineRing> read_outline(const css::ComputedStyle& style, Color default_color, float em);

}  // namespace paint
