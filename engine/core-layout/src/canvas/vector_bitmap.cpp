// Point-sampled scanline filling (one sample at each pixel centre, the
// even-odd and non-zero rules of SVG 2 §13.4.2 "fill-rule") and source-over
// compositing of straight-alpha pixels (Compositing and Blending 1 §9.1.4).
#include "layout/vector_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/numeric.h"

namespace layout {

namespace {

struct FillEdge {
  float ymin;
  float ymax;
  float x_at_ymin;
  float slope;
  int dir;
  uint32_t order;  // position in the edge table, which breaks ties between equal crossings
};

struct RowCrossing {
  float x;
  uint32_t order;
  int dir;
  uint32_t edge = 0;  // index into the sorted edge list
};

// x ascending, NaN after every number, ties in edge-table order: the result
// of a stable sort by x, in a form every sort may use.
bool crossing_before(const RowCrossing& a, const RowCrossing& b) {
  const bool an = std::isnan(a.x), bn = std::isnan(b.x);
  if (an != bn) return bn;
  if (!an && a.x != b.x) return a.x < b.x;
  return a.order < b.order;
}

// The same for crossings that are never NaN.
bool crossing_before_number(const RowCrossing& a, const RowCrossing& b) {
  return a.x < b.x || (a.x == b.x && a.order < b.order);
}

// Insertion sort, with a full sort for long lists (the few crossings of a
// stroke's quadrilateral or round cap).
void sort_crossings(std::vector<RowCrossing>& xs) {
  if (xs.size() > 20) {
    std::sort(xs.begin(), xs.end(), crossing_before);
    return;
  }
  for (size_t i = 1; i < xs.size(); ++i) {
    const RowCrossing c = xs[i];
    size_t j = i;
    while (j > 0 && crossing_before(c, xs[j - 1])) {
      xs[j] = xs[j - 1];
      --j;
    }
    xs[j] = c;
  }
}

// Insertion sort of crossings that are never NaN and mostly in order from
// the row before; a range far out of order goes to a full sort instead.
void sort_nearly_ordered(std::vector<RowCrossing>::iterator first, std::vector<RowCrossing>::iterator last) {
  size_t budget = 8 * static_cast<size_t>(last - first) + 64;
  for (auto i = first + (first != last); i < last; ++i) {
    if (!crossing_before_number(*i, *(i - 1))) continue;
    const RowCrossing c = *i;
    auto j = i;
    while (j > first && crossing_before_number(c, *(j - 1))) {
      *j = *(j - 1);
      --j;
      if (--budget == 0) {
        *j = c;
        std::sort(first, last, crossing_before_number);
        return;
      }
    }
    *j = c;
  }
}

// round(v) (half away from zero) of v clamped to [0, width]; NaN gives 0.
// A float plus one half is exact in double, so truncation rounds exactly.
int64_t span_column(float v, uint32_t width) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<float>(width)) return width;
  return base::saturating_cast<int64_t>(static_cast<double>(v) + 0.5);
}

// Columns [round(max(x0, 0)), round(min(x1, width))) of one span.
std::pair<int64_t, int64_t> span_columns(float x0, float x1, uint32_t width) {
  return {span_column(x0, width), span_column(x1, width)};
}

// Rows [max(floor(lo), 0), min(height, ceil(hi))).
std::pair<int64_t, int64_t> fill_row_range(float lo, float hi, int32_t height) {
  const int64_t r0 = std::max<int64_t>(base::saturating_cast<int64_t>(std::floor(lo)), 0);
  const int64_t r1 = std::min<int64_t>(height, base::saturating_cast<int64_t>(std::ceil(hi)));
  return {r0, r1};
}

// round half away from zero into 0..255 (NaN gives 0); exact through
// double, without a call into the maths library.
uint8_t blend_channel_byte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return base::saturating_cast<uint8_t>(static_cast<double>(v) + 0.5);
}

// Source-over of one straight-alpha pixel: `sa` the source alpha in 0..1
// (above 0), `src` its three channels.
inline void blend_over(uint8_t* p, const float src[3], float sa) {
  const float da = static_cast<float>(p[3]) / 255.0f;
  const float out_a = (1 - sa) * da + sa;
  if (out_a <= 0) return;
  const float keep = da * (1 - sa);
  for (int i = 0; i < 3; ++i) p[i] = blend_channel_byte((static_cast<float>(p[i]) * keep + src[i] * sa) / out_a);
  p[3] = blend_channel_byte(out_a * 255.0f);
}

