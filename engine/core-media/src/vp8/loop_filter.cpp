// The loop filter, RFC 6386 §15 with the level adjustments of §9.3 and §9.4.
// It runs over the whole frame once every macroblock is reconstructed.
#include <algorithm>
#include <cstdlib>

#include "vp8/frame_decoder.h"

namespace media::vp8 {
namespace {

int c8(int v) { return std::clamp(v, -128, 127); }
int u2s(std::uint8_t v) { return static_cast<int>(v) - 128; }
std::uint8_t s2u(int v) { return static_cast<std::uint8_t>(c8(v) + 128); }

struct EdgeParams {
  int edge_limit, interior_limit, hev_threshold;
};

// Pixels p3..q3 around an edge at `q0`, `step` apart.
struct Taps {
  std::uint8_t* q0;
  int step;
  std::uint8_t& at(int i) const { return q0[i * step]; }  // i = -4..3
};

bool edge_test(const Taps& t, int limit) {
  return std::abs(t.at(-1) - t.at(0)) * 2 + (std::abs(t.at(-2) - t.at(1)) >> 1) <= limit;
}

bool filter_allowed(const Taps& t, const EdgeParams& e) {
  const int I = e.interior_limit;
  return edge_test(t, e.edge_limit) && std::abs(t.at(-4) - t.at(-3)) <= I && std::abs(t.at(-3) - t.at(-2)) <= I &&
         std::abs(t.at(-2) - t.at(-1)) <= I && std::abs(t.at(3) - t.at(2)) <= I && std::abs(t.at(2) - t.at(1)) <= I &&
         std::abs(t.at(1) - t.at(0)) <= I;
}

bool high_edge_variance(const Taps& t, int threshold) {
  return std::abs(t.at(-2) - t.at(-1)) > threshold || std::abs(t.at(1) - t.at(0)) > threshold;
}

// Adjusts p0 and q0; returns the adjustment applied to q0.
int common_adjust(const Taps& t, bool use_outer_taps) {
  const int p1 = u2s(t.at(-2)), p0 = u2s(t.at(-1)), q0 = u2s(t.at(0)), q1 = u2s(t.at(1));
  const int a = c8((use_outer_taps ? c8(p1 - q1) : 0) + 3 * (q0 - p0));
  const int f1 = c8(a + 4) >> 3;
  const int f2 = c8(a + 3) >> 3;
  t.at(0) = s2u(q0 - f1);
  t.at(-1) = s2u(p0 + f2);
  return f1;
}

void simple_segment(const Taps& t, int edge_limit) {
  if (edge_test(t, edge_limit)) common_adjust(t, true);
}

void subblock_filter(const Taps& t, const EdgeParams& e) {
  if (!filter_allowed(t, e)) return;
  const bool hev = high_edge_variance(t, e.hev_threshold);
  const int a = (common_adjust(t, hev) + 1) >> 1;
  if (!hev) {
    t.at(1) = s2u(u2s(t.at(1)) - a);
    t.at(-2) = s2u(u2s(t.at(-2)) + a);
  }
}

void macroblock_filter(const Taps& t, const EdgeParams& e) {
  if (!filter_allowed(t, e)) return;
  if (high_edge_variance(t, e.hev_threshold)) {
    common_adjust(t, true);
    return;
  }
  const int p2 = u2s(t.at(-3)), p1 = u2s(t.at(-2)), p0 = u2s(t.at(-1));
  const int q0 = u2s(t.at(0)), q1 = u2s(t.at(1)), q2 = u2s(t.at(2));
  const int w = c8(c8(p1 - q1) + 3 * (q0 - p0));
  int a = c8((27 * w + 63) >> 7);
  t.at(0) = s2u(q0 - a);
  t.at(-1) = s2u(p0 + a);
  a = c8((18 * w + 63) >> 7);
  t.at(1) = s2u(q1 - a);
  t.at(-2) = s2u(p1 + a);
  a = c8((9 * w + 63) >> 7);
  t.at(2) = s2u(q2 - a);
  t.at(-3) = s2u(p2 + a);
}

enum class EdgeKind { Macroblock, Subblock, Simple };

// Filters `length` positions along an edge. `q0` is the first pixel after
// the edge; `across` steps across the edge and `along` along it.
void filter_edge(std::uint8_t* q0, int across, int along, int length, EdgeKind kind, const EdgeParams& e) {
  for (int i = 0; i < length; ++i) {
    const Taps t{q0 + i * along, across};
    switch (kind) {
      case EdgeKind::Macroblock: macroblock_filter(t, e); break;
      case EdgeKind::Subblock: subblock_filter(t, e); break;
      case EdgeKind::Simple: simple_segment(t, e.edge_limit); break;
    }
  }
}

}  // namespace

void FrameDecoder::loop_filter_frame() {
  if (frame.filter_level == 0) return;
  const int sharpness = frame.sharpness;
  const bool simple = frame.filter_type;
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  for (int mby = 0; mby < mb_rows; ++mby) {
    for (int mbx = 0; mbx < mb_cols; ++mbx) {
      const Macroblock& mb = macroblocks[static_cast<std::size_t>(mby) * mb_cols + mbx];
      int level = frame.filter_level;
      if (segmentation_enabled) {
        const Vp8Segment& s = state.segments[mb.segment];
        level = std::clamp(s.filter_level + (s.delta_mode ? level : 0), 0, 63);
      }
      if (lf_adjustments_enabled) {
        level += state.ref_lf_deltas[mb.ref_frame];
        if (mb.inter_mode == kIntraMode) {
          if (mb.luma_mode == kBPred) level += state.mode_lf_deltas[0];
        } else if (mb.inter_mode == kZero) {
          level += state.mode_lf_deltas[1];
        } else if (mb.inter_mode == kSplit) {
          level += state.mode_lf_deltas[3];
        } else {
          level += state.mode_lf_deltas[2];
        }
        level = std::clamp(level, 0, 63);
      }
      if (level == 0) continue;

      int interior = level;
      if (sharpness) {
        interior >>= sharpness > 4 ? 2 : 1;
        interior = std::min(interior, 9 - sharpness);
      }
      interior = std::max(interior, 1);
      int hev = 0;
      if (frame.keyframe) {
        hev = level >= 40 ? 2 : level >= 15 ? 1 : 0;
      } else {
        hev = level >= 40 ? 3 : level >= 20 ? 2 : level >= 15 ? 1 : 0;
      }
      const EdgeParams mbe{(level + 2) * 2 + interior, interior, hev};
      const EdgeParams sbe{level * 2 + interior, interior, hev};
      const bool inner = mb.luma_mode == kBPred || mb.inter_mode == kSplit || (!mb.skip && mb.has_coefficients);

      std::uint8_t* y = frame.y.data() + 16 * mby * ys + 16 * mbx;
      std::uint8_t* u = frame.u.data() + 8 * mby * uvs + 8 * mbx;
      std::uint8_t* v = frame.v.data() + 8 * mby * uvs + 8 * mbx;
      if (simple) {
        if (mbx > 0) filter_edge(y, 1, ys, 16, EdgeKind::Simple, mbe);
        if (inner)
          for (int x = 4; x < 16; x += 4) filter_edge(y + x, 1, ys, 16, EdgeKind::Simple, sbe);
        if (mby > 0) filter_edge(y, ys, 1, 16, EdgeKind::Simple, mbe);
        if (inner)
          for (int r = 4; r < 16; r += 4) filter_edge(y + r * ys, ys, 1, 16, EdgeKind::Simple, sbe);
        continue;
      }
      if (mbx > 0) {
        filter_edge(y, 1, ys, 16, EdgeKind::Macroblock, mbe);
        filter_edge(u, 1, uvs, 8, EdgeKind::Macroblock, mbe);
        filter_edge(v, 1, uvs, 8, EdgeKind::Macroblock, mbe);
      }
      if (inner) {
        for (int x = 4; x < 16; x += 4) filter_edge(y + x, 1, ys, 16, EdgeKind::Subblock, sbe);
        filter_edge(u + 4, 1, uvs, 8, EdgeKind::Subblock, sbe);
        filter_edge(v + 4, 1, uvs, 8, EdgeKind::Subblock, sbe);
      }
      if (mby > 0) {
        filter_edge(y, ys, 1, 16, EdgeKind::Macroblock, mbe);
        filter_edge(u, uvs, 1, 8, EdgeKind::Macroblock, mbe);
        filter_edge(v, uvs, 1, 8, EdgeKind::Macroblock, mbe);
      }
      if (inner) {
        for (int r = 4; r < 16; r += 4) filter_edge(y + r * ys, ys, 1, 16, EdgeKind::Subblock, sbe);
        filter_edge(u + 4 * uvs, uvs, 1, 8, EdgeKind::Subblock, sbe);
        filter_edge(v + 4 * uvs, uvs, 1, 8, EdgeKind::Subblock, sbe);
      }
    }
  }
}

}  // namespace media::vp8
