#include "cascade/text_field_width.h"

#include <algorithm>
#include <cmath>

#include "css/char_widths.h"

namespace css {

float text_field_width(float columns, float font_size, std::string_view families) {
  const std::optional<CharWidths> w = char_widths(families, font_size);
  if (!w) return font_size * columns * 0.528f + 5;
  const float average = std::max(w->average, std::round(w->average));
  const float first = std::max(std::round(w->glyph_box), average);
  // A thousandth below, so float noise does not add a pixel.
  return std::ceil(first + (columns - 1) * average - 0.001f);
}

}  // namespace css