// Orders the edges by the first row whose sample line lies at or below their
// top (rows before r0 count as r0), keeping edge-table order within a row: a
// counting sort, linear in the number of edges.
void bucket_edges_by_first_row(std::vector<FillEdge>& edges, int64_t r0, int64_t r1) {
  const size_t rows = static_cast<size_t>(r1 - r0) + 1;  // the last bucket: rows at or after r1
  std::vector<uint32_t> start(rows + 1, 0);
  auto bucket = [&](const FillEdge& e) {
    const double row = std::ceil(static_cast<double>(e.ymin) - 0.5);
    return static_cast<size_t>(std::clamp<double>(row - static_cast<double>(r0), 0, static_cast<double>(rows - 1)));
  };
  for (const FillEdge& e : edges) ++start[bucket(e) + 1];
  for (size_t i = 1; i <= rows; ++i) start[i] += start[i - 1];
  std::vector<FillEdge> sorted(edges.size());
  for (const FillEdge& e : edges) sorted[start[bucket(e)]++] = e;
  edges.swap(sorted);
}

}  // namespace

VectorBitmap VectorBitmap::blank(uint32_t width, uint32_t height, float scale) {
  VectorBitmap b;
  b.pixels.assign(size_t{width} * height * 4, 0);
  b.width = width;
  b.height = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
  b.scale = scale;
  return b;
}

void VectorBitmap::blend_pixel(uint32_t x, uint32_t y, PackedRgba color) {
  if (clip) {
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    const ClipRect& c = *clip;
    if (!(c[0] <= cx && cx <= c[2] && c[1] <= cy && cy <= c[3])) return;
  }
  const float sa = static_cast<float>(rgba_alpha(color)) / 255.0f;
  if (sa <= 0) return;
  const size_t at = (size_t{x} + size_t{y} * width) * 4;
  if (at + 4 > pixels.size()) return;
  mark_drawn(y, x, x + 1);
  const float src[3] = {static_cast<float>(color & 0xff), static_cast<float>((color >> 8) & 0xff),
                        static_cast<float>((color >> 16) & 0xff)};
  blend_over(pixels.data() + at, src, sa);
}

void VectorBitmap::blend_span(uint32_t row, uint32_t x0, uint32_t x1, PackedRgba color) {
  if (rgba_alpha(color) == 255 && !clip) {
    // An opaque source replaces the destination exactly.
    const size_t at = (size_t{x0} + size_t{row} * width) * 4;
    if (x1 <= x0 || at + size_t{x1 - x0} * 4 > pixels.size()) return;
    mark_drawn(row, x0, x1);
    const uint8_t bytes[4] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                              static_cast<uint8_t>(color >> 16), 255};
    // Short runs pixel by pixel; long ones from the first pixel by copies
    // that double the filled run.
    uint8_t* p = pixels.data() + at;
    const size_t total = size_t{x1 - x0} * 4;
    if (x1 - x0 <= 32) {
      for (size_t i = 0; i < total; i += 4) std::memcpy(p + i, bytes, 4);
      return;
    }
    std::memcpy(p, bytes, 4);
    for (size_t done = 4; done < total;) {
      const size_t n = std::min(done, total - done);
      std::memcpy(p + done, p, n);
      done += n;
    }
    return;
  }
  if (clip) {
    for (uint32_t x = x0; x < x1; ++x) blend_pixel(x, row, color);
    return;
  }
  const float sa = static_cast<float>(rgba_alpha(color)) / 255.0f;
  const size_t at = (size_t{x0} + size_t{row} * width) * 4;
  if (x1 <= x0 || sa <= 0 || at + size_t{x1 - x0} * 4 > pixels.size()) return;
  mark_drawn(row, x0, x1);
  const float src[3] = {static_cast<float>(color & 0xff), static_cast<float>((color >> 8) & 0xff),
                        static_cast<float>((color >> 16) & 0xff)};
  uint8_t* p = pixels.data() + at;
  // A span mostly crosses runs of equal pixels (a background, an earlier
  // fill): an equal destination gives the result just computed.
  uint32_t last_in = 0, last_out = 0;
  bool known = false;
  for (uint32_t x = x0; x < x1; ++x, p += 4) {
    uint32_t in;
    std::memcpy(&in, p, 4);
    if (known && in == last_in) {
      std::memcpy(p, &last_out, 4);
      continue;
    }
    blend_over(p, src, sa);
    last_in = in;
    std::memcpy(&last_out, p, 4);
    known = true;
  }
}

namespace {

class BlendSpans final : public FillSpanSink {
 public:
  BlendSpans(VectorBitmap& bitmap, PackedRgba color) : bitmap_(bitmap), color_(color) {}
  void span(uint32_t row, uint32_t x0, uint32_t x1) override { bitmap_.blend_span(row, x0, x1, color_); }

