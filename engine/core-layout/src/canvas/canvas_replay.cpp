// Replay of recorded CanvasRenderingContext2D calls (HTML §4.12.5.1): the
// drawing state with its save stack, the current transform, the path with
// its subpaths, and the fill, stroke, clear, text and image operations.
#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "layout/canvas.h"
#include "layout/css_color.h"

namespace layout {

namespace {

// Limits either side of the canvas. At the limit the bitmap, twice as large each way and four
// bytes a pixel, is 8192 by 8192, or 256 MiB.
constexpr uint32_t kMaxCanvasSide = 4096;

// Commands go to track_ first, which keeps the drawing state and the path. Those it does not take
// are painted into bitmap_, at two by two bitmap pixels per canvas pixel, or queued as text for
// finish.
class CanvasReplay {
 public:
  CanvasReplay(uint32_t w, uint32_t h) : w_(w), h_(h), bitmap_(VectorBitmap::blank(2 * w, 2 * h, 2)) {}

  void apply_command(const CanvasCommand& c, const ImageSourceResolver& resolver);
  std::vector<uint8_t> finish(TextPainter& painter);

 private:
  PointF t(float x, float y) const { return track_.to_device(x, y); }
  // Scales the colour's own alpha by the global alpha: 0.5 on an opaque colour gives 127.5,
  // rounded to 128. The clamp is needed because SetGlobalAlpha stores its operand unchecked.
  PackedRgba paint_color(PackedRgba c) const {
    const float a = std::clamp(state_.global_alpha, 0.0f, 1.0f) * static_cast<float>(rgba_alpha(c));
    return with_alpha(c, base::saturating_cast<uint8_t>(std::round(a)));
  }
  // Averages the lengths of the transformed x and y unit vectors, so scale(2, 4) gives 3. The
  // floor keeps line widths and text sizes from vanishing under a collapsed transform.
  float mean_scale() const {
    const Matrix2D& m = state_.transform;
    const float s = (std::sqrt(m.a * m.a + m.b * m.b) + std::sqrt(m.c * m.c + m.d * m.d)) * 0.5f;
    return std::max(s, 0.01f);
  }
  StrokePen stroke_pen() const {
    const float width = mean_scale() * state_.line_width;
    // Twice the width is the line in bitmap pixels, and half of that goes to the pen: width 1 at
    // scale 1 gives 1.0. Widths below 0.35 are raised to the floor, so hairlines stay visible.
    return {std::max(2 * width * 0.5f, 0.35f), paint_color(state_.stroke_color), false};
  }
  std::array<PointF, 4> rect_corners(const std::array<float, 6>& a) const {
    return {t(a[0], a[1]), t(a[0] + a[2], a[1]), t(a[0] + a[2], a[1] + a[3]), t(a[0], a[1] + a[3])};
  }
  void fill_current_path();
  void stroke_current_path();
  void stroke_points(const std::vector<PointF>& pts, bool closed, const StrokePen& pen);
  void clear_rect(const std::array<float, 6>& a);
  void stroke_rect(const std::array<float, 6>& a);
  void put_pixels(const CanvasImageDraw& d, const std::vector<uint8_t>& pixels);
  void draw_image(const CanvasImageDraw& d, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);

