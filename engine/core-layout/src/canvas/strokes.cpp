// Strokes as filled quadrilaterals per segment with optional round ends, and
// dash patterns that run on across the segments of one polyline (SVG 2
// §13.5.4 "stroke-dasharray"; joins are not drawn).
#include <algorithm>
#include <cmath>

#include "layout/vector_bitmap.h"

namespace layout {

namespace {

constexpr float kStrokeTwoPi = 6.2831855f;
constexpr double kMinDash = 1e-6;

// A dash length as the cursor uses it: NaN counts as nothing, and every
// length is at least 1e-6 so the pattern always moves on.
double dash_length(float d) { return d > kMinDash ? static_cast<double>(d) : kMinDash; }

void stroke_plain(VectorBitmap& bitmap, const StrokePen& pen, PointF p0, double ux, double uy, double t0, double t1) {
  const PointF a{static_cast<float>(p0.x + ux * t0), static_cast<float>(p0.y + uy * t0)};
  const PointF b{static_cast<float>(p0.x + ux * t1), static_cast<float>(p0.y + uy * t1)};
  stroke_segment(bitmap, pen, a, b);
}

void advance_cursor(std::span<const float> dashes, DashCursor& cursor) {
  cursor.index = (cursor.index + 1) % dashes.size();
  cursor.remaining = dash_length(dashes[cursor.index]);
  cursor.on = !cursor.on;
}

}  // namespace

void stroke_segment(VectorBitmap& bitmap, const StrokePen& pen, PointF p0, PointF p1) {
  stroke_segment_with_caps(bitmap, pen, p0, p1, true);
}

void stroke_segment_with_caps(VectorBitmap& bitmap, const StrokePen& pen, PointF p0, PointF p1, bool start_cap) {
  const PointF a = bitmap.to_device(p0), b = bitmap.to_device(p1);
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::max(std::sqrt(dx * dx + dy * dy), 1e-6f);
  const float nx = -dy / len * pen.half_width, ny = dx / len * pen.half_width;
  const PointF quad[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  bitmap.fill_polygon(quad, pen.color);
  if (!pen.round_caps) return;
  for (const PointF centre : {a, b}) {
    if (!start_cap && centre == a) {
      start_cap = true;
      continue;
    }
    PointF dot[12];
    for (int k = 0; k < 12; ++k) {
      const float phi = kStrokeTwoPi * static_cast<float>(k) / 12.0f;
      dot[k] = {centre.x + pen.half_width * std::cos(phi), centre.y + pen.half_width * std::sin(phi)};
    }
    bitmap.fill_polygon(dot, pen.color);
  }
}

void stroke_dash_run(VectorBitmap& bitmap, const StrokePen& pen, std::span<const float> dashes, PointF p0, PointF p1,
                     DashCursor& cursor) {
  const double ex = static_cast<double>(p1.x) - p0.x, ey = static_cast<double>(p1.y) - p0.y;
  const double L = std::sqrt(ex * ex + ey * ey);
  if (L <= 1e-6 || !(L * L > 0)) return;
  if (dashes.empty() || !std::isfinite(L) || cursor.moves >= kMaxDashMoves) {
    stroke_segment(bitmap, pen, p0, p1);
    return;
  }
  const double ux = ex / L, uy = ey / L;
  double period = 0;
  for (float d : dashes) period += dash_length(d);
  if (period < 1e-4 * L) {
    // Dashes far finer than the segment: it strokes solid, and the pattern
    // moves on by the part of a period the segment leaves over.
    stroke_segment(bitmap, pen, p0, p1);
    double rest = std::fmod(L, period);
    while (rest > 0) {
      const double step = std::min(cursor.remaining, rest);
      rest -= step;
      cursor.remaining -= step;
      if (cursor.remaining <= kMinDash) advance_cursor(dashes, cursor);
    }
    return;
  }
  double t = 0;
  while (t < L) {
    if (cursor.moves >= kMaxDashMoves) {
      stroke_plain(bitmap, pen, p0, ux, uy, t, L);
      return;
    }
    const double step = std::min(cursor.remaining, L - t);
    if (step > 0 && cursor.on) stroke_plain(bitmap, pen, p0, ux, uy, t, t + step);
    t += step;
    cursor.remaining -= step;
    if (cursor.remaining <= kMinDash) {
      advance_cursor(dashes, cursor);
      ++cursor.moves;
    }
  }
}

void stroke_polyline(VectorBitmap& bitmap, std::span<const PointF> points, bool closed, const StrokeParams& params) {
  if (points.size() < 2) return;
  float half = params.width * bitmap.scale * 0.5f;
  if (!(half >= 0.35f)) half = std::isnan(half) ? half : 0.35f;
  const StrokePen pen{half, params.color, params.round_caps};
  const size_t n = points.size();
  const size_t segments = closed && n > 2 ? n : n - 1;
  if (params.dashes.empty()) {
    // An opaque pen repaints the round end of the segment before exactly:
    // each later segment leaves its start cap out.
    const bool opaque = rgba_alpha(pen.color) == 255;
    for (size_t i = 0; i < segments; ++i)
      stroke_segment_with_caps(bitmap, pen, points[i], points[i + 1 == n ? 0 : i + 1], i == 0 || !opaque);
    return;
  }
  DashCursor cursor;
  const float first = params.dashes[0];
  cursor.remaining = first > 0 ? static_cast<double>(first) : 0.0;
  for (size_t i = 0; i < segments; ++i) stroke_dash_run(bitmap, pen, params.dashes, points[i], points[(i + 1) % n], cursor);
}

}  // namespace layout
