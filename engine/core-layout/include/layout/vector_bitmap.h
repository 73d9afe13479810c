#pragma once
// The small software drawing surface that inline SVG and the 2D-canvas replay
// draw on: one sample per device pixel (its centre), each pixel written fully
// or not at all. Callers draw at scale 2 and halve the result with
// `downsample_half` for four samples per output pixel.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/transform.h"

namespace layout {

// R in bits 0–7, G 8–15, B 16–23, A 24–31; straight alpha.
using PackedRgba = uint32_t;

constexpr PackedRgba pack_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return PackedRgba{r} | PackedRgba{g} << 8 | PackedRgba{b} << 16 | PackedRgba{a} << 24;
}
constexpr uint8_t rgba_alpha(PackedRgba c) { return static_cast<uint8_t>(c >> 24); }
constexpr PackedRgba with_alpha(PackedRgba c, uint8_t a) { return (c & 0x00ffffffu) | PackedRgba{a} << 24; }

struct PointF {
  float x = 0;
  float y = 0;
  friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

// A list of subpaths, each implicitly closed, in user units.
using FillPath = std::vector<std::vector<PointF>>;

// Device-pixel clip x0, y0, x1, y1; a pixel is kept when its centre lies
// inside, bounds included.
using ClipRect = std::array<float, 4>;

// Receives the inside spans of a scanline fill: columns [x0, x1) of `row`,
// sampled at y = row + 0.5.
class FillSpanSink {
 public:
  virtual ~FillSpanSink() = default;
  virtual void span(uint32_t row, uint32_t x0, uint32_t x1) = 0;
};

// Device pixels [x0, x1) × [y0, y1); empty when x0 ≥ x1.
struct PixelBox {
  uint32_t x0 = UINT32_MAX;
  uint32_t y0 = UINT32_MAX;
  uint32_t x1 = 0;
  uint32_t y1 = 0;
};

struct VectorBitmap {
  std::vector<uint8_t> pixels;  // RGBA8 rows, width × height × 4 bytes
  std::optional<ClipRect> clip;
  // Bounds of every pixel the drawing operations have written; pixels
  // written straight into `pixels` are added with `mark_drawn`.
  PixelBox drawn;
  uint32_t width = 0;
  int32_t height = 0;
  float scale = 1;  // device pixels per user unit
  float offset_x = 0;
  float offset_y = 0;

  // A zeroed (transparent) bitmap.
  static VectorBitmap blank(uint32_t width, uint32_t height, float scale);

  // Source-over blend of one device pixel inside the bitmap, after the clip test.
  void blend_pixel(uint32_t x, uint32_t y, PackedRgba color);
  // Scanline fill of user-unit subpaths with the non-zero or even-odd rule.
  void fill_path(const FillPath& subpaths, PackedRgba color, bool even_odd);
  // The same coverage, each inside span handed to `sink` instead of painted.
  void fill_path_spans(const FillPath& subpaths, bool even_odd, FillSpanSink& sink) const;
  // One device-pixel polygon, even-odd by pairs of crossings.
  void fill_polygon(std::span<const PointF> points, PackedRgba color);
  // Nearest-neighbour draw of an RGBA8 image placed by `transform` (user
  // units to unscaled device units; the offset is not applied).
  void draw_image(const Matrix2D& transform, float alpha, uint32_t image_width, uint32_t image_height,
                  std::span<const uint8_t> image_pixels, float sx, float sy, std::optional<float> sw,
                  std::optional<float> sh, float dx, float dy, std::optional<float> dw, std::optional<float> dh);

  // Zeroes the drawn box, leaving a blank bitmap when it started blank.
  void clear_drawn();
  void mark_drawn(uint32_t row, uint32_t x0, uint32_t x1) {
    if (x0 < drawn.x0) drawn.x0 = x0;
    if (x1 > drawn.x1) drawn.x1 = x1;
    if (row < drawn.y0) drawn.y0 = row;
    if (row >= drawn.y1) drawn.y1 = row + 1;
  }
  PointF to_device(PointF p) const { return {p.x * scale + offset_x, p.y * scale + offset_y}; }
  // Blends `color` over columns [x0, x1) of row `row` (x0 < x1 ≤ width), sampled at y = row + 0.5.
  void blend_span(uint32_t row, uint32_t x0, uint32_t x1, PackedRgba color);
};

struct StrokeParams {
  PackedRgba color = pack_rgba(0, 0, 0, 255);
  float width = 1;             // user units
  std::vector<float> dashes;  // user units; empty: solid
  bool round_caps = false;
};

// Half width in device pixels, colour and cap style of one stroke.
struct StrokePen {
  float half_width = 0.5f;
  PackedRgba color = pack_rgba(0, 0, 0, 255);
  bool round_caps = false;
};

// The dash state carried along a whole polyline. `remaining` runs in double
// so that tiny dashes still move along long segments; `moves` counts the
// dash and gap changes, which are capped per polyline.
struct DashCursor {
  size_t index = 0;
  double remaining = 0;
  bool on = true;
  uint32_t moves = 0;
};

// At most this many dash and gap changes per polyline; the rest strokes solid.
inline constexpr uint32_t kMaxDashMoves = 200'000;

void stroke_segment(VectorBitmap& bitmap, const StrokePen& pen, PointF p0, PointF p1);
// The same, without the round cap at p0 when `start_cap` is false.
void stroke_segment_with_caps(VectorBitmap& bitmap, const StrokePen& pen, PointF p0, PointF p1, bool start_cap);
void stroke_dash_run(VectorBitmap& bitmap, const StrokePen& pen, std::span<const float> dashes, PointF p0, PointF p1,
                     DashCursor& cursor);
void stroke_polyline(VectorBitmap& bitmap, std::span<const PointF> points, bool closed, const StrokeParams& params);

// 2×2 box filter of a bitmap at least 2·width × 2·height into width × height RGBA8 pixels.
std::vector<uint8_t> downsample_half(const VectorBitmap& bitmap, uint32_t width, uint32_t height);
// The same for a bitmap that was blank before its drawing operations: only
// the blocks of its drawn box are filtered (the rest stays transparent), and
// the bitmap is left blank again.
std::vector<uint8_t> downsample_half_drawn_and_clear(VectorBitmap& bitmap, uint32_t width, uint32_t height);

}  // namespace layout