 private:
  VectorBitmap& bitmap_;
  PackedRgba color_;
};

}  // namespace

void VectorBitmap::fill_path(const FillPath& subpaths, PackedRgba color, bool even_odd) {
  if (rgba_alpha(color) == 0) return;
  BlendSpans sink(*this, color);
  fill_path_spans(subpaths, even_odd, sink);
}

void VectorBitmap::fill_path_spans(const FillPath& subpaths, bool even_odd, FillSpanSink& sink) const {
  std::vector<FillEdge> edges;
  uint32_t order = 0;
  float least = INFINITY, greatest = -INFINITY;
  for (const auto& sub : subpaths) {
    if (sub.size() < 2) continue;
    for (size_t i = 0; i < sub.size(); ++i) {
      const PointF a = to_device(sub[i]);
      const PointF b = to_device(sub[i + 1 == sub.size() ? 0 : i + 1]);
      if (std::fabs(a.y - b.y) < 1e-6f) continue;  // horizontal
      const bool down = b.y > a.y;
      const PointF top = down ? a : b, bottom = down ? b : a;
      const float slope = (bottom.x - top.x) / (bottom.y - top.y);
      // Crossings must order as numbers: an edge with an infinite or NaN
      // end is left out.
      if (!std::isfinite(top.y) || !std::isfinite(bottom.y) || !std::isfinite(top.x) || !std::isfinite(slope))
        continue;
      edges.push_back({top.y, bottom.y, top.x, slope, down ? 1 : -1, order++});
      least = std::min(least, top.y);
      greatest = std::max(greatest, bottom.y);
    }
  }
  if (edges.empty()) return;
  // Active edge list: edges enter in order of their top and leave below
  // their bottom. The crossings stay sorted from row to row, so a row sorts
  // a nearly ordered list and merges in the edges that start on it.
  const auto [r0, r1] = fill_row_range(least, greatest, height);
  if (r0 >= r1) return;
  bucket_edges_by_first_row(edges, r0, r1);
  std::vector<RowCrossing> xs, merged;
  size_t next = 0;
  for (int64_t j = r0; j < r1; ++j) {
    const float yc = static_cast<float>(j) + 0.5f;
    std::erase_if(xs, [&](const RowCrossing& c) { return !(yc < edges[c.edge].ymax); });
    const size_t kept = xs.size();
    while (next < edges.size() && edges[next].ymin <= yc) {
      if (yc < edges[next].ymax) xs.push_back({0, edges[next].order, edges[next].dir, static_cast<uint32_t>(next)});
      ++next;
    }
    if (xs.size() < 2) {
      if (xs.empty() && next < edges.size()) {
        // Jump over the empty rows before the next edge's top.
        const float top = std::floor(edges[next].ymin - 0.5f);
        if (top > static_cast<float>(j)) j = std::min<int64_t>(base::saturating_cast<int64_t>(top), r1) - 1;
      } else if (xs.empty()) {
        break;
      }
      continue;
    }
    for (RowCrossing& c : xs) {
      const FillEdge& ed = edges[c.edge];
      c.x = ed.x_at_ymin + (yc - ed.ymin) * ed.slope;
    }
    sort_nearly_ordered(xs.begin(), xs.begin() + static_cast<ptrdiff_t>(kept));
    if (kept < xs.size()) {
      std::sort(xs.begin() + static_cast<ptrdiff_t>(kept), xs.end(), crossing_before_number);
      merged.resize(xs.size());
      std::merge(xs.begin(), xs.begin() + static_cast<ptrdiff_t>(kept), xs.begin() + static_cast<ptrdiff_t>(kept),
                 xs.end(), merged.begin(), crossing_before_number);
      xs.swap(merged);
    }
    int winding = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      winding += xs[k].dir;
      const bool inside = even_odd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      const auto [c0, c1] = span_columns(xs[k].x, xs[k + 1].x, width);
      if (c0 < c1) sink.span(static_cast<uint32_t>(j), static_cast<uint32_t>(c0), static_cast<uint32_t>(c1));
    }
  }
}

