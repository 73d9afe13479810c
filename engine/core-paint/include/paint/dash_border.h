#pragma once
// Dashed and dotted borders that follow rounded corners, turned into plain
// display items (SolidRect and Polygon dashes, RoundRect dots) so that no
// rasteriser needs a dash primitive. One width and one colour serve all four
// sides.
#include <span>
#include <vector>

#include "paint/display_item.h"

namespace paint {

// One vertex of the closed centre line of a border band.
struct BorderPathVertex {
  float x = 0, y = 0;
  float nx = 0, ny = 0;  // outward unit normal
  float s = 0;           // arc length from the start of the path
  bool straight = false;  // an end point of a straight side, not an arc point
};

// The centre line of the border band of `rect` (its outer edge) at border
// `width` with corner `radii`: clockwise on screen from just after the
// top-left corner, 48 segments per quarter arc, closed by a copy of the first
// vertex whose s is the perimeter. Empty when there is nothing to draw.
std::vector<BorderPathVertex> border_centre_line(Rect rect, float width, const Radii& radii);

struct BorderPathSample {
  Point position;
  Point normal;
  bool straight = false;
};

// The point at arc length `s` of a closed path, wrapping modulo its length;
// a non-finite `s` samples the start. The path must not be empty.
BorderPathSample sample_border_path(std::span<const BorderPathVertex> path, float s);

// At most this many dashes or dots per border; a longer border gets
// proportionally longer periods.
inline constexpr int kMaxBorderDashes = 10000;

// The items of a dashed (or, with `dotted`, dotted) border of `width` along
// `rect`, in path order; empty for a degenerate or non-finite input.
DisplayList dash_border(Rect rect, float width, const Radii& radii, Color color, bool dotted);

}  // namespace paint
