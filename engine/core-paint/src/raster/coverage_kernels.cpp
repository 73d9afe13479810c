// The leaf drawing routines: each walks its shape's pixel span, takes the
// coverage of every pixel centre from coverage.cpp and stores through the
// canvas store.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "paint/coverage.h"
#include "paint/raster_kernels.h"
#include "raster/gradient_lookup.h"
#include "raster/pixel_store.h"

namespace paint {

namespace {

using raster::saturate_i32;

struct Span {
  int32_t col0, col1, row0, row1;
  bool empty() const { return col0 >= col1 || row0 >= row1; }
};

// Columns trunc(max(x0, 0)) up to trunc(ceil(min(x1, width))), rows likewise;
// without `ceil_far` the far edges truncate.
Span pixel_span(const Canvas& c, float x0, float y0, float x1, float y1, bool ceil_far = true) {
  auto far = [ceil_far](float v, uint32_t limit) {
    const float m = std::min(v, static_cast<float>(limit));
    return saturate_i32(ceil_far ? std::ceil(m) : m);
  };
  return {saturate_i32(std::max(x0, 0.0f)), far(x1, c.width), saturate_i32(std::max(y0, 0.0f)), far(y1, c.height)};
}

Span rect_span(const Canvas& c, const Rect& r, bool ceil_far = true) {
  return pixel_span(c, r.x, r.y, r.x + r.width, r.y + r.height, ceil_far);
}

// The coverage byte of step 2: trunc(min(max(coverage × 255, 0), 255)).
// trunc(min(max(v, 0), 255)), NaN giving 0.
uint8_t saturate_byte(float v) { return v > 0 ? static_cast<uint8_t>(std::min(v, 255.0f)) : 0; }

uint8_t coverage_byte(float coverage) { return saturate_byte(coverage * 255); }

// Visits every pixel centre of the span with its coverage; pixels whose
// coverage is not above 0 are skipped.
template <class Coverage, class Store>
void walk_span(const Span& s, Coverage coverage, Store store) {
  for (int32_t row = s.row0; row < s.row1; ++row) {
    const float py = static_cast<float>(row) + 0.5f;
    for (int32_t col = s.col0; col < s.col1; ++col) {
      const float px = static_cast<float>(col) + 0.5f;
      const float cov = coverage(px, py);
      if (cov > 0) store(col, row, px, py, cov);
    }
  }
}

template <class Coverage>
void fill_with_color(Canvas& canvas, const Span& s, Coverage coverage, Color color) {
  const uint32_t packed = pack_color(color);
  walk_span(s, coverage,
            [&](int32_t col, int32_t row, float, float, float cov) {
              raster::blend_into(canvas, col, row, packed, coverage_byte(cov));
            });
}

// All eight radius values <= 0 (a NaN is not).
bool no_radius(const Radii& r) {
  for (const Point& p : r.c)
    if (!(p.x <= 0) || !(p.y <= 0)) return false;
  return true;
}

// Crossings of one sample row with the polygon's edges, reused between calls.
thread_local std::vector<float> polygon_crossings;
thread_local std::vector<uint8_t> polygon_counts;

// Sample s of a row (s = 4 × col + j) lies at sx = col + (2j + 1) / 8, which
// is (2s + 1) / 8 exactly while col < 2^21. With the crossings sorted,
// samples with exactly k crossings at or left of them have m − k to their
// right, and are inside when that is odd: the samples from the first at or
// after x[k − 1] up to the first at or after x[k].
void add_inside_samples(const std::vector<float>& xs, int32_t col0, int32_t col1, uint8_t* counts) {
  const int64_t lo = int64_t{col0} * 4, hi = int64_t{col1} * 4;
  auto first_sample_at_or_after = [lo, hi](float x) {
    const double s = std::ceil((static_cast<double>(x) * 8 - 1) / 2);
    if (!(s > static_cast<double>(lo))) return lo;
    if (s >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(s);
  };
  const size_t m = xs.size();
  for (size_t k = (m & 1) ? 0 : 1; k <= m; k += 2) {
    const int64_t s0 = k == 0 ? lo : first_sample_at_or_after(xs[k - 1]);
    const int64_t s1 = k == m ? hi : first_sample_at_or_after(xs[k]);
    if (s0 >= s1) continue;
    const int64_t first_col = s0 >> 2, last_col = (s1 - 1) >> 2;
    if (first_col == last_col) {
      counts[first_col - col0] += static_cast<uint8_t>(s1 - s0);
      continue;
    }
    counts[first_col - col0] += static_cast<uint8_t>((first_col + 1) * 4 - s0);
    for (int64_t c = first_col + 1; c < last_col; ++c) counts[c - col0] += 4;
    counts[last_col - col0] += static_cast<uint8_t>(s1 - last_col * 4);
  }
}

// Inside samples for one sample row by walking the samples against the
// sorted crossings, for canvases too wide for exact sample positions above.
void add_inside_samples_walk(const std::vector<float>& xs, int32_t col0, int32_t col1, uint8_t* counts) {
  static constexpr float kColumnOffsets[4] = {0.125f, 0.375f, 0.625f, 0.875f};
  size_t at = 0;
  for (int32_t col = col0; col < col1; ++col) {
    for (float off : kColumnOffsets) {
      const float sx = static_cast<float>(col) + off;
      while (at < xs.size() && !(sx < xs[at])) ++at;
      counts[col - col0] += (xs.size() - at) & 1;
    }
  }
}

}  // namespace

// Equivalent to polygon_samples for every pixel: for a sample row the edges
// that count are fixed, so a sample is inside when an odd number of their
// crossings lie to its right. Sorting the crossings once per sample row
// replaces the per-sample walk over every edge.
void fill_polygon(Canvas& canvas, std::span<const Point> pts, Color color) {
  const size_t n = pts.size();
  if (n < 3) return;
  // NaN values are left out of the bounds: comparisons with NaN are false.
  const float inf = std::numeric_limits<float>::infinity();
  float min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
  for (const Point& p : pts) {
    if (p.x < min_x) min_x = p.x;
    if (p.x > max_x) max_x = p.x;
    if (p.y < min_y) min_y = p.y;
    if (p.y > max_y) max_y = p.y;
  }
  if (!(min_x <= max_x) || !(min_y <= max_y)) return;
  const int32_t col0 = saturate_i32(std::max(std::floor(min_x), 0.0f));
  const int32_t col1 = saturate_i32(std::min(std::ceil(max_x), static_cast<float>(canvas.width)));
  const int32_t row0 = saturate_i32(std::max(std::floor(min_y), 0.0f));
  const int32_t row1 = saturate_i32(std::min(std::ceil(max_y), static_cast<float>(canvas.height)));
  if (col0 >= col1 || row0 >= row1) return;
  const uint32_t packed = pack_color(color);
  std::vector<float>& xs = polygon_crossings;
  std::vector<uint8_t>& counts = polygon_counts;
  const size_t cols = static_cast<size_t>(col1 - col0);
  for (int32_t row = row0; row < row1; ++row) {
    counts.assign(cols, 0);
    for (int k = 0; k < 4; ++k) {
      const float sy = (static_cast<float>(k) + 0.5f) * 0.25f + static_cast<float>(row);
      xs.clear();
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = pts[i];
        const Point& b = pts[j];
        if ((a.y > sy) == (b.y > sy)) continue;
        const float cross = (sy - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
        if (!std::isnan(cross)) xs.push_back(cross);  // sx < NaN never holds
      }
      if (xs.empty()) continue;
      std::sort(xs.begin(), xs.end());
      if (col1 <= (1 << 21))
        add_inside_samples(xs, col0, col1, counts.data());
      else
        add_inside_samples_walk(xs, col0, col1, counts.data());
    }
    for (size_t c = 0; c < cols;) {
      if (counts[c] == 16) {
        // All 16 samples inside: byte 255, a run of full coverage.
        size_t end = c + 1;
        while (end < cols && counts[end] == 16) ++end;
        raster::fill_row_run(canvas, row, col0 + static_cast<int32_t>(c), col0 + static_cast<int32_t>(end), packed);
        c = end;
        continue;
      }
      if (counts[c] != 0)
        raster::blend_into(canvas, col0 + static_cast<int32_t>(c), row, packed,
                           static_cast<uint8_t>((counts[c] * 255) >> 4));
      ++c;
    }
  }
}

void fill_round_rect(Canvas& canvas, const Rect& rect, const Radii& radii, Color color) {
  const RoundedBox box = RoundedBox::make(rect, radii);
  if ((box.uniform && box.r <= 0.5f) || (!box.uniform && no_radius(radii))) {
    canvas.fill_rect(rect.x, rect.y, rect.width, rect.height, pack_color(color));
    return;
  }
  const Span s = rect_span(canvas, rect);
  if (s.empty()) return;
  if (!box.uniform) {
    fill_with_color(canvas, s, [&box](float px, float py) { return box.coverage(px, py); }, color);
    return;
  }
  // Rows whose centre lies between the corner squares have coverage 1 across the span.
  const uint32_t packed = pack_color(color);
  for (int32_t row = s.row0; row < s.row1; ++row) {
    const float py = static_cast<float>(row) + 0.5f;
    if (box.y + box.r <= py && py <= (box.y + box.h) - box.r) {
      raster::fill_row_run(canvas, row, s.col0, s.col1, packed);
      continue;
    }
    // Columns whose centre lies between the corner squares are full too: a
    // contiguous run, with the corner pixels on either side.
    auto between = [&box](int32_t col) {
      const float px = static_cast<float>(col) + 0.5f;
      return box.x + box.r <= px && px <= (box.x + box.w) - box.r;
    };
    int32_t a = s.col0, b = s.col1;
    while (a < b && !between(a)) ++a;
    while (b > a && !between(b - 1)) --b;
    auto corner = [&box](float px, float py) { return box.coverage(px, py); };
    fill_with_color(canvas, Span{s.col0, a, row, row + 1}, corner, color);
    raster::fill_row_run(canvas, row, a, b, packed);
    fill_with_color(canvas, Span{b, s.col1, row, row + 1}, corner, color);
  }
}

void fill_round_ring(Canvas& canvas, const Rect& rect, const Radii& radii, float inset, Color color) {
  const float t = std::max(inset, 0.0f);
  if (!(t > 0)) return;
  const Span s = rect_span(canvas, rect);
  if (s.empty()) return;
  const RingShape ring = RingShape::make(rect, radii, t);
  fill_with_color(canvas, s, [&ring](float px, float py) { return ring.coverage(px, py); }, color);
}

void draw_box_shadow(Canvas& canvas, const Rect& rect, const Radii& radii, float blur, Color color,
                     const std::optional<Knockout>& knockout) {
  const OuterShadowShape shape = OuterShadowShape::make(rect, radii, blur, knockout);
  const float b = shape.b;
  const Span s = pixel_span(canvas, rect.x - b, rect.y - b, (rect.x + rect.width) + b, (rect.y + rect.height) + b);
  if (s.empty()) return;
  fill_with_color(canvas, s, [&shape](float px, float py) { return shape.coverage(px, py); }, color);
}

void draw_inset_shadow(Canvas& canvas, const Rect& rect, const Radii& radii, float blur, Color color) {
  const Span s = rect_span(canvas, rect);
  if (s.empty()) return;
  const InsetShadowShape shape = InsetShadowShape::make(rect, radii, blur);
  fill_with_color(canvas, s, [&shape](float px, float py) { return shape.coverage(px, py); }, color);
}

namespace {

template <class Parameter>
void fill_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, std::span<const GradientStop> stops,
                   Parameter parameter) {
  if (stops.empty()) return;
  const Span s = rect_span(canvas, rect);
  if (s.empty()) return;
  const RoundedBox box = RoundedBox::make(rect, radii);
  auto store = [&](int32_t col, int32_t row, float px, float py, float cov) {
    raster::blend_into(canvas, col, row, raster::color_at(stops, parameter(px, py)), coverage_byte(cov));
  };
  for (int32_t row = s.row0; row < s.row1; ++row) {
    const float py = static_cast<float>(row) + 0.5f;
    const Span line{s.col0, s.col1, row, row + 1};
    if (box.uniform && box.y + box.r <= py && py <= (box.y + box.h) - box.r) {
      // Between the corner squares the coverage is 1 across the row.
      walk_span(line, [](float, float) { return 1.0f; }, store);
    } else {
      walk_span(line, [&box](float px, float py) { return box.coverage(px, py); }, store);
    }
  }
}

}  // namespace

void fill_linear_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, float angle,
                          std::span<const GradientStop> stops) {
  const LinearGradientLine line = LinearGradientLine::make(rect, angle);
  fill_gradient(canvas, rect, radii, stops, [&line](float px, float py) { return line.t(px, py); });
}

