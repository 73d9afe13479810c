// Rasterisation and the per-fragment operations. Triangles are clipped at
// the near plane (w > 1e-5) in clip space, mapped to GL window coordinates
// (y up), and walked row by row with edge values stepped per pixel. Pixel
// centres on an edge belong to one triangle by the top-left rule (as GL ES
// 2.0 §3.5.1 leaves to the implementation and Direct3D fixes), so shared
// edges are drawn once. The depth test runs before shading; a discarded
// fragment writes neither colour nor depth.
#include <algorithm>
#include <cmath>

#include "gl/gl_pipeline.h"
#include "gl/glsl_span.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

constexpr float kNearW = 1e-5f;

uint8_t color_byte(float c) {
  if (c != c) return 0;
  if (c > 1.0f) return 255;
  const float v = std::max(c, 0.0f) * 255.0f + 0.5f;
  return static_cast<uint8_t>(std::min(v, 255.0f));
}

bool depth_passes(uint32_t func, float d, float stored) {
  switch (func) {
    case kGlNever: return false;
    case kGlEqual: return d == stored;
    case kGlLequal: return d <= stored;
    case kGlGreater: return d > stored;
    case kGlNotequal: return !(d == stored);
    case kGlGequal: return d >= stored;
    case kGlAlways: return true;
    default: return d < stored;  // LESS, and any value outside the eight
  }
}

