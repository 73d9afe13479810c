// Per-pixel coverage of the raster kernels. The grouping of every float
// operation below is deliberate: the GPU passes evaluate the same expressions.
#include "paint/coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "paint/canvas.h"
#include "paint/radii_fit.h"
#include "raster/gradient_lookup.h"

namespace paint {

namespace {

// Clamps to whatever range is passed, not just 0 to 1. A NaN value passes through unchanged.
float clamp_unit(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Approximates the pixel distance to an ellipse as (l - 1) / g, where l is 1 on the curve and g is
// the gradient length there. For radii of 10, a point 10.25 right of the centre has l = 1.025 and
// g = 0.1, so its coverage is 0.5 - 0.25 = 0.25.
float corner_coverage(float px, float py, float cx, float cy, float rh, float rv) {
  if (rh <= 0 || rv <= 0) return 1;
  const float qx = (px - cx) / rh, qy = (py - cy) / rv;
  const float l = std::sqrt(qx * qx + qy * qy);
  // At the centre l nears 0 and the division by it below would fail; the point is well inside
  // anyway.
  if (l < 1e-6f) return 1;
  const float gx = (px - cx) / (rh * rh), gy = (py - cy) / (rv * rv);
  const float g = std::sqrt(gx * gx + gy * gy) / l;
  // With a vanishing gradient the quotient is unusable, so the edge becomes a hard step.
  if (g < 1e-9f) return l < 1 ? 1.0f : 0.0f;
  return clamp_unit(0.5f - (l - 1) / g, 0, 1);
}

// The parts of the rounded-box signed distance: d = e - r.
struct DistanceParts {
  float e, r;
};

// Both parts are returned so that each caller picks its own grouping: signed_distance forms e - r,
// the shadow knockout r - e.
DistanceParts distance_parts(const RoundedBox& b, float px, float py) {
  const float ox = px - (b.x + b.w * 0.5f), oy = py - (b.y + b.h * 0.5f);
  const bool left = ox < 0, bottom = oy >= 0;
  // Radii run clockwise from top left, with y pointing down. The quadrant around the box centre
  // picks the corner, and an elliptical corner is treated as a circle of its mean radius.
  const Point& c = b.radii.c[bottom ? (left ? 3 : 2) : (left ? 0 : 1)];
  const float r = (c.x + c.y) * 0.5f;
  const float qx = r + (std::fabs(ox) - b.w * 0.5f);
  const float qy = r + (std::fabs(oy) - b.h * 0.5f);
  const float mx = std::max(qx, 0.0f), my = std::max(qy, 0.0f);
  return {std::min(std::max(qx, qy), 0.0f) + std::sqrt(mx * mx + my * my), r};
}

// Reads only the first corner's x, so it holds only for radii already found uniform. The result is
// at most half the shorter side and never negative.
float uniform_radius(const Rect& rect, const Radii& radii) {
  return std::max(std::min(std::min(radii.c[0].x, rect.width * 0.5f), rect.height * 0.5f), 0.0f);
}

}  // namespace

// Does not set uniform or r; use general_coverage or signed_distance on the result, as these read
// only the fitted radii.
RoundedBox RoundedBox::make_general(float x, float y, float w, float h, const Radii& radii) {
  RoundedBox b;
  b.x = x, b.y = y, b.w = w, b.h = h;
  b.radii = fit_radii(w, h, radii);
  return b;
}

RoundedBox RoundedBox::make(const Rect& rect, const Radii& radii) {
  RoundedBox b = make_general(rect.x, rect.y, rect.width, rect.height, radii);
  // Uniformity is judged on the radii as passed in, not on the fitted ones.
  b.uniform = radii_uniform(radii);
  if (b.uniform) b.r = uniform_radius(rect, radii);
  return b;
}

// Only the corner regions are shaped. A point beyond a straight edge still returns 1, so callers
// must restrict the points to the box themselves.
float RoundedBox::general_coverage(float px, float py) const {
  const auto& c = radii.c;
  if (py < y + c[0].y && px < x + c[0].x) return corner_coverage(px, py, x + c[0].x, y + c[0].y, c[0].x, c[0].y);
  if (py < y + c[1].y && px > (x + w) - c[1].x)
    return corner_coverage(px, py, (x + w) - c[1].x, y + c[1].y, c[1].x, c[1].y);
  if (py > (y + h) - c[2].y && px > (x + w) - c[2].x)
    return corner_coverage(px, py, (x + w) - c[2].x, (y + h) - c[2].y, c[2].x, c[2].y);
  if (py > (y + h) - c[3].y && px < x + c[3].x)
    return corner_coverage(px, py, x + c[3].x, (y + h) - c[3].y, c[3].x, c[3].y);
  return 1;
}

float RoundedBox::coverage(float px, float py) const {
  if (!uniform) return general_coverage(px, py);
  // Between the corner squares along either axis the result is 1, again without a test against the
  // box edges.
  if ((x + r <= px && px <= (x + w) - r) || (y + r <= py && py <= (y + h) - r)) return 1;
  const float cx = px < x + r ? x + r : (x + w) - r;
  const float cy = py < y + r ? y + r : (y + h) - r;
  const float dx = px - cx, dy = py - cy;
  // A one-pixel ramp centred on the arc: with r = 4, a point 4.2 from the corner centre gets 0.3.
  return clamp_unit((r + 0.5f) - std::sqrt(dx * dx + dy * dy), 0, 1);
}

float RoundedBox::signed_distance(float px, float py) const {
  const DistanceParts p = distance_parts(*this, px, py);
  return p.e - p.r;
}

float rounded_rect_coverage(float px, float py, float x, float y, float w, float h, const Radii& radii) {
  return RoundedBox::make_general(x, y, w, h, radii).general_coverage(px, py);
}

// Counts how many of 16 samples on a 4 by 4 grid lie inside by the even-odd rule. Fewer than three
// points give 0. fill_polygon must produce the same counts, so the offsets and the crossing
// formula have to change together.
int polygon_samples(std::span<const Point> pts, int col, int row) {
  const size_t n = pts.size();
  if (n < 3) return 0;
  static constexpr float kColumnOffsets[4] = {0.125f, 0.375f, 0.625f, 0.875f};
  int inside = 0;
  for (int k = 0; k < 4; ++k) {
    const float sy = (static_cast<float>(k) + 0.5f) * 0.25f + static_cast<float>(row);
    for (float off : kColumnOffsets) {
      const float sx = static_cast<float>(col) + off;
      bool odd = false;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = pts[i];
        const Point& b = pts[j];
        // The first test admits only edges that straddle the sample row, which keeps b.y - a.y
        // from being 0. Its one-sided comparison counts a vertex lying exactly on the row
        // consistently for both of its edges.
        if ((a.y > sy) != (b.y > sy) && sx < (sy - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) odd = !odd;
      }
      inside += odd;
    }
  }
  return inside;
}

RingShape RingShape::make(const Rect& rect, const Radii& radii, float t) {
  RingShape s;
  s.outer = RoundedBox::make_general(rect.x, rect.y, rect.width, rect.height, radii);
  // Once t reaches half of either side the hole vanishes and the ring is solid: width 10 with t =
  // 5 gives iw = 0.
  const float iw = std::max(rect.width - 2 * t, 0.0f), ih = std::max(rect.height - 2 * t, 0.0f);
  Radii inner = radii;
  for (Point& p : inner.c) {
    // Inner corners shrink with the inset, so a radius of 10 with t = 3 becomes 7, and one smaller
    // than t turns square.
    p.x = std::max(p.x - t, 0.0f);
    p.y = std::max(p.y - t, 0.0f);
  }
  s.inner = RoundedBox::make_general(rect.x + t, rect.y + t, iw, ih, inner);
  s.has_inner = iw > 0 && ih > 0;
  return s;
}

float RingShape::coverage(float px, float py) const {
  const float g = outer.general_coverage(px, py);
  if (!(g > 0)) return 0;
  float m = 0;
  // The bounds test is needed because general_coverage returns 1 beyond the straight edges, which
  // would cut away the ring itself.
  if (has_inner && px >= inner.x && px <= inner.x + inner.w && py >= inner.y && py <= inner.y + inner.h)
    m = inner.general_coverage(px, py);
  return clamp_unit(g - m, 0, 1);
}

OuterShadowShape OuterShadowShape::make(const Rect& rect, const Radii& radii, float blur,
                                        const std::optional<Knockout>& k) {
  OuterShadowShape s;
  s.box = RoundedBox::make(rect, radii);
  // The floor keeps d / b finite for a zero blur and leaves a narrow soft edge.
  s.b = std::max(blur, 0.5f);
  if (k) {
    s.has_knockout = true;
    s.knockout = RoundedBox::make_general(k->rect.x, k->rect.y, k->rect.width, k->rect.height, k->radius);
  }
  return s;
}

float OuterShadowShape::coverage(float px, float py) const {
  float d;
  if (box.uniform) {
    const float r = box.r;
    // ex and ey measure how far the point lies beyond the box shrunk by r; negative values mean it
    // is within.
    const float ex = std::max((box.x + r) - px, (r - (box.x + box.w)) + px);
    const float ey = std::max((box.y + r) - py, (r - (box.y + box.h)) + py);
    const float dx = std::max(ex, 0.0f), dy = std::max(ey, 0.0f);
    // Inside the box less its radius both terms are 0, and sqrt − r alone
    // would leave every interior pixel at distance −r (half coverage for
    // square corners); there the distance is the nearer edge's, as the
    // general rounded-box distance gives.
    d = (ex <= 0 && ey <= 0) ? std::max(ex, ey) - r : std::sqrt(dx * dx + dy * dy) - r;
  } else {
    d = box.signed_distance(px, py);
  }
  const float s = clamp_unit(d / b, -1, 1);
  const float u = (s + 1) * 0.5f;
  // Smoothstep falling from 1 at d = -b to 0 at d = b. On the edge u = 0.5 gives 0.5; at d = b /
  // 2, u = 0.75 gives about 0.16. Since nothing remains past b, draw_box_shadow widens its span by
  // just that much.
  float a = 1 - (3 - (u + u)) * (u * u);
  if (has_knockout) {
    const DistanceParts k = distance_parts(knockout, px, py);
    // Fades the shadow out under the knockout over one pixel; on its edge half the shadow remains.
    const float inside = clamp_unit((k.r - k.e) + 0.5f, 0, 1);
    a = a * (1 - inside);
  }
  return a;
}

InsetShadowShape InsetShadowShape::make(const Rect& rect, const Radii& radii, float blur) {
  InsetShadowShape s;
  s.box = RoundedBox::make(rect, radii);
  s.b = std::max(blur, 0.5f);
  return s;
}

// Turns the depth below the edge into a smoothstep: 1 at the edge, 0.5 at depth b / 2 and 0 from
// depth b on. Points outside the box give 0.
float InsetShadowShape::coverage(float px, float py) const {
  const float x = box.x, y = box.y, w = box.w, h = box.h;
  float depth;
  if (box.uniform) {
    const float r = box.r;
    const float dx = std::max(std::max((x + r) - px, px - ((x + w) - r)), 0.0f);
    const float dy = std::max(std::max((y + r) - py, py - ((y + h) - r)), 0.0f);
    const float dist = std::sqrt(dx * dx + dy * dy) - r;
    if (dist > 0) return 0;
    // In this inner region dist is the constant -r, so the depth comes from the nearest edge
    // instead. At the centre of a 20 by 20 box with r = 5 that is 10, not 5.
    if (px >= x + r && px <= (x + w) - r && py >= y + r && py <= (y + h) - r)
      depth = std::min(std::min(px - x, (x + w) - px), std::min(py - y, (y + h) - py));
    else
      depth = -dist;
  } else {
    const float d = box.signed_distance(px, py);
    if (d > 0) return 0;
    depth = -d;
  }
  const float s = clamp_unit(1 - depth / b, 0, 1);
  return (3 - (s + s)) * (s * s);
}

// Projects the rect's four corners on the gradient direction, so t = 0 and t = 1 fall on the
// outermost corners. Angle 0 runs upwards and 90 to the right, where t is (px - rect.x) /
// rect.width.
LinearGradientLine LinearGradientLine::make(const Rect& rect, float angle_deg) {
  LinearGradientLine l;
  const float rad = angle_deg * 0.017453292f;
  l.s = std::sin(rad);
  l.c = std::cos(rad);
  const float xs[2] = {rect.x, rect.x + rect.width}, ys[2] = {rect.y, rect.y + rect.height};
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (float cy : ys) {
    for (float cx : xs) {
      const float p = l.s * cx - l.c * cy;
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
  }
  l.lo = lo;
  // Keeps t from dividing by 0 when the rect has no length along the line.
  l.range = std::max(hi - lo, 0.001f);
  return l;
}

float LinearGradientLine::t(float px, float py) const { return clamp_unit(((px * s) - (c * py) - lo) / range, 0, 1); }

// Center and extent are fractions of the rect; the minimum radii prevent division by 0 in t.
RadialGradientShape RadialGradientShape::make(const Rect& rect, Point center, Point extent) {
  RadialGradientShape g;
  g.cx = rect.x + center.x * rect.width;
  g.cy = center.y * rect.height + rect.y;
  g.rx = std::max(extent.x * rect.width, 0.001f);
  g.ry = std::max(extent.y * rect.height, 0.001f);
  return g;
}

float RadialGradientShape::t(float px, float py) const {
  const float qx = (px - cx) / rx, qy = (py - cy) / ry;
  return std::min(std::sqrt(qx * qx + qy * qy), 1.0f);
}

ConicGradientShape ConicGradientShape::make(const Rect& rect, Point center, float from_deg) {
  ConicGradientShape g;
  g.cx = rect.width * center.x + rect.x;
  g.cy = rect.height * center.y + rect.y;
  g.from_deg = from_deg;
  return g;
}

float ConicGradientShape::t(float px, float py) const {
  const float dx = px - cx, dy = py - cy;
  // With these arguments 0 degrees points up and angles grow clockwise on a y-down canvas.
  const float angle = std::atan2(dx, -dy) * 57.29578f - from_deg;
  // The inner fmod can be negative, hence the added turn: -90 becomes 270 and t = 0.75. The outer
  // one removes that turn again for angles that were not negative.
  float t = std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f) / 360.0f;
  if (t >= 1) t = t - 1;
  return t;
}

// Goes through the same lookup as the gradient fills, so both give the same colour for a given t.
uint32_t gradient_color_at(std::span<const GradientStop> stops, float t) { return raster::color_at(stops, t); }

}  // namespace paint