void VectorBitmap::fill_polygon(std::span<const PointF> points, PackedRgba color) {
  if (points.empty() || rgba_alpha(color) == 0) return;
  float lo = INFINITY, hi = -INFINITY;
  for (const PointF& p : points) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  const auto [r0, r1] = fill_row_range(lo, hi, height);
  thread_local std::vector<RowCrossing> polygon_crossings;
  std::vector<RowCrossing>& xs = polygon_crossings;
  const size_t n = points.size();
  for (int64_t j = r0; j < r1; ++j) {
    const float yc = static_cast<float>(j) + 0.5f;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const PointF a = points[i], b = points[i + 1 == n ? 0 : i + 1];
      if ((a.y < yc && yc <= b.y) || (b.y < yc && yc <= a.y))
        xs.push_back({a.x + (b.x - a.x) * ((yc - a.y) / (b.y - a.y)), static_cast<uint32_t>(i), 0});
    }
    sort_crossings(xs);
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      const auto [c0, c1] = span_columns(xs[k].x, xs[k + 1].x, width);
      if (c0 < c1) blend_span(static_cast<uint32_t>(j), static_cast<uint32_t>(c0), static_cast<uint32_t>(c1), color);
    }
  }
}

void VectorBitmap::draw_image(const Matrix2D& t, float alpha, uint32_t image_width, uint32_t image_height,
                              std::span<const uint8_t> image_pixels, float sx, float sy, std::optional<float> sw_in,
                              std::optional<float> sh_in, float dx, float dy, std::optional<float> dw_in,
                              std::optional<float> dh_in) {
  if (image_width == 0 || image_height == 0) return;
  const float sw = sw_in.value_or(static_cast<float>(image_width));
  const float sh = sh_in.value_or(static_cast<float>(image_height));
  const float dw = dw_in.value_or(sw);
  const float dh = dh_in.value_or(sh);
  const float vx = t.a * dx + t.c * dy + t.e, vy = t.b * dx + t.d * dy + t.f;
  const float K = dw * t.a, N = dw * t.b, M = dh * t.c, L = dh * t.d;
  const float det = K * L - M * N;
  if (!(std::fabs(det) > 1e-9f)) return;
  const float cx[4] = {vx, vx + K, vx + K + M, vx + M};
  const float cy[4] = {vy, vy + N, vy + N + L, vy + L};
  float x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    x_lo = std::min(x_lo, cx[i] * scale);
    x_hi = std::max(x_hi, cx[i] * scale);
    y_lo = std::min(y_lo, cy[i] * scale);
    y_hi = std::max(y_hi, cy[i] * scale);
  }
  const uint32_t k0 = base::saturating_cast<uint32_t>(std::floor(x_lo));
  const uint32_t k1 = std::min(width, base::saturating_cast<uint32_t>(std::ceil(x_hi)));
  const uint32_t j0 = base::saturating_cast<uint32_t>(std::floor(y_lo));
  const uint32_t j1 = std::min(static_cast<uint32_t>(std::max(height, 0)), base::saturating_cast<uint32_t>(std::ceil(y_hi)));
  const float max_col = static_cast<float>(image_width - 1), max_row = static_cast<float>(image_height - 1);
  for (uint32_t ky = j0; ky < j1; ++ky) {
    for (uint32_t kx = k0; kx < k1; ++kx) {
      const float X = static_cast<float>(kx) / scale - vx;
      const float Y = static_cast<float>(ky) / scale - vy;
      const float u = (L * X - M * Y) / det;
      const float v = (K * Y - N * X) / det;
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
      const uint32_t col = base::saturating_cast<uint32_t>(std::min(std::max(u * sw + sx, 0.0f), max_col));
      const uint32_t row = base::saturating_cast<uint32_t>(std::min(std::max(v * sh + sy, 0.0f), max_row));
      const size_t at = (size_t{col} + size_t{row} * image_width) * 4;
      if (at + 4 > image_pixels.size()) continue;
      const uint8_t* texel = image_pixels.data() + at;
      const float a = static_cast<float>(texel[3]) / 255.0f * alpha;
      if (!(a > 0)) continue;
      const auto alpha_byte = base::saturating_cast<uint8_t>(a * 255.0f);
      blend_pixel(kx, ky, pack_rgba(texel[0], texel[1], texel[2], alpha_byte));
    }
  }
}