  uint32_t w_, h_;
  VectorBitmap bitmap_;
  CanvasTrack track_;
  // These references are bound to this object's own track_. A copied CanvasReplay would still
  // refer to the track_ of its source, so the object must not be copied.
  const CanvasState& state_ = track_.state;
  const CanvasPath& path_ = track_.path;
  // Held until finish, with position, size and colour already resolved, so later state changes do
  // not affect a queued text.
  std::vector<CanvasTextItem> texts_;
};

void CanvasReplay::fill_current_path() {
  CanvasPath& path = track_.path;
  const bool with_current = path.current.size() >= 2;
  // The open subpath is lent to the finished list for the fill and taken back below, so later
  // LineTo calls can still extend it. The closed list is not extended meanwhile, so nothing may
  // pair the two lists by index until the pop.
  if (with_current) path.finished.push_back(path.current);
  bitmap_.fill_path(path.finished, paint_color(state_.fill_color), false);
  if (with_current) path.finished.pop_back();
}

void CanvasReplay::stroke_points(const std::vector<PointF>& pts, bool closed, const StrokePen& pen) {
  if (pts.size() < 2) return;
  for (size_t i = 0; i + 1 < pts.size(); ++i) stroke_segment(bitmap_, pen, pts[i], pts[i + 1]);
  // A closed subpath of two points has its closing edge drawn already.
  if (closed && pts.size() > 2 && !(pts.back() == pts.front())) stroke_segment(bitmap_, pen, pts.back(), pts.front());
}

void CanvasReplay::stroke_current_path() {
  // The pen follows the transform in force at the stroke, while the points carry the one in force
  // when they were added.
  const StrokePen pen = stroke_pen();
  for (size_t i = 0; i < path_.finished.size(); ++i) stroke_points(path_.finished[i], path_.closed[i], pen);
  stroke_points(path_.current, false, pen);
}

// HTML §4.12.5.1.10 strokeRect: the rectangle's closed path stroked with
// miter joins, which for a rectangle is the ring between the rectangle
// grown and shrunk by half the line width (filled whole when the line is
// wider than the rectangle).
void CanvasReplay::stroke_rect(const std::array<float, 6>& a) {
  if (!std::isfinite(state_.line_width) || state_.line_width <= 0) return;
  float x0 = std::min(a[0], a[0] + a[2]), x1 = std::max(a[0], a[0] + a[2]);
  float y0 = std::min(a[1], a[1] + a[3]), y1 = std::max(a[1], a[1] + a[3]);
  // Only a rectangle with neither width nor height is dropped. One from x 0 to 10 with no height
  // and line width 2 still fills the bar from -1 to 11, one unit either side.
  if (x0 == x1 && y0 == y1) return;
  const float half = state_.line_width * 0.5f;
  // The edges are offset before the transform is applied, so uneven scaling gives the sides
  // different thicknesses, unlike the averaged width of stroke_pen.
  auto ring = [&](float l, float t_, float r, float b) {
    return std::vector<PointF>{t(l, t_), t(r, t_), t(r, b), t(l, b)};
  };
  FillPath shape{ring(x0 - half, y0 - half, x1 + half, y1 + half)};
  // A 10 by 10 rectangle at the origin with line width 2 has its outer ring from -1 to 11 and its
  // inner from 1 to 9. At 2 by 2 no hole is left and the outer ring stands alone.
  if (x1 - x0 > 2 * half && y1 - y0 > 2 * half) shape.push_back(ring(x0 + half, y0 + half, x1 - half, y1 - half));
  bitmap_.fill_path(shape, paint_color(state_.stroke_color), true);
}

// HTML §4.12.5.1.16 putImageData: each source pixel of the rectangle
// replaces the canvas pixel at its place offset by (dx, dy), which is two by
// two device pixels here.
void CanvasReplay::put_pixels(const CanvasImageDraw& d, const std::vector<uint8_t>& pixels) {
  // Guards the row reads below, which trust the stated size. The product starts from size_t so
  // that it is not computed in 32 bits.
  if (pixels.size() < size_t{d.width} * d.height * 4) return;
  // Every operand is bounded before it is added: none can overflow.
  constexpr int64_t kFar = int64_t{1} << 40;
  auto bounded = [&](float v) { return std::clamp<int64_t>(base::saturating_cast<int64_t>(v), -kFar, kFar); };
  const int64_t sx0 = std::clamp<int64_t>(bounded(d.sx), 0, d.width);
  const int64_t sy0 = std::clamp<int64_t>(bounded(d.sy), 0, d.height);
  // An absent width means the whole source width. The lower bound sx0 turns a negative width into
  // an empty range.
  const int64_t sx1 = std::clamp<int64_t>(sx0 + bounded(d.sw.value_or(static_cast<float>(d.width))), sx0, d.width);
  const int64_t sy1 = std::clamp<int64_t>(sy0 + bounded(d.sh.value_or(static_cast<float>(d.height))), sy0, d.height);
  const int64_t ox = bounded(d.dx), oy = bounded(d.dy);
  // Trims the source range to what lands on the canvas. With 20 source columns on a canvas 100
  // wide, dx -5 keeps columns 5 to 20 and dx 90 keeps 0 to 10. After the empty check, the target
  // indices cannot be negative.
  const int64_t x0 = std::max<int64_t>(sx0, -ox), x1 = std::min<int64_t>(sx1, int64_t{w_} - ox);
  const int64_t y0 = std::max<int64_t>(sy0, -oy), y1 = std::min<int64_t>(sy1, int64_t{h_} - oy);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* from = pixels.data() + (static_cast<size_t>(y) * d.width + static_cast<size_t>(x0)) * 4;
    for (uint32_t sub = 0; sub < 2; ++sub) {
      const uint32_t row = static_cast<uint32_t>(2 * (y + oy)) + sub;
      uint8_t* to = bitmap_.pixels.data() + (size_t{row} * bitmap_.width + static_cast<size_t>(2 * (x0 + ox))) * 4;
      for (int64_t x = x0; x < x1; ++x, to += 8) {
        const uint8_t* p = from + static_cast<size_t>(x - x0) * 4;
        std::copy(p, p + 4, to);
        std::copy(p, p + 4, to + 4);
      }
      // The bytes were written directly, not through the bitmap's drawing calls, so the columns
      // touched are reported to it here.
      bitmap_.mark_drawn(row, static_cast<uint32_t>(2 * (x0 + ox)), static_cast<uint32_t>(2 * (x1 + ox)));
    }
  }
}

void CanvasReplay::clear_rect(const std::array<float, 6>& a) {
  // Finds the bounding box of the mapped corners in bitmap pixels, hence the factor 2. Starting
  // from infinities lets the first corner set all four bounds.
  float x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (const PointF& p : rect_corners(a)) {
    x_lo = std::min(x_lo, p.x * 2), x_hi = std::max(x_hi, p.x * 2);
    y_lo = std::min(y_lo, p.y * 2), y_hi = std::max(y_hi, p.y * 2);
  }
  const uint32_t bw = bitmap_.width, bh = static_cast<uint32_t>(bitmap_.height);
  // Negative bounds are raised to 0 before the unsigned cast. A start beyond the bitmap needs no
  // clamp, since the range is then empty and nothing is written.
  const uint32_t c0 = base::saturating_cast<uint32_t>(std::max(x_lo, 0.0f));
  const uint32_t c1 = std::min(base::saturating_cast<uint32_t>(std::max(x_hi, 0.0f)), bw);
  const uint32_t r0 = base::saturating_cast<uint32_t>(std::max(y_lo, 0.0f));
  const uint32_t r1 = std::min(base::saturating_cast<uint32_t>(std::max(y_hi, 0.0f)), bh);
  if (c0 >= c1) return;
  for (uint32_t r = r0; r < r1; ++r) {
    uint8_t* row = bitmap_.pixels.data() + (size_t{r} * bw + c0) * 4;
    std::fill(row, row + size_t{c1 - c0} * 4, uint8_t{0});
  }
}

void CanvasReplay::draw_image(const CanvasImageDraw& d, uint32_t width, uint32_t height,
                              const std::vector<uint8_t>& pixels) {
  bitmap_.draw_image(state_.transform, state_.global_alpha, width, height, pixels, d.sx, d.sy, d.sw, d.sh, d.dx, d.dy,
                     d.dw, d.dh);
}

void CanvasReplay::apply_command(const CanvasCommand& c, const ImageSourceResolver& resolver) {
  // State and path commands end here; the switch below sees just those the track refuses.
  if (track_.apply(c)) return;
  const auto& a = c.args;
  using K = CanvasCommandKind;
  switch (c.kind) {
    case K::Fill: fill_current_path(); break;
    case K::Stroke: stroke_current_path(); break;
    case K::FillRect: {
      // The corners form a path of their own, so the current path is left as it was.
      const auto r = rect_corners(a);
      bitmap_.fill_path(FillPath{{r.begin(), r.end()}}, paint_color(state_.fill_color), false);
      break;
    }
    case K::StrokeRect: stroke_rect(a); break;
    case K::ClearRect: clear_rect(a); break;
    case K::FillText:
    case K::StrokeText: {
      // The anchor is mapped by the transform, but the size takes just its mean scale: font size
      // 10 under scale(2, 2) is queued as 20.
      const PointF p = t(a[0], a[1]);
      texts_.push_back({c.text, state_.text_align, p.x, p.y, mean_scale() * state_.font_size,
                        paint_color(state_.fill_color), state_.font_family});
      break;
    }
    case K::DrawImagePixels:
      // A replacing draw copies pixels without regard to transform or global alpha; the other kind
      // passes both on to the bitmap.
      if (c.image.pixels && c.image.replace) put_pixels(c.image, *c.image.pixels);
      else if (c.image.pixels) draw_image(c.image, c.image.width, c.image.height, *c.image.pixels);
      break;
    case K::DrawImageElement:
      // Without a resolver, or when it yields no pixels, the command draws nothing.
      if (resolver)
        if (auto img = resolver(c.image.element); img && img->pixels) draw_image(c.image, img->width, img->height, *img->pixels);
      break;
    default: break;
  }
}

std::vector<uint8_t> CanvasReplay::finish(TextPainter& painter) {
  // The bitmap is reduced first because the texts are placed in canvas pixels, on the output of
  // final size.
  std::vector<uint8_t> out = downsample_half(bitmap_, w_, h_);
  for (const CanvasTextItem& item : texts_)
    painter.fill_text(out, w_, h_, item.text, item.x, item.y, item.size, item.color, item.align, item.family,
                       TextBaseline::kAlphabetic);
  return out;
}

}  // namespace

CanvasState canvas_default_state() { return CanvasState{}; }

std::vector<uint8_t> render_canvas(const std::vector<CanvasCommand>& commands, uint32_t width, uint32_t height,
                                   TextPainter& painter, const ImageSourceResolver& resolver) {
  // The returned pixels cover the clamped size, not the requested one: 0 by 5000 gives 1 by 4096.
  CanvasReplay replay(std::clamp<uint32_t>(width, 1, kMaxCanvasSide), std::clamp<uint32_t>(height, 1, kMaxCanvasSide));
  for (const CanvasCommand& c : commands) replay.apply_command(c, resolver);
  return replay.finish(painter);
}

}  // namespace layout
