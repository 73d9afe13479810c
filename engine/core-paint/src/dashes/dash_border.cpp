// Dashed and dotted borders (CSS Backgrounds 3 §4.2): the pattern is spread
// evenly over the whole centre line, phased so that the first dash or dot
// starts at the top end of the top-left corner, and may run round corners.
#include "paint/dash_border.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

// The number of dashes or dots for `quotient` = length ÷ period, at least 1
// and capped before it becomes an integer (a hair-thin border would
// otherwise ask for more items than any page needs).
int dash_count(float quotient) {
  const double n = std::isfinite(quotient) ? std::max(1.0, std::round(static_cast<double>(quotient)))
                                           : static_cast<double>(kMaxBorderDashes);
  return static_cast<int>(std::min(n, static_cast<double>(kMaxBorderDashes)));
}

// Segments per curved dash: about one per 1.5 px, 2 to 64.
int curved_dash_segments(float dash) {
  const float k = std::ceil(dash / 1.5f);
  int segments = !(k > 0) ? 0 : k >= 64 ? 64 : static_cast<int>(k);
  if (segments < 3) segments = 2;
  return segments;
}

struct DashFrame {
  std::span<const BorderPathVertex> path;
  float total = 0;
  float width = 0;
  Color color;
};

void push_dots(const DashFrame& f, DisplayList& out) {
  const float m = f.width * 0.5f;
  const int n = dash_count(f.total / (f.width + f.width));
  const float step = f.total / static_cast<float>(n);
  Radii round;
  round.c.fill({m, m});
  out.reserve(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const BorderPathSample at = sample_border_path(f.path, step * static_cast<float>(j));
    out.push_back(RoundRect{{at.position.x - m, at.position.y - m, f.width, f.width}, f.color, round});
  }
}

// A dash that bends with the path: k + 1 samples on each edge of the band.
Polygon curved_dash(const DashFrame& f, float s0, float dash, int k) {
  const float m = f.width * 0.5f;
  std::vector<Point> outer, inner;
  outer.reserve(static_cast<std::size_t>(2 * k + 2));
  inner.reserve(static_cast<std::size_t>(k + 1));
  for (int i = 0; i <= k; ++i) {
    float s = std::fmod(static_cast<float>(i) / static_cast<float>(k) * dash + s0, f.total);
    if (s < 0) s += f.total;
    const BorderPathSample at = sample_border_path(f.path, s);
    outer.push_back({at.position.x + at.normal.x * m, at.position.y + at.normal.y * m});
    inner.push_back({at.position.x - at.normal.x * m, at.position.y - at.normal.y * m});
  }
  outer.insert(outer.end(), inner.rbegin(), inner.rend());
  return Polygon{std::move(outer), f.color};
}

void push_dashes(const DashFrame& f, DisplayList& out) {
  const float m = f.width * 0.5f;
  const bool thin = f.width < 3;
  const float period_factor = thin ? 5.0f : 3.0f;
  const float dash_fraction = thin ? 0.6f : 0.6666667f;
  const int n = dash_count(f.total / (period_factor * f.width));
  const float period = f.total / static_cast<float>(n);
  const float dash = dash_fraction * period;
  const int k = curved_dash_segments(dash);
  out.reserve(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const float s0 = period * static_cast<float>(j);
    const BorderPathSample a = sample_border_path(f.path, s0);
    const BorderPathSample b = sample_border_path(f.path, s0 + dash);
    if (a.straight && b.straight && (a.position.x == b.position.x || a.position.y == b.position.y)) {
      const float x0 = std::min(a.position.x, b.position.x), y0 = std::min(a.position.y, b.position.y);
      const float dx = std::fabs(b.position.x - a.position.x), dy = std::fabs(b.position.y - a.position.y);
      if (dx >= dy) {
        out.push_back(SolidRect{{x0, y0 - m, dx, f.width}, f.color});
      } else {
        out.push_back(SolidRect{{x0 - m, y0, f.width, dy}, f.color});
      }
    } else {
      out.push_back(curved_dash(f, s0, dash, k));
    }
  }
}

}  // namespace

DisplayList dash_border(Rect rect, float width, const Radii& radii, Color color, bool dotted) {
  DisplayList out;
  const std::vector<BorderPathVertex> path = border_centre_line(rect, width, radii);
  if (path.empty()) return out;
  const DashFrame frame{path, path.back().s, width, color};
  if (dotted) {
    push_dots(frame, out);
  } else {
    push_dashes(frame, out);
  }
  return out;
}

}  // namespace paint
