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

constexpr float kCanvasTwoPi = 6.2831855f;
constexpr uint32_t kMaxCanvasSide = 4096;

PointF canvas_apply(const Matrix2D& m, float x, float y) { return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }

// The path outside the drawing state: finished subpaths with a closed flag
// each (the closing edge is stroked), and the current subpath.
struct CanvasPath {
  FillPath finished;
  std::vector<bool> closed;
  std::vector<PointF> current;

  void finish_current(bool close) {
    finished.push_back(std::move(current));
    closed.push_back(close);
    current.clear();
  }
  // moveTo and rect keep an unfinished subpath only when it has an edge.
  void end_open_subpath() {
    if (current.size() >= 2)
      finish_current(false);
    else
      current.clear();
  }
};

class CanvasReplay {
 public:
  CanvasReplay(uint32_t w, uint32_t h) : w_(w), h_(h), bitmap_(VectorBitmap::blank(2 * w, 2 * h, 2)) {}

  void apply_command(const CanvasCommand& c, const ImageSourceResolver& resolver);
  std::vector<uint8_t> finish(TextPainter& painter);

 private:
  PointF t(float x, float y) const { return canvas_apply(state_.transform, x, y); }
  PackedRgba paint_color(PackedRgba c) const {
    const float a = std::clamp(state_.global_alpha, 0.0f, 1.0f) * static_cast<float>(rgba_alpha(c));
    return with_alpha(c, base::saturating_cast<uint8_t>(std::round(a)));
  }
  float mean_scale() const {
    const Matrix2D& m = state_.transform;
    const float s = (std::sqrt(m.a * m.a + m.b * m.b) + std::sqrt(m.c * m.c + m.d * m.d)) * 0.5f;
    return std::max(s, 0.01f);
  }
  StrokePen stroke_pen() const {
    const float width = mean_scale() * state_.line_width;
    return {std::max(2 * width * 0.5f, 0.35f), paint_color(state_.stroke_color), false};
  }
  std::array<PointF, 4> rect_corners(const std::array<float, 6>& a) const {
    return {t(a[0], a[1]), t(a[0] + a[2], a[1]), t(a[0] + a[2], a[1] + a[3]), t(a[0], a[1] + a[3])};
  }
  void transform_by(const Matrix2D& n);
  void add_arc(const std::array<float, 6>& a, bool anticlockwise);
  void add_quadratic(const std::array<float, 6>& a);
  void add_cubic(const std::array<float, 6>& a);
  void fill_current_path();
  void stroke_current_path();
  void stroke_points(const std::vector<PointF>& pts, bool closed, const StrokePen& pen);
  void clear_rect(const std::array<float, 6>& a);
  void draw_image(const CanvasImageDraw& d, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);

  uint32_t w_, h_;
  VectorBitmap bitmap_;
  CanvasState state_ = canvas_default_state();
  std::vector<CanvasState> saved_;
  CanvasPath path_;
  std::vector<CanvasTextItem> texts_;
};

void CanvasReplay::transform_by(const Matrix2D& n) {
  Matrix2D& m = state_.transform;
  const Matrix2D o = m;
  m.a = o.a * n.a + o.c * n.b;
  m.b = o.b * n.a + o.d * n.b;
  m.c = o.a * n.c + o.c * n.d;
  m.d = o.b * n.c + o.d * n.d;
  m.e = o.a * n.e + o.c * n.f + o.e;
  m.f = o.b * n.e + o.d * n.f + o.f;
}

void CanvasReplay::add_arc(const std::array<float, 6>& a, bool anticlockwise) {
  const float x = a[0], y = a[1], r = a[2], start = a[3];
  float sweep = a[4] - start;
  if (anticlockwise) {
    if (sweep > 0) sweep -= kCanvasTwoPi;
  } else if (sweep < 0) {
    sweep += kCanvasTwoPi;
  }
  const int64_t n = std::clamp<int64_t>(base::saturating_cast<int64_t>(std::max(r * std::fabs(sweep), 6.0f)), 6, 240);
  for (int64_t i = 0; i <= n; ++i) {
    const float phi = start + sweep * static_cast<float>(i) / static_cast<float>(n);
    path_.current.push_back(t(x + r * std::cos(phi), y + r * std::sin(phi)));
  }
}

