#pragma once
// The pixel container of the whole rendering path: straight-alpha RGBA8 rows,
// top to bottom, with an optional per-pixel tag plane.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "paint/display_item.h"

namespace paint {

class FontFace;

// A colour as the stores take it: r | g << 8 | b << 16 | a << 24.
constexpr uint32_t pack_color(Color c) {
  return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24;
}

// Canvases of this many pixels or more are not allocated: they come back
// empty (width and height 0), which every consumer treats as nothing to draw.
inline constexpr uint64_t kMaxCanvasPixels = uint64_t{1} << 30;

struct Canvas {
  std::vector<uint8_t> pixels;
  // One tag per pixel (index x + y × width) when present.
  std::optional<std::vector<uint32_t>> ids;
  uint32_t width = 0;
  uint32_t height = 0;
  // The tag that stores write into `ids`.
  uint32_t current_id = 0;

  static Canvas new_transparent(uint32_t width, uint32_t height);
  static Canvas new_white(uint32_t width, uint32_t height);

  bool empty() const { return pixels.empty(); }
  size_t byte_offset(uint32_t x, uint32_t y) const { return (size_t{y} * width + x) * 4; }

  // The source-over store of one pixel: colour packed r | g << 8 | b << 16 |
  // a << 24, scaled by coverage; does nothing outside the canvas.
  void blend_pixel(int32_t x, int32_t y, uint32_t color, uint8_t coverage);
  // Fills the pixels of [x, x + w) × [y, y + h), truncated to whole pixels, without antialiasing.
  void fill_rect(float x, float y, float w, float h, uint32_t color);
  // Draws `source` with its top-left corner at (x, y), clipped to this canvas.
  // With copy_when_opaque and opacity 1 the pixels are copied unchanged;
  // otherwise they are blended with the 16.16 fixed-point opacity.
  void blit(const Canvas& source, int64_t x, int64_t y, float opacity, bool copy_when_opaque);
  // Blurs in place: the thread's GPU hook first, else six box passes
  // (horizontal, vertical, three times) of radius max(roundf(radius), 1).
  void blur(float radius);
  // One box-blur pass along rows (horizontal) or columns: the alpha-weighted
  // mean colour and the mean alpha over the window m − r .. m + r, edge
  // pixels repeating; a window with no alpha keeps the pixel's colour bytes.
  void box_blur_pass(int32_t r, bool horizontal);
  // Paints the items in list order; `faces` draw the Text items.
  void draw_items(std::span<const DisplayItem> items, std::span<const FontFace> faces);
};

// The colour of a stop list at parameter t: the neighbouring stops' colours
// interpolated with premultiplied alpha, the first or last colour outside
// them. `stops` must not be empty.
uint32_t gradient_color_at(std::span<const GradientStop> stops, float t);

// Antialiased coverage in [0, 1] of the point (px, py) for the rounded
// rectangle (x, y, w, h) with per-corner elliptic radii, reduced to fit.
float rounded_rect_coverage(float px, float py, float x, float y, float w, float h, const Radii& radii);

// A function that may take over a blur from the CPU: returns true when it has
// blurred the canvas itself, and leaves the canvas untouched otherwise.
using GpuBlurHook = bool (*)(Canvas& canvas, float radius);
// Installs the calling thread's hook (nullptr removes it); each thread starts without one.
void set_gpu_blur_hook(GpuBlurHook hook);
GpuBlurHook gpu_blur_hook();

}  // namespace paint
