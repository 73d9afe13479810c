// Text decoration lines: solid, double, dotted, dashed and wavy.
#include <algorithm>
#include <cmath>

#include "paint/rasterize.h"
#include "raster/pixel_store.h"

namespace paint {

namespace {

// Repeats fill_rect(x0 + n × period, y, min(mark, x1 − x), thickness) for
// n = 0, 1, ... while x < x1, starting at the first mark that reaches the
// canvas and stopping at its right edge. n is an integer, so the pattern
// keeps its phase however far from x0 the canvas lies.
void draw_marks(Canvas& canvas, float x0, float x1, float y, float mark, float period, float thickness,
                uint32_t color) {
  if (!std::isfinite(x0) || !(period > 0) || !std::isfinite(period)) return;
  const double right = std::min<double>(x1, canvas.width);
  const double skip = std::floor((-static_cast<double>(x0) - mark) / period);
  int64_t n = skip > 1 ? static_cast<int64_t>(std::min(skip - 1, 9.0e15)) : 0;
  for (;; ++n) {
    // In double: a float sum loses whole pixels once x0 is far from the canvas.
    const double xd = static_cast<double>(x0) + static_cast<double>(n) * period;
    if (!(xd < x1) || !(xd < right)) break;
    const float x = static_cast<float>(xd);
    float w = std::min(mark, x1 - x);
    if (std::isnan(w)) w = mark;
    canvas.fill_rect(x, y, w, thickness, color);
  }
}

void draw_wavy(Canvas& canvas, float x0, float x1, float y, float size, uint32_t color) {
  if (!std::isfinite(x0)) return;
  const float amplitude = std::min(std::max(0.08f * size, 1.0f), 3.0f);
  const float wavelength = std::max(0.55f * size, 4.0f);
  const double right = std::min<double>(x1, canvas.width);
  const double skip = std::floor(-static_cast<double>(x0) * 2.0);
  int64_t k = skip > 2 ? static_cast<int64_t>(std::min(skip - 2, 9.0e15)) : 0;
  for (;; ++k) {
    const double hd = static_cast<double>(x0) + static_cast<double>(k) * 0.5;
    if (!(hd < x1) || !(hd < right)) break;
    const float h = static_cast<float>(hd);
    const int32_t yw =
        raster::saturate_i32(std::floor(std::sin((h - x0) / wavelength * 6.2831855f) * amplitude + y));
    const int32_t col = raster::saturate_i32(h);
    canvas.blend_pixel(col, yw, color, 255);
    canvas.blend_pixel(col, yw == INT32_MAX ? yw : yw + 1, color, 160);
  }
}

}  // namespace

void draw_text_decoration(Canvas& canvas, float x0, float x1, float y, uint32_t color, uint8_t style, float size,
                          float thickness) {
  if (!(x1 - x0 > 0)) return;
  switch (style) {
    case 1:
      canvas.fill_rect(x0, y - 0.5f, x1 - x0, thickness, color);
      canvas.fill_rect(x0, y + 0.5f + std::max(thickness, 1.0f), x1 - x0, thickness, color);
      return;
    case 2: draw_marks(canvas, x0, x1, y, thickness, 2 * thickness, thickness, color); return;
    case 3: {
      const float dash = std::max(3 * thickness, 3.0f);
      draw_marks(canvas, x0, x1, y, dash, 2 * dash, thickness, color);
      return;
    }
    case 4: draw_wavy(canvas, x0, x1, y, size, color); return;
    default: canvas.fill_rect(x0, y, x1 - x0, thickness, color); return;
  }
}

}  // namespace paint