int32_t saturate_bound(double v) {
  if (v != v) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Writes one fragment's colour: the fixed alpha blend when blending is on
// and the source is not opaque, else the bytes as they are.
void write_color(uint8_t* dst, const uint8_t src[4], bool blend) {
  const unsigned a = src[3];
  if (!blend || a == 255) {
    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = src[3];
    return;
  }
  for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>((src[k] * a + dst[k] * (255 - a)) / 255);
  dst[3] = static_cast<uint8_t>(a + (255 - a) * dst[3] / 255);
}

// Writes a shaded fragment's colour, and its depth when the test is on.
void write_fragment(RenderTarget& target, const DrawContext& dc, uint64_t index, float d, const GlslValue& color) {
  const std::array<float, 4> c = glsl_value_to_vec4(color);
  const uint8_t src[4] = {color_byte(c[0]), color_byte(c[1]), color_byte(c[2]), color_byte(c[3])};
  write_color(target.color + 4 * index, src, dc.blend);
  if (dc.depth_test && dc.depth_mask) target.depth[index] = d;
}

// One edge: E(p) = dx (py - y0) - dy (px - x0), positive inside a
// counter-clockwise triangle. A centre exactly on the edge is inside only
// for left edges (going down) and top edges (horizontal, going left).
struct Edge {
  double dx, dy, x0, y0;
  bool inclusive;
  double at(double px, double py) const { return dx * (py - y0) - dy * (px - x0); }
};

Edge make_edge(double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  return {dx, dy, ax, ay, dy < 0 || (dy == 0 && dx < 0)};
}

bool inside(const Edge& e, double v) { return v > 0 || (v == 0 && e.inclusive); }

// Window positions snap to 1/256 of a pixel, as hardware rasterisers do:
// then every edge value of a centre is an exact multiple of 2^-16 (for
// coordinates within 2^17 pixels), so stepping along a row adds exactly and
// the two triangles of a shared edge see exactly opposite values there.
double snap(double v) { return std::fabs(v) < 131072.0 ? std::nearbyint(v * 256.0) / 256.0 : v; }

// Shades one fragment whose inputs and gl_FragCoord are in the draw's
// record, and writes what it gives.
base::Result<void> shade_fragment(RenderTarget& target, DrawContext& dc, uint64_t index, float d) {
  GlslInvocation& inv = *dc.invocation;
  auto r = run_within_draw(*dc.fragment, inv, dc.steps_left);
  if (!r) return base::fail(r.error());
  if (*r == GlslRunEnd::Discarded) return {};
  if (!inv.frag_color) return base::fail("fragment shader did not write gl_FragColor");
  write_fragment(target, dc, index, d, *inv.frag_color);
  return {};
}

// The fragments of one triangle waiting for a span run: a triangle covers
// each pixel once, so a fragment's depth test and blend see no other
// fragment of its span.
struct PendingFragments {
  uint64_t index[GlslSpan::kWidth];
  float depth[GlslSpan::kWidth];
  size_t n = 0;
};

// Runs the waiting fragments as one span, or one by one (with the same
// inputs) when the span refuses them, and writes what they give.
base::Result<void> shade_pending(RenderTarget& target, DrawContext& dc, PendingFragments& p) {
  const size_t n = p.n;
  p.n = 0;
  GlslSpan& span = *dc.span;
  GlslInvocation& inv = *dc.invocation;
  if (span.run(n, inv, dc.steps_left)) {
    for (size_t k = 0; k < n; ++k) write_fragment(target, dc, p.index[k], p.depth[k], span.frag_color(k));
    return {};
  }
  for (size_t k = 0; k < n; ++k) {
    for (const FragmentInput& in : dc.inputs)
      inv.inputs[static_cast<size_t>(in.fragment_slot)] = span.input(k, in.fragment_slot);
    *inv.frag_coord = span.frag_coord(k);
    if (auto r = shade_fragment(target, dc, p.index[k], p.depth[k]); !r) return r;
  }
  return {};
}

struct WindowVertex {
  double x, y, z, iw;
  const float* lanes;
};

base::Result<void> raster_one(RenderTarget& target, DrawContext& dc, const ClipVertex& c0, const ClipVertex& c1,
                              const ClipVertex& c2) {
  const double vx = dc.viewport[0], vy = dc.viewport[1], vw = dc.viewport[2], vh = dc.viewport[3];
  auto to_window = [&](const ClipVertex& c) {
    const double iw = c.position[3] == 0 ? 1.0 : 1.0 / c.position[3];
    return WindowVertex{snap(vx + vw * (c.position[0] * iw * 0.5 + 0.5)),
                        snap(vy + vh * (c.position[1] * iw * 0.5 + 0.5)), c.position[2] * iw * 0.5 + 0.5, iw,
                        c.lanes};
  };
  WindowVertex v[3] = {to_window(c0), to_window(c1), to_window(c2)};
  double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
  if (!(std::fabs(area) >= 1e-7)) return {};
  // Both windings are drawn: a clockwise triangle is walked as its mirror.
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  // Coverage stops at the viewport, as clipping to the view volume does,
  // and at the target.
  const double W = static_cast<double>(target.width), H = static_cast<double>(target.height);
  const double lo_x = std::max(0.0, std::min(vx, vx + vw)), hi_x = std::min(W, std::max(vx, vx + vw));
  const double lo_y = std::max(0.0, std::min(vy, vy + vh)), hi_y = std::min(H, std::max(vy, vy + vh));
  const int32_t x_min = saturate_bound(std::max(std::floor(std::min({v[0].x, v[1].x, v[2].x})), lo_x));
  const int32_t x_max = saturate_bound(std::min(std::ceil(std::max({v[0].x, v[1].x, v[2].x})), hi_x));
  const int32_t y_min = saturate_bound(std::max(std::floor(std::min({v[0].y, v[1].y, v[2].y})), lo_y));
  const int32_t y_max = saturate_bound(std::min(std::ceil(std::max({v[0].y, v[1].y, v[2].y})), hi_y));
  if (x_min >= x_max || y_min >= y_max) return {};

  // e[i] is the edge opposite vertex i, so e[i] / area is its weight.
  const Edge e[3] = {make_edge(v[1].x, v[1].y, v[2].x, v[2].y), make_edge(v[2].x, v[2].y, v[0].x, v[0].y),
                     make_edge(v[0].x, v[0].y, v[1].x, v[1].y)};
  const double inv_area = 1.0 / area;
  GlslInvocation& inv = *dc.invocation;
  if (!inv.frag_coord) inv.frag_coord = GlslValue::vec({0, 0, 0, 1}, 4);
  for (const FragmentInput& in : dc.inputs) {
    GlslValue& val = inv.inputs[static_cast<size_t>(in.fragment_slot)];
    val = GlslValue::vec({0, 0, 0, 0}, in.count);
    inv.input_present[static_cast<size_t>(in.fragment_slot)] = 1;
  }
  const uint64_t stride = target.width;
  PendingFragments pending;
  for (int32_t y = y_min; y < y_max; ++y) {
    const double py = y + 0.5;
    const double px0 = x_min + 0.5;
    double w0 = e[0].at(px0, py), w1 = e[1].at(px0, py), w2 = e[2].at(px0, py);
    const uint64_t row = target.top_row_first ? target.height - 1 - static_cast<uint64_t>(y) : static_cast<uint64_t>(y);
    for (int32_t x = x_min; x < x_max; ++x, w0 -= e[0].dy, w1 -= e[1].dy, w2 -= e[2].dy) {
      if (!inside(e[0], w0) || !inside(e[1], w1) || !inside(e[2], w2)) continue;
      const double b0 = w0 * inv_area, b1 = w1 * inv_area, b2 = w2 * inv_area;
      const float d = static_cast<float>(std::clamp(b0 * v[0].z + b1 * v[1].z + b2 * v[2].z, 0.0, 1.0));
      const uint64_t index = row * stride + static_cast<uint64_t>(x);
      if (dc.depth_test && !depth_passes(dc.depth_func, d, target.depth[index])) continue;
      double q0 = b0 * v[0].iw, q1 = b1 * v[1].iw, q2 = b2 * v[2].iw;
      const double s = q0 + q1 + q2;
      if (std::fabs(s) > 1e-9) q0 /= s, q1 /= s, q2 /= s;
      else q0 = b0, q1 = b1, q2 = b2;
      // The fragment's inputs go to the record, or to its place in the
      // span when the program runs in spans.
      const size_t k = pending.n;
      for (const FragmentInput& in : dc.inputs) {
        GlslValue& val = dc.span ? dc.span->input(k, in.fragment_slot)
                                 : inv.inputs[static_cast<size_t>(in.fragment_slot)];
        const size_t at = 4 * static_cast<size_t>(in.vertex_slot);
        std::array<float, 4> lanes;
        for (size_t j = 0; j < 4; ++j)
          lanes[j] = static_cast<float>(q0 * v[0].lanes[at + j] + q1 * v[1].lanes[at + j] + q2 * v[2].lanes[at + j]);
        glsl_store_vec(val, lanes, in.count);
      }
      GlslValue& coord = dc.span ? dc.span->frag_coord(k) : *inv.frag_coord;
      if (dc.span) coord = *inv.frag_coord;
      coord.f[0] = static_cast<float>(x + 0.5), coord.f[1] = static_cast<float>(py), coord.f[2] = d;
      if (!dc.span) {
        if (auto r = shade_fragment(target, dc, index, d); !r) return r;
        continue;
      }
      pending.index[k] = index;
      pending.depth[k] = d;
      if (++pending.n == GlslSpan::kWidth)
        if (auto r = shade_pending(target, dc, pending); !r) return r;
    }
  }
  if (pending.n > 0) return shade_pending(target, dc, pending);
  return {};
}

}  // namespace