namespace {

// Output columns [x0, x1) of rows [y0, y1), each the truncated mean of a
// 2 × 2 block per channel, straight alpha as it is.
// With `clear`, the source blocks are zeroed once read, while they are
// still in the cache.
template <bool clear>
void downsample_block(std::conditional_t<clear, VectorBitmap&, const VectorBitmap&> bitmap, uint8_t* out,
                      uint32_t width, PixelBox box) {
  const size_t row_len = size_t{bitmap.width} * 4;
  for (uint32_t y = box.y0; y < box.y1; ++y) {
    auto* top = bitmap.pixels.data() + size_t{y} * 2 * row_len;
    auto* bottom = top + row_len;
    uint8_t* o = out + size_t{y} * width * 4;
    uint32_t x = box.x0;
#if defined(__SSE2__)
    // Four output pixels from eight source pixels of each row, summed in
    // 16-bit lanes (at most 1020) and packed back.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= box.x1; x += 4) {
      const uint8_t* t = top + size_t{x} * 8;
      const uint8_t* b = bottom + size_t{x} * 8;
      const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
      const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16));
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
      if constexpr (clear) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top + size_t{x} * 8), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(top + size_t{x} * 8 + 16), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + size_t{x} * 8), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + size_t{x} * 8 + 16), zero);
      }
      const __m128i s0 = _mm_add_epi16(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero));
      const __m128i s1 = _mm_add_epi16(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero));
      const __m128i s2 = _mm_add_epi16(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero));
      const __m128i s3 = _mm_add_epi16(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero));
      const __m128i q0 = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
      const __m128i q1 = _mm_add_epi16(_mm_unpacklo_epi64(s2, s3), _mm_unpackhi_epi64(s2, s3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + size_t{x} * 4),
                       _mm_packus_epi16(_mm_srli_epi16(q0, 2), _mm_srli_epi16(q1, 2)));
    }
#endif
    // Two channels per 16-bit lane: four bytes sum to at most 1020, so the
    // lanes never carry into each other and each shifts down exactly.
    for (; x < box.x1; ++x) {
      uint32_t p[4];
      std::memcpy(&p[0], top + size_t{x} * 8, 4);
      std::memcpy(&p[1], top + size_t{x} * 8 + 4, 4);
      std::memcpy(&p[2], bottom + size_t{x} * 8, 4);
      std::memcpy(&p[3], bottom + size_t{x} * 8 + 4, 4);
      if constexpr (clear) {
        std::memset(top + size_t{x} * 8, 0, 8);
        std::memset(bottom + size_t{x} * 8, 0, 8);
      }
      constexpr uint32_t kLanes = 0x00ff00ffu;
      const uint32_t even = (p[0] & kLanes) + (p[1] & kLanes) + (p[2] & kLanes) + (p[3] & kLanes);
      const uint32_t odd = ((p[0] >> 8) & kLanes) + ((p[1] >> 8) & kLanes) + ((p[2] >> 8) & kLanes) + ((p[3] >> 8) & kLanes);
      const uint32_t avg = ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
      std::memcpy(o + size_t{x} * 4, &avg, 4);
    }
  }
}

bool halves_into(const VectorBitmap& bitmap, uint32_t width, uint32_t height) {
  const size_t src_rows = static_cast<size_t>(std::max(bitmap.height, 0));
  return size_t{width} * 2 <= bitmap.width && size_t{height} * 2 <= src_rows &&
         bitmap.pixels.size() >= size_t{bitmap.width} * 4 * src_rows;
}

}  // namespace

std::vector<uint8_t> downsample_half(const VectorBitmap& bitmap, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{width} * height * 4, 0);
  if (!halves_into(bitmap, width, height)) return out;  // too small a source: transparent
  downsample_block<false>(bitmap, out.data(), width, {0, 0, width, height});
  return out;
}

std::vector<uint8_t> downsample_half_drawn_and_clear(VectorBitmap& bitmap, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{width} * height * 4, 0);
  const PixelBox d = bitmap.drawn;
  const PixelBox box{d.x0 / 2, d.y0 / 2, std::min(width, d.x1 / 2 + d.x1 % 2), std::min(height, d.y1 / 2 + d.y1 % 2)};
  if (halves_into(bitmap, width, height) && box.x0 < box.x1 && box.y0 < box.y1) {
    downsample_block<true>(bitmap, out.data(), width, box);
    // Drawn pixels beyond the halved area (a source wider than twice the output).
    if (d.x1 <= 2 * box.x1 && d.y1 <= 2 * box.y1) {
      bitmap.drawn = {};
      return out;
    }
  }
  bitmap.clear_drawn();
  return out;
}

void VectorBitmap::clear_drawn() {
  const uint32_t x1 = std::min(drawn.x1, width);
  const uint32_t y1 = std::min(drawn.y1, static_cast<uint32_t>(std::max(height, 0)));
  for (uint32_t y = drawn.y0; y < y1 && drawn.x0 < x1; ++y) {
    const size_t at = (size_t{y} * width + drawn.x0) * 4;
    if (at + size_t{x1 - drawn.x0} * 4 <= pixels.size()) std::memset(pixels.data() + at, 0, size_t{x1 - drawn.x0} * 4);
  }
  drawn = {};
}

}  // namespace layout