void CanvasReplay::add_quadratic(const std::array<float, 6>& a) {
  const PointF p1 = t(a[0], a[1]), p2 = t(a[2], a[3]);
  const PointF p0 = path_.current.empty() ? p1 : path_.current.back();
  for (int i = 1; i <= 16; ++i) {
    const float s = static_cast<float>(i) * 0.0625f, u = 1 - s;
    path_.current.push_back({u * u * p0.x + 2 * u * s * p1.x + s * s * p2.x, u * u * p0.y + 2 * u * s * p1.y + s * s * p2.y});
  }
}

void CanvasReplay::add_cubic(const std::array<float, 6>& a) {
  const PointF p1 = t(a[0], a[1]), p2 = t(a[2], a[3]), p3 = t(a[4], a[5]);
  const PointF p0 = path_.current.empty() ? p1 : path_.current.back();
  for (int i = 1; i <= 24; ++i) {
    const float s = static_cast<float>(i) / 24.0f, u = 1 - s;
    const float k0 = u * u * u, k1 = 3 * u * u * s, k2 = 3 * u * s * s, k3 = s * s * s;
    path_.current.push_back({k0 * p0.x + k1 * p1.x + k2 * p2.x + k3 * p3.x, k0 * p0.y + k1 * p1.y + k2 * p2.y + k3 * p3.y});
  }
}

void CanvasReplay::fill_current_path() {
  const bool with_current = path_.current.size() >= 2;
  if (with_current) path_.finished.push_back(path_.current);
  bitmap_.fill_path(path_.finished, paint_color(state_.fill_color), false);
  if (with_current) path_.finished.pop_back();
}

void CanvasReplay::stroke_points(const std::vector<PointF>& pts, bool closed, const StrokePen& pen) {
  if (pts.size() < 2) return;
  for (size_t i = 0; i + 1 < pts.size(); ++i) stroke_segment(bitmap_, pen, pts[i], pts[i + 1]);
  // A closed subpath of two points has its closing edge drawn already.
  if (closed && pts.size() > 2 && !(pts.back() == pts.front())) stroke_segment(bitmap_, pen, pts.back(), pts.front());
}

void CanvasReplay::stroke_current_path() {
  const StrokePen pen = stroke_pen();
  for (size_t i = 0; i < path_.finished.size(); ++i) stroke_points(path_.finished[i], path_.closed[i], pen);
  stroke_points(path_.current, false, pen);
}