void fill_radial_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, std::span<const GradientStop> stops,
                          Point center, Point extent) {
  const RadialGradientShape g = RadialGradientShape::make(rect, center, extent);
  fill_gradient(canvas, rect, radii, stops, [&g](float px, float py) { return g.t(px, py); });
}

void fill_conic_gradient(Canvas& canvas, const Rect& rect, const Radii& radii, float from_deg,
                         std::span<const GradientStop> stops, Point center) {
  const ConicGradientShape g = ConicGradientShape::make(rect, center, from_deg);
  fill_gradient(canvas, rect, radii, stops, [&g](float px, float py) { return g.t(px, py); });
}

namespace {

// The texel index along one axis: min(trunc(t / tile × size), size − 1),
// negative and NaN quotients giving 0.
uint32_t texel_index(float t, float tile, uint32_t size) {
  const float q = t / tile * static_cast<float>(size);
  if (!(q > 0)) return 0;
  const float m = std::min(q, static_cast<float>(size - 1));
  return static_cast<uint32_t>(m);
}

// Position within one tile: fmod, plus |tile| when negative.
float wrap_into_tile(float w, float tile) {
  float t = std::fmod(w, tile);
  if (t < 0) t = t + std::fabs(tile);
  return t;
}

}  // namespace

void fill_bg_image(Canvas& canvas, const BgImage& item) {
  const Rect& rect = item.rect;
  // Written as !(v >= 1) so that NaN sizes draw nothing too.
  if (item.width == 0 || item.height == 0 || !(item.tile_w >= 1) || !(item.tile_h >= 1) || !(rect.width >= 1) ||
      !(rect.height >= 1))
    return;
  const Span s = rect_span(canvas, rect, false);
  if (s.empty()) return;
  const RoundedBox box = RoundedBox::make(rect, item.radius);
  const auto bytes = item.rgba.bytes();
  // A column's texel column is the same on every row: found once per column,
  // kSkip where a non-repeating image leaves the column out.
  constexpr uint32_t kSkip = UINT32_MAX;
  std::vector<uint32_t> texel_columns(static_cast<size_t>(s.col1 - s.col0));
  for (int32_t col = s.col0; col < s.col1; ++col) {
    const float px = static_cast<float>(col) + 0.5f;
    const float wx = px - (item.pos_x + rect.x);
    float tx = wx;
    uint32_t& sx = texel_columns[static_cast<size_t>(col - s.col0)];
    if (item.rep_x) {
      tx = wrap_into_tile(wx, item.tile_w);
    } else if (wx < 0 || wx >= item.tile_w) {
      sx = kSkip;
      continue;
    }
    sx = texel_index(tx, item.tile_w, item.width);
  }
  for (int32_t row = s.row0; row < s.row1; ++row) {
    const float py = static_cast<float>(row) + 0.5f;
    const float wy = py - (item.pos_y + rect.y);
    float ty = wy;
    if (item.rep_y) {
      ty = wrap_into_tile(wy, item.tile_h);
    } else if (wy < 0 || wy >= item.tile_h) {
      continue;
    }
    const uint64_t sy = texel_index(ty, item.tile_h, item.height);
    // Between a uniform box's corner squares every pixel is covered.
    const bool covered_row = box.uniform && box.y + box.r <= py && py <= (box.y + box.h) - box.r;
    for (int32_t col = s.col0; col < s.col1; ++col) {
      const uint32_t sx = texel_columns[static_cast<size_t>(col - s.col0)];
      if (sx == kSkip) continue;
      const float cov = covered_row ? 1.0f : box.coverage(static_cast<float>(col) + 0.5f, py);
      const uint64_t at = (sx + uint64_t{item.width} * sy) * 4;
      if (at + 3 >= bytes.size()) continue;
      const uint8_t* texel = bytes.data() + at;
      const uint32_t rgb = uint32_t{texel[0]} | uint32_t{texel[1]} << 8 | uint32_t{texel[2]} << 16 | 0xFF000000u;
      raster::blend_into(canvas, col, row, rgb, saturate_byte(cov * static_cast<float>(texel[3])));
    }
  }
}

}  // namespace paint