base::Result<void> rasterize_triangles(RenderTarget& target, DrawContext& dc, const ClipVertex& v0,
                                       const ClipVertex& v1, const ClipVertex& v2) {
  const ClipVertex* in[3] = {&v0, &v1, &v2};
  int behind = 0;
  for (const ClipVertex* c : in) behind += !(c->position[3] > kNearW);
  if (behind == 0) return raster_one(target, dc, v0, v1, v2);
  if (behind == 3) return {};
  // Sutherland-Hodgman against w = kNearW: each vertex in front is kept, and
  // each edge that crosses the plane gives the vertex where it crosses, its
  // varyings interpolated linearly in clip space.
  const size_t lanes = 4 * dc.varyings;
  const size_t per = 4 + lanes;
  dc.clip_scratch.assign(4 * per, 0.0f);
  size_t n = 0;
  auto emit = [&](const ClipVertex& a, const ClipVertex* b, float t) {
    float* out = dc.clip_scratch.data() + n * per;
    for (size_t k = 0; k < 4; ++k) out[k] = b ? a.position[k] + t * (b->position[k] - a.position[k]) : a.position[k];
    for (size_t k = 0; k < lanes; ++k) out[4 + k] = b ? a.lanes[k] + t * (b->lanes[k] - a.lanes[k]) : a.lanes[k];
    if (b) out[3] = kNearW;
    ++n;
  };
  for (int i = 0; i < 3; ++i) {
    const ClipVertex& a = *in[i];
    const ClipVertex& b = *in[(i + 1) % 3];
    const bool a_in = a.position[3] > kNearW, b_in = b.position[3] > kNearW;
    if (a_in) emit(a, nullptr, 0);
    if (a_in != b_in) emit(a, &b, (kNearW - a.position[3]) / (b.position[3] - a.position[3]));
  }
  auto vertex = [&](size_t i) {
    const float* at = dc.clip_scratch.data() + i * per;
    return ClipVertex{{at[0], at[1], at[2], at[3]}, at + 4};
  };
  for (size_t k = 2; k < n; ++k)
    if (auto r = raster_one(target, dc, vertex(0), vertex(k - 1), vertex(k)); !r) return r;
  return {};
}

}  // namespace js
