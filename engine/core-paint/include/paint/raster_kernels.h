#pragma once
// The leaf drawing routines of the CPU rasteriser: each fills one item's shape
// into a canvas through the canvas store.
#include <optional>
#include <span>

#include "paint/canvas.h"
#include "paint/display_item.h"

namespace paint {

void fill_polygon(Canvas& canvas, std::span<const Point> points, Color color);
void fill_round_rect(Canvas& canvas, const Rect& rect, const Radii& radii, Color color);
void fill_round_ring(Canvas& canvas, const Rect& rect, const Radii& radii, float inset, Color color);
void draw_box_shadow(Canvas& canvas, const Rect& rect, const Radii& radii, float blur, Color color,
                     const std::optional<Knockout>& knockout);
void draw_inset_shadow(Canvas& canvas, const Rect& rect, const Radii& radii, float blur, Color color);
void fill_linear_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, float angle,
                          std::span<const GradientStop> stops);
void fill_radial_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, std::span<const GradientStop> stops,
                          Point center, Point extent);
void fill_conic_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, float from_deg,
                         std::span<const GradientStop> stops, Point center);
// Draws the image layer of `item` (its rect, radii, pixels, tile size, position and repetition).
void fill_bg_image(Canvas& canvas, const BgImage& item);

}  // namespace paint
