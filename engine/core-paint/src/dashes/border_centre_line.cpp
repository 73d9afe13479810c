// The centre line of a border band with rounded corners, measured by arc
// length. The corner radii follow the overlap rule of CSS Backgrounds 3
// §5.5 twice: for the outer edge, then for the centre line itself.
#include <algorithm>
#include <cmath>

#include "paint/dash_border.h"
#include "paint/radii_fit.h"

namespace paint {

namespace {

constexpr int kArcSegments = 48;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kPathTolerance = 1e-6f;
// Room for the 9 side vertices and 4 * 48 arc points, 201 in all, so adding them does not
// reallocate.
constexpr std::size_t kPathCapacity = 204;

class CentreLine {
 public:
  explicit CentreLine(std::vector<BorderPathVertex>& path) : path_(path) {}

  // Appends a vertex whose s is the running length of the chords so far. s never decreases, which
  // the binary search in sample_border_path depends on.
  void add(float x, float y, float nx, float ny, bool straight) {
    float s = 0;
    if (!path_.empty()) {
      const BorderPathVertex& last = path_.back();
      const float dx = x - last.x, dy = y - last.y;
      s = last.s + std::sqrt(dx * dx + dy * dy);
    }
    path_.push_back({x, y, nx, ny, s, straight});
  }

  // A quarter ellipse about (cx, cy) from angle `start` on, without its
  // first point (the side vertex before it stands there).
  void arc(float cx, float cy, Point r, float start) {
    if (!(r.x > kPathTolerance) && !(r.y > kPathTolerance)) return;
    // An ellipse's normal is (cos / rx, sin / ry), normalised: radii 20 and 10 at 45 degrees give
    // about (0.447, 0.894). A zero radius would divide by zero, so the circle's normal stands in.
    const bool elliptic = r.x > 0 && r.y > 0;
    for (int k = 1; k <= kArcSegments; ++k) {
      const float theta = static_cast<float>(k) / static_cast<float>(kArcSegments) * kHalfPi + start;
      const float c = std::cos(theta), s = std::sin(theta);
      float nx = elliptic ? c / r.x : c;
      float ny = elliptic ? s / r.y : s;
      const float length = std::max(std::sqrt(nx * nx + ny * ny), kPathTolerance);
      nx /= length;
      ny /= length;
      add(cx + r.x * c, cy + r.y * s, nx, ny, false);
    }
  }

 private:
  std::vector<BorderPathVertex>& path_;
};

bool finite_all(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

std::vector<BorderPathVertex> border_centre_line(Rect rect, float width, const Radii& radii) {
  std::vector<BorderPathVertex> path;
  if (!finite_all({rect.x, rect.y, rect.width, rect.height, width})) return path;
  const float w = rect.width - width, h = rect.height - width;
  // Written as !(x > 0) so that NaN is rejected too. A band as thick as the box leaves no centre
  // line, and the path stays empty.
  if (!(width > 0) || !(w > 0) || !(h > 0)) return path;

  const float m = width * 0.5f;
  Radii outer = radii;
  for (Point& p : outer.c) {
    // fmax also turns a NaN radius into 0.
    p.x = std::fmax(p.x, 0.0f);
    p.y = std::fmax(p.y, 0.0f);
  }
  Radii centre = fit_radii(rect.width, rect.height, outer);
  for (Point& p : centre.c) {
    p.x = std::fmax(p.x - m, 0.0f);
    p.y = std::fmax(p.y - m, 0.0f);
  }
  // The second fit matters when one corner was cut to 0. On a box 100 wide with a width of 10,
  // radii 100 and 0 become 95 and 0, longer than the 90 of the centre line.
  centre = fit_radii(w, h, centre);
  const Point tl = centre.c[0], tr = centre.c[1], br = centre.c[2], bl = centre.c[3];

  path.reserve(kPathCapacity);
  CentreLine line(path);
  const float cx = rect.x + m, cy = rect.y + m;
  line.add(cx + tl.x, cy, 0, -1, true);
  line.add(cx + w - tr.x, cy, 0, -1, true);
  line.arc(cx + w - tr.x, cy + tr.y, tr, -kHalfPi);
  // Repeats the arc's end point, at almost no extra length, to begin a new side with its exact
  // normal and the straight flag. At a square corner the arc adds nothing and the normal changes
  // at once.
  line.add(cx + w, cy + tr.y, 1, 0, true);
  line.add(cx + w, cy + h - br.y, 1, 0, true);
  line.arc(cx + w - br.x, cy + h - br.y, br, 0.0f);
  line.add(cx + w - br.x, cy + h, 0, 1, true);
  line.add(cx + bl.x, cy + h, 0, 1, true);
  line.arc(cx + bl.x, cy + h - bl.y, bl, kHalfPi);
  line.add(cx, cy + h - bl.y, -1, 0, true);
  line.add(cx, cy + tl.y, -1, 0, true);
  line.arc(cx + tl.x, cy + tl.y, tl, kPi);
  // Closes the loop on the first point, so the last s is the whole perimeter.
  line.add(cx + tl.x, cy, 0, -1, true);
  if (!(path.back().s > 0) || !std::isfinite(path.back().s)) path.clear();
  return path;
}

// Needs a path that is not empty and has a positive length, as border_centre_line returns when it
// does not return an empty one. s wraps round: on a length of 100, -30 becomes 70 and 230 becomes
// 30.
BorderPathSample sample_border_path(std::span<const BorderPathVertex> path, float s) {
  const float total = path.back().s;
  float at = std::fmod(s, total);
  if (at < 0) at += total;
  // A NaN would compare with nothing in the search below.
  if (!std::isfinite(at)) at = 0;
  // Finds the last vertex with s at or below `at`. Where several vertices share one s, the latest
  // wins, so a square corner takes the normal of the side that begins there.
  const auto after = std::upper_bound(path.begin(), path.end(), at,
                                      [](float value, const BorderPathVertex& v) { return value < v.s; });
  const std::size_t i = after == path.begin() ? 0 : static_cast<std::size_t>(after - path.begin()) - 1;
  const BorderPathVertex& a = path[i];
  // Reached when `at` equals the total, as when a tiny negative remainder is rounded up to it;
  // there is no next vertex to blend with.
  if (i + 1 == path.size()) return {{a.x, a.y}, {a.nx, a.ny}, a.straight};
  const BorderPathVertex& b = path[i + 1];
  const float span = b.s - a.s;
  const float t = span > kPathTolerance ? (at - a.s) / span : 0.0f;
  float nx = a.nx + (b.nx - a.nx) * t, ny = a.ny + (b.ny - a.ny) * t;
  const float length = std::max(std::sqrt(nx * nx + ny * ny), kPathTolerance);
  nx /= length;
  ny /= length;
  // A side's end vertex is straight but the next one may be on an arc, so between them the sample
  // counts as curved, except right on the side's vertex.
  return {{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, {nx, ny}, a.straight && (b.straight || t < kPathTolerance)};
}

}  // namespace paint
