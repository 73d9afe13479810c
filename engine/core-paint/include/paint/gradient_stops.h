#pragma once
// Colour stops of the repeating gradients before their positions are
// resolved, and their tiling along the gradient line.
#include <cstdint>
#include <vector>

#include "paint/display_item.h"

namespace paint {

enum class StopKind : std::int32_t {
  Length = 0,    // value is px along the gradient line
  Fraction = 1,  // value is a fraction of the line (a percentage ÷ 100, an angle ÷ 360)
  None = 2,      // no position given; value ignored
};

struct StopSpec {
  StopKind kind = StopKind::None;
  float value = 0;
  Color color;
  friend constexpr bool operator==(const StopSpec&, const StopSpec&) = default;
};

// Resolves the positions (px ÷ max(line, 1); open ones spread evenly, the
// first 0 and the last 1 when open) and tiles the pattern until [0, 1] is
// covered with one extra period on each side; sorted by position, stable.
std::vector<GradientStop> repeat_gradient_stops(const std::vector<StopSpec>& stops, float line_length);

}  // namespace paint