void CanvasReplay::clear_rect(const std::array<float, 6>& a) {
  float x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (const PointF& p : rect_corners(a)) {
    x_lo = std::min(x_lo, p.x * 2), x_hi = std::max(x_hi, p.x * 2);
    y_lo = std::min(y_lo, p.y * 2), y_hi = std::max(y_hi, p.y * 2);
  }
  const uint32_t bw = bitmap_.width, bh = static_cast<uint32_t>(bitmap_.height);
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
  const auto& a = c.args;
  using K = CanvasCommandKind;
  switch (c.kind) {
    case K::SetFillStyle:
      if (auto col = parse_css_color(c.text)) state_.fill_color = *col;
      break;
    case K::SetStrokeStyle:
      if (auto col = parse_css_color(c.text)) state_.stroke_color = *col;
      break;
    case K::SetLineWidth: state_.line_width = a[0]; break;
    case K::SetGlobalAlpha: state_.global_alpha = a[0]; break;
    case K::SetFont:
      state_.font_family = c.text;
      state_.font_size = a[0];
      break;
    case K::SetTextAlign: state_.text_align = c.text; break;
    case K::Save: saved_.push_back(state_); break;
    case K::Restore:
      if (!saved_.empty()) {
        state_ = std::move(saved_.back());
        saved_.pop_back();
      }
      break;
    case K::Translate: transform_by({1, 0, 0, 1, a[0], a[1]}); break;
    case K::Scale: transform_by({a[0], 0, 0, a[1], 0, 0}); break;
    case K::Rotate: {
      const float s = std::sin(a[0]), k = std::cos(a[0]);
      transform_by({k, s, -s, k, 0, 0});
      break;
    }
    case K::Transform: transform_by({a[0], a[1], a[2], a[3], a[4], a[5]}); break;
    case K::SetTransform: state_.transform = {a[0], a[1], a[2], a[3], a[4], a[5]}; break;
    case K::BeginPath:
      path_.finished.clear();
      path_.closed.clear();
      path_.current.clear();
      break;
    case K::ClosePath:
      // HTML §4.12.5.1.7: the closed subpath is followed by a new one that
      // starts at its first point.
      if (!path_.current.empty()) {
        const PointF first = path_.current.front();
        path_.finish_current(true);
        path_.current.push_back(first);
      }
      break;
    case K::MoveTo:
      path_.end_open_subpath();
      path_.current.push_back(t(a[0], a[1]));
      break;
    case K::LineTo: path_.current.push_back(t(a[0], a[1])); break;
    case K::AddRect: {
      path_.end_open_subpath();
      const auto r = rect_corners(a);
      path_.finished.emplace_back(r.begin(), r.end());
      path_.closed.push_back(true);
      break;
    }
    case K::Arc: add_arc(a, c.anticlockwise); break;
    case K::QuadraticCurveTo: add_quadratic(a); break;
    case K::BezierCurveTo: add_cubic(a); break;
    case K::Fill: fill_current_path(); break;
    case K::Stroke: stroke_current_path(); break;
    case K::FillRect: {
      const auto r = rect_corners(a);
      bitmap_.fill_path(FillPath{{r.begin(), r.end()}}, paint_color(state_.fill_color), false);
      break;
    }
    case K::StrokeRect: {
      const auto r = rect_corners(a);
      const StrokePen pen = stroke_pen();
      for (size_t i = 0; i < 4; ++i) stroke_segment(bitmap_, pen, r[i], r[(i + 1) % 4]);
      break;
    }
    case K::ClearRect: clear_rect(a); break;
    case K::FillText:
    case K::StrokeText: {
      const PointF p = t(a[0], a[1]);
      texts_.push_back({c.text, state_.text_align, p.x, p.y, mean_scale() * state_.font_size,
                        paint_color(state_.fill_color), state_.font_family});
      break;
    }
    case K::DrawImagePixels:
      if (c.image.pixels) draw_image(c.image, c.image.width, c.image.height, *c.image.pixels);
      break;
    case K::DrawImageElement:
      if (resolver)
        if (auto img = resolver(c.image.element); img && img->pixels) draw_image(c.image, img->width, img->height, *img->pixels);
      break;
  }
}

std::vector<uint8_t> CanvasReplay::finish(TextPainter& painter) {
  std::vector<uint8_t> out = downsample_half(bitmap_, w_, h_);
  for (const CanvasTextItem& item : texts_)
    painter.fill_text(out, w_, h_, item.text, item.x, item.y, item.size, item.color, item.align, item.family);
  return out;
}

}  // namespace

CanvasState canvas_default_state() { return CanvasState{}; }

std::vector<uint8_t> render_canvas(const std::vector<CanvasCommand>& commands, uint32_t width, uint32_t height,
                                   TextPainter& painter, const ImageSourceResolver& resolver) {
  CanvasReplay replay(std::clamp<uint32_t>(width, 1, kMaxCanvasSide), std::clamp<uint32_t>(height, 1, kMaxCanvasSide));
  for (const CanvasCommand& c : commands) replay.apply_command(c, resolver);
  return replay.finish(painter);
}

}  // namespace layout
