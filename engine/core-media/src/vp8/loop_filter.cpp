// The loop filter, RFC 6386 §15 with the level adjustments of §9.3 and §9.4.
// It runs one macroblock row behind the reconstruction (see Vp8FrameDecoder::decode).
#include <algorithm>
#include <cstdlib>

#include "vp8/frame_decoder.h"
#include "vp8/loop_filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media::vp8 {
namespace {

int c8(int v) { return std::clamp(v, -128, 127); }
// Moves pixels to -128..127, so that differences and adjustments can be clamped as signed bytes;
// s2u clamps and moves them back.
int u2s(std::uint8_t v) { return static_cast<int>(v) - 128; }
std::uint8_t s2u(int v) { return static_cast<std::uint8_t>(c8(v) + 128); }

// Pixels p3..q3 around an edge at `q0`, `step` apart.
struct Taps {
  std::uint8_t* q0;
  // 1 when the edge is vertical and its neighbours lie along a row, the stride when it is
  // horizontal.
  int step;
  std::uint8_t& at(int i) const { return q0[i * step]; }  // i = -4..3
};

bool edge_test(const Taps& t, int limit) {
  // Twice the step across the edge plus half the wider one: p1 = 98, p0 = 100, q0 = 110 and q1 =
  // 113 give 20 + 7 = 27, filtered if the limit is at least 27.
  return std::abs(t.at(-1) - t.at(0)) * 2 + (std::abs(t.at(-2) - t.at(1)) >> 1) <= limit;
}

bool filter_allowed(const Taps& t, const EdgeParams& e) {
  // All six differences between neighbours on the same side must stay within this limit too, so
  // that strong detail next to the edge is left alone.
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
  // The outer difference is clamped before the sum and the sum again after it; both clamps affect
  // the result.
  const int a = c8((use_outer_taps ? c8(p1 - q1) : 0) + 3 * (q0 - p0));
  // The two roundings differ so that both sides do not move by the rounding step at once: a = 4
  // lowers q0 by 1 and leaves p0 alone. The clamp comes before the shift, so a = 127 gives 15, not
  // 16.
  const int f1 = c8(a + 4) >> 3;
  const int f2 = c8(a + 3) >> 3;
  t.at(0) = s2u(q0 - f1);
  t.at(-1) = s2u(p0 + f2);
  return f1;
}

void simple_segment(const Taps& t, int edge_limit) {
  // Has no interior or variance test, and always uses the outer taps.
  if (edge_test(t, edge_limit)) common_adjust(t, true);
}

void subblock_filter(const Taps& t, const EdgeParams& e) {
  if (!filter_allowed(t, e)) return;
  // Must be taken before common_adjust, which changes the p0 and q0 it compares.
  const bool hev = high_edge_variance(t, e.hev_threshold);
  // Half of q0's adjustment, rounded up, is passed on to p1 and q1 where variance is low: an
  // adjustment of 3 moves them by 2. With high variance they only serve as outer taps and stay as
  // they are.
  const int a = (common_adjust(t, hev) + 1) >> 1;
  if (!hev) {
    t.at(1) = s2u(u2s(t.at(1)) - a);
    t.at(-2) = s2u(u2s(t.at(-2)) + a);
  }
}

void macroblock_filter(const Taps& t, const EdgeParams& e) {
  if (!filter_allowed(t, e)) return;
  // High variance suggests real detail, so only the two pixels at the edge change.
  if (high_edge_variance(t, e.hev_threshold)) {
    common_adjust(t, true);
    return;
  }
  // All six pixels are read before any is written, since `w` and each new value depend on the old
  // ones.
  const int p2 = u2s(t.at(-3)), p1 = u2s(t.at(-2)), p0 = u2s(t.at(-1));
  const int q0 = u2s(t.at(0)), q1 = u2s(t.at(1)), q2 = u2s(t.at(2));
  const int w = c8(c8(p1 - q1) + 3 * (q0 - p0));
  // The adjustment fades with distance from the edge, at about 27, 18 and 9 parts in 128 of w. For
  // w = 20 the three steps are 4, 3 and 1.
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

#if defined(__SSE2__)
// Sixteen positions at once: rows p3..q3 across the edge, one lane per
// position. Saturating byte arithmetic gives the clamps of the scalar form.
struct Lanes {
  __m128i p3, p2, p1, p0, q0, q1, q2, q3;
};

// One of the two saturating differences is zero, so the OR is the absolute difference of unsigned
// bytes.
__m128i absdiff(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
// All-ones where x <= limit (unsigned).
__m128i at_most(__m128i x, __m128i limit) { return _mm_cmpeq_epi8(_mm_subs_epu8(x, limit), _mm_setzero_si128()); }
// Arithmetic right shift of signed bytes.
template <int kShift>
__m128i sra8(__m128i x) {
  // SSE2 has no shift for bytes. Doubling each byte into a 16-bit lane puts it in the upper half,
  // and shifting by 8 more drops the copy and extends the sign. The results fit a byte, so the
  // pack does not saturate.
  const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(x, x), 8 + kShift);
  const __m128i hi = _mm_srai_epi16(_mm_unpackhi_epi8(x, x), 8 + kShift);
  return _mm_packs_epi16(lo, hi);
}

__m128i edge_mask(const Lanes& l, int edge_limit) {
  const __m128i d0 = absdiff(l.p0, l.q0);
  // The 16-bit shift lets the lowest bit of each upper byte fall into the byte below it; the mask
  // clears that stray bit.
  const __m128i d1 = _mm_and_si128(_mm_srli_epi16(absdiff(l.p1, l.q1), 1), _mm_set1_epi8(0x7f));
  // A sum that saturates at 255 still fails the test as it should: the largest limit
  // loop_filter_macroblock sets is 65 * 2 + 63 = 193.
  return at_most(_mm_adds_epu8(_mm_adds_epu8(d0, d0), d1), _mm_set1_epi8(static_cast<char>(edge_limit)));
}

__m128i interior_mask(const Lanes& l, int interior_limit) {
  // All neighbour differences are within the limit exactly when their maximum is, so one
  // comparison does for six.
  __m128i m = _mm_max_epu8(absdiff(l.p3, l.p2), absdiff(l.p2, l.p1));
  m = _mm_max_epu8(m, _mm_max_epu8(absdiff(l.p1, l.p0), absdiff(l.q1, l.q0)));
  m = _mm_max_epu8(m, _mm_max_epu8(absdiff(l.q2, l.q1), absdiff(l.q3, l.q2)));
  return at_most(m, _mm_set1_epi8(static_cast<char>(interior_limit)));
}

__m128i hev_mask(const Lanes& l, int threshold) {
  const __m128i m = _mm_max_epu8(absdiff(l.p1, l.p0), absdiff(l.q1, l.q0));
  // Inverts the comparison, because the scalar test is strictly greater than the threshold.
  return _mm_xor_si128(at_most(m, _mm_set1_epi8(static_cast<char>(threshold))), _mm_set1_epi8(-1));
}

// (p1 - q1 where `outer`) + 3 * (q0 - p0), clamped, on signed bytes.
__m128i base_adjust(__m128i ps1, __m128i ps0, __m128i qs0, __m128i qs1, __m128i outer) {
  // The outer term goes in first, then w three times. Those three steps have one sign, so a sum
  // that reaches a bound stays there, and the result equals one clamp of the full sum. Outer -100
  // and w = 60 give -40, 20 and 80.
  const __m128i w = _mm_subs_epi8(qs0, ps0);
  __m128i f = _mm_and_si128(_mm_subs_epi8(ps1, qs1), outer);
  f = _mm_adds_epi8(f, w);
  f = _mm_adds_epi8(f, w);
  return _mm_adds_epi8(f, w);
}

// Moves q0 down by (f + 4) >> 3 and p0 up by (f + 3) >> 3; returns the first.
__m128i apply_common(__m128i f, __m128i& ps0, __m128i& qs0) {
  // Lanes with f = 0 do not change, as both 4 >> 3 and 3 >> 3 are zero. Callers rely on this and
  // switch a lane off by masking f.
  const __m128i f1 = sra8<3>(_mm_adds_epi8(f, _mm_set1_epi8(4)));
  const __m128i f2 = sra8<3>(_mm_adds_epi8(f, _mm_set1_epi8(3)));
  qs0 = _mm_subs_epi8(qs0, f1);
  ps0 = _mm_adds_epi8(ps0, f2);
  return f1;
}

// (k * w + 63) >> 7 for k = 27, 18 and 9 and signed bytes w, clamped: the
// sums 9w + 63, 18w + 63 and 27w + 63 from one product.
struct WideTaps {
  __m128i k27, k18, k9;
};
WideTaps wide_taps(__m128i w) {
  const __m128i nine = _mm_set1_epi16(9), r = _mm_set1_epi16(63);
  // Sign-extends to 16 bits, since the products reach 27 * -128 and do not fit a byte.
  const __m128i w9_lo = _mm_mullo_epi16(_mm_srai_epi16(_mm_unpacklo_epi8(w, w), 8), nine);
  const __m128i w9_hi = _mm_mullo_epi16(_mm_srai_epi16(_mm_unpackhi_epi8(w, w), 8), nine);
  const __m128i a9_lo = _mm_add_epi16(w9_lo, r), a9_hi = _mm_add_epi16(w9_hi, r);
  const __m128i a18_lo = _mm_add_epi16(a9_lo, w9_lo), a18_hi = _mm_add_epi16(a9_hi, w9_hi);
  const __m128i a27_lo = _mm_add_epi16(a18_lo, w9_lo), a27_hi = _mm_add_epi16(a18_hi, w9_hi);
  // A lane with w = 0 yields 63 >> 7 = 0 in all three, so masked lanes stay as they are.
  return {_mm_packs_epi16(_mm_srai_epi16(a27_lo, 7), _mm_srai_epi16(a27_hi, 7)),
          _mm_packs_epi16(_mm_srai_epi16(a18_lo, 7), _mm_srai_epi16(a18_hi, 7)),
          _mm_packs_epi16(_mm_srai_epi16(a9_lo, 7), _mm_srai_epi16(a9_hi, 7))};
}

template <EdgeKind kind>
[[gnu::always_inline]] inline void filter_lanes(Lanes& l, const EdgeParams& e) {
  // Flipping the top bit turns pixels into the signed values of u2s, and flipping it again at the
  // end turns them back.
  const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
  __m128i ps2 = _mm_xor_si128(l.p2, sign), ps1 = _mm_xor_si128(l.p1, sign), ps0 = _mm_xor_si128(l.p0, sign);
  __m128i qs0 = _mm_xor_si128(l.q0, sign), qs1 = _mm_xor_si128(l.q1, sign), qs2 = _mm_xor_si128(l.q2, sign);
  const __m128i all = _mm_set1_epi8(-1);
  if constexpr (kind == EdgeKind::Simple) {
    const __m128i f = _mm_and_si128(base_adjust(ps1, ps0, qs0, qs1, all), edge_mask(l, e.edge_limit));
    apply_common(f, ps0, qs0);
  } else {
    // The masks compare unsigned pixels, so they are taken from `l`, which keeps its original
    // values until the end.
    const __m128i mask = _mm_and_si128(edge_mask(l, e.edge_limit), interior_mask(l, e.interior_limit));
    const __m128i hev = hev_mask(l, e.hev_threshold);
    if constexpr (kind == EdgeKind::Subblock) {
      const __m128i f = _mm_and_si128(base_adjust(ps1, ps0, qs0, qs1, hev), mask);
      const __m128i f1 = apply_common(f, ps0, qs0);
      // Lanes with high variance are cleared. Those masked off earlier have f1 = 0, and (0 + 1) >>
      // 1 is also 0.
      const __m128i a = _mm_andnot_si128(hev, sra8<1>(_mm_adds_epi8(f1, _mm_set1_epi8(1))));
      qs1 = _mm_subs_epi8(qs1, a);
      ps1 = _mm_adds_epi8(ps1, a);
    } else {
      const __m128i f = _mm_and_si128(base_adjust(ps1, ps0, qs0, qs1, all), mask);
      // Splits the lanes between the two forms: those with high variance get the common
      // adjustment, the rest the wide one. Each form sees zero in the other's lanes and leaves
      // them alone, so no branch is needed.
      apply_common(_mm_and_si128(f, hev), ps0, qs0);
      const WideTaps a = wide_taps(_mm_andnot_si128(hev, f));
      qs0 = _mm_subs_epi8(qs0, a.k27);
      ps0 = _mm_adds_epi8(ps0, a.k27);
      qs1 = _mm_subs_epi8(qs1, a.k18);
      ps1 = _mm_adds_epi8(ps1, a.k18);
      qs2 = _mm_subs_epi8(qs2, a.k9);
      ps2 = _mm_adds_epi8(ps2, a.k9);
    }
  }
  // p3 and q3 are only read by the masks and are never changed.
  l.p2 = _mm_xor_si128(ps2, sign);
  l.p1 = _mm_xor_si128(ps1, sign);
  l.p0 = _mm_xor_si128(ps0, sign);
  l.q0 = _mm_xor_si128(qs0, sign);
  l.q1 = _mm_xor_si128(qs1, sign);
  l.q2 = _mm_xor_si128(qs2, sign);
}

// 16 rows of 8 bytes to 8 registers of 16 lanes, and back.
[[gnu::always_inline]] inline void transpose_in(const BlockRows& rows, Lanes& l) {
  // Three rounds of interleaving, of bytes, then pairs, then fours, bring a column's pixels
  // together; the last step joins the upper and lower eight rows.
  __m128i a[8];
  for (int k = 0; k < 8; ++k)
    a[k] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.row(2 * k))),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.row(2 * k + 1))));
  __m128i b[8];
  for (int k = 0; k < 4; ++k) {
    b[2 * k] = _mm_unpacklo_epi16(a[2 * k], a[2 * k + 1]);      // rows 4k..4k+3, columns 0-3
    b[2 * k + 1] = _mm_unpackhi_epi16(a[2 * k], a[2 * k + 1]);  // columns 4-7
  }
  __m128i c[8];
  for (int half = 0; half < 2; ++half)    // columns 0-3, then 4-7
    for (int g = 0; g < 2; ++g) {         // rows 0-7, then 8-15
      c[4 * half + 2 * g] = _mm_unpacklo_epi32(b[4 * g + half], b[4 * g + 2 + half]);
      c[4 * half + 2 * g + 1] = _mm_unpackhi_epi32(b[4 * g + half], b[4 * g + 2 + half]);
    }
  // Column 0 becomes p3 and column 4 becomes q0, so the edge lies between columns 3 and 4 of the
  // rows given.
  __m128i* out[8] = {&l.p3, &l.p2, &l.p1, &l.p0, &l.q0, &l.q1, &l.q2, &l.q3};
  for (int half = 0; half < 2; ++half) {
    // c[4h] = columns 4h, 4h+1 of rows 0-7; c[4h+2] the same of rows 8-15.
    *out[4 * half + 0] = _mm_unpacklo_epi64(c[4 * half], c[4 * half + 2]);
    *out[4 * half + 1] = _mm_unpackhi_epi64(c[4 * half], c[4 * half + 2]);
    *out[4 * half + 2] = _mm_unpacklo_epi64(c[4 * half + 1], c[4 * half + 3]);
    *out[4 * half + 3] = _mm_unpackhi_epi64(c[4 * half + 1], c[4 * half + 3]);
  }
}

// Interleaves in the opposite direction and writes all eight columns, including the unchanged
// outer two.
[[gnu::always_inline]] inline void transpose_out(const Lanes& l, const BlockRows& rows) {
  const __m128i cols[8] = {l.p3, l.p2, l.p1, l.p0, l.q0, l.q1, l.q2, l.q3};
  for (int g = 0; g < 2; ++g) {  // rows 0-7, then 8-15
    __m128i d[4];
    for (int k = 0; k < 4; ++k)
      d[k] = g == 0 ? _mm_unpacklo_epi8(cols[2 * k], cols[2 * k + 1]) : _mm_unpackhi_epi8(cols[2 * k], cols[2 * k + 1]);
    const __m128i e0 = _mm_unpacklo_epi16(d[0], d[1]), e1 = _mm_unpackhi_epi16(d[0], d[1]);  // columns 0-3
    const __m128i e2 = _mm_unpacklo_epi16(d[2], d[3]), e3 = _mm_unpackhi_epi16(d[2], d[3]);  // columns 4-7
    const __m128i r[4] = {_mm_unpacklo_epi32(e0, e2), _mm_unpackhi_epi32(e0, e2), _mm_unpacklo_epi32(e1, e3),
                          _mm_unpackhi_epi32(e1, e3)};
    for (int k = 0; k < 4; ++k) {
      // Each register holds two finished rows: the low half is the even row, the high half the odd
      // one.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(rows.row(8 * g + 2 * k)), r[k]);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(rows.row(8 * g + 2 * k + 1)), _mm_unpackhi_epi64(r[k], r[k]));
    }
  }
}

// Puts eight pixels of one plane in the low lanes and eight of the other in the high lanes, so a
// single filter call covers both chroma planes.
__m128i load_pair(const std::uint8_t* u, const std::uint8_t* v) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
}
#endif

}  // namespace

void filter_edge_scalar(std::uint8_t* q0, int across, int along, int length, EdgeKind kind, const EdgeParams& e) {
  for (int i = 0; i < length; ++i) {
    // `across` steps over the edge from tap to tap, `along` moves to the next position on it. A
    // vertical edge has across = 1 and along = stride.
    const Taps t{q0 + i * along, across};
    switch (kind) {
      case EdgeKind::Macroblock: macroblock_filter(t, e); break;
      case EdgeKind::Subblock: subblock_filter(t, e); break;
      case EdgeKind::Simple: simple_segment(t, e.edge_limit); break;
    }
  }
}

#if defined(__SSE2__)
namespace {

template <EdgeKind kind>
void filter_luma_edge_of_kind(std::uint8_t* q0, int stride, bool vertical, const EdgeParams& e) {
  Lanes l;
  if (vertical) {
    // Starts four columns left of the edge, which places q0 in column 4 as transpose_in expects.
    // The second pointer is for rows 8 to 15.
    const BlockRows rows{q0 - 4, q0 + 8 * stride - 4, stride};
    transpose_in(rows, l);
    filter_lanes<kind>(l, e);
    transpose_out(l, rows);
    return;
  }
  __m128i* regs[8] = {&l.p3, &l.p2, &l.p1, &l.p0, &l.q0, &l.q1, &l.q2, &l.q3};
  for (int i = 0; i < 8; ++i) *regs[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q0 + (i - 4) * stride));
  filter_lanes<kind>(l, e);
  // Stores p2 to q2 only, because the filter does not change the outermost rows.
  for (int i = 1; i < 7; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(q0 + (i - 4) * stride), *regs[i]);
}

template <EdgeKind kind>
void filter_chroma_edge_of_kind(std::uint8_t* u, std::uint8_t* v, int stride, bool vertical, const EdgeParams& e) {
  Lanes l;
  if (vertical) {
    // Lanes 0-7 are the rows of u and lanes 8-15 those of v, both filtered with the same
    // parameters.
    const BlockRows rows{u - 4, v - 4, stride};
    transpose_in(rows, l);
    filter_lanes<kind>(l, e);
    transpose_out(l, rows);
    return;
  }
  __m128i* regs[8] = {&l.p3, &l.p2, &l.p1, &l.p0, &l.q0, &l.q1, &l.q2, &l.q3};
  for (int i = 0; i < 8; ++i) *regs[i] = load_pair(u + (i - 4) * stride, v + (i - 4) * stride);
  filter_lanes<kind>(l, e);
  for (int i = 1; i < 7; ++i) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + (i - 4) * stride), *regs[i]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + (i - 4) * stride), _mm_unpackhi_epi64(*regs[i], *regs[i]));
  }
}

// A macroblock's vertical edges are filtered on its transposition: columns
// of 16 rows become the rows of `t` (stride 16), where every edge is a
// horizontal one, and the columns come back once after the last edge.
void columns_to_rows(const BlockRows& rows, int first_column, std::uint8_t* t) {
  Lanes l;
  transpose_in(rows.shifted(first_column), l);
  const __m128i regs[8] = {l.p3, l.p2, l.p1, l.p0, l.q0, l.q1, l.q2, l.q3};
  // An aligned store: `t` must lie on a 16-byte boundary, and rows_to_columns needs the same.
  for (int i = 0; i < 8; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(t + 16 * i), regs[i]);
}

void rows_to_columns(const std::uint8_t* t, const BlockRows& rows, int first_column) {
  Lanes l;
  __m128i* regs[8] = {&l.p3, &l.p2, &l.p1, &l.p0, &l.q0, &l.q1, &l.q2, &l.q3};
  for (int i = 0; i < 8; ++i) *regs[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(t + 16 * i));
  transpose_out(l, rows.shifted(first_column));
}

template <EdgeKind kind>
void filter_rows_edge(std::uint8_t* t, int row, const EdgeParams& e) {
  filter_luma_edge_of_kind<kind>(t + 16 * row, 16, false, e);
}

// `rows` are the 16 rows through the block; `width` is 16 or 8, with inner
// edges every 4 columns; columns -8..-1 take part only for the left edge.
template <EdgeKind kMacroblockKind, EdgeKind kSubblockKind>
void filter_vertical_edges_of_kind(const BlockRows& rows, int width, bool left, bool inner,
                                   const EdgeParams& mbe, const EdgeParams& sbe) {
  // Row 8 + c of `t` holds column c, so rows 0-7 are the left neighbour's last eight columns. For
  // width 8 the last eight rows go unused.
  alignas(16) std::uint8_t t[(8 + 16) * 16];
  // Without the left edge, rows 0-7 of `t` stay unset. The first inner edge, at row 12, reads rows
  // 8 to 15 and so does not touch them.
  const int first = left ? -8 : 0;
  for (int c = first; c < width; c += 8) columns_to_rows(rows, c, t + 16 * (c + 8));
  // The left edge goes first: it may change columns 0-2, which the inner edge at column 4 then
  // reads. Swapping the two would give different pixels.
  if (left) filter_rows_edge<kMacroblockKind>(t, 8, mbe);
  // Left to right for the same reason: neighbouring inner edges are four columns apart and each
  // reads four pixels on either side.
  if (inner)
    for (int c = 4; c < width; c += 4) filter_rows_edge<kSubblockKind>(t, 8 + c, sbe);
  for (int c = first; c < width; c += 8) rows_to_columns(t + 16 * (c + 8), rows, c);
}

}  // namespace

void filter_vertical_edges_sse2(const BlockRows& rows, int width, bool left, bool inner, bool simple,
                                const EdgeParams& mbe, const EdgeParams& sbe) {
  // The flag picks one of two instantiations, so the edge kind is fixed at compile time inside the
  // filter. The simple filter uses one kind for both sorts of edge and differs between them only
  // in the limits.
  if (simple)
    filter_vertical_edges_of_kind<EdgeKind::Simple, EdgeKind::Simple>(rows, width, left, inner, mbe, sbe);
  else
    filter_vertical_edges_of_kind<EdgeKind::Macroblock, EdgeKind::Subblock>(rows, width, left, inner, mbe, sbe);
}

void filter_luma_edge_sse2(std::uint8_t* q0, int stride, bool vertical, EdgeKind kind, const EdgeParams& e) {
  switch (kind) {
    case EdgeKind::Macroblock: return filter_luma_edge_of_kind<EdgeKind::Macroblock>(q0, stride, vertical, e);
    case EdgeKind::Subblock: return filter_luma_edge_of_kind<EdgeKind::Subblock>(q0, stride, vertical, e);
    case EdgeKind::Simple: return filter_luma_edge_of_kind<EdgeKind::Simple>(q0, stride, vertical, e);
  }
}

void filter_chroma_edge_sse2(std::uint8_t* u, std::uint8_t* v, int stride, bool vertical, EdgeKind kind,
                             const EdgeParams& e) {
  switch (kind) {
    case EdgeKind::Macroblock: return filter_chroma_edge_of_kind<EdgeKind::Macroblock>(u, v, stride, vertical, e);
    case EdgeKind::Subblock: return filter_chroma_edge_of_kind<EdgeKind::Subblock>(u, v, stride, vertical, e);
    case EdgeKind::Simple: return filter_chroma_edge_of_kind<EdgeKind::Simple>(u, v, stride, vertical, e);
  }
}
#endif

namespace {

void luma_edge(std::uint8_t* q0, int stride, bool vertical, EdgeKind kind, const EdgeParams& e) {
#if defined(__SSE2__)
  filter_luma_edge_sse2(q0, stride, vertical, kind, e);
#else
  // Sixteen positions for luma; the chroma planes take eight each.
  filter_edge_scalar(q0, vertical ? 1 : stride, vertical ? stride : 1, 16, kind, e);
#endif
}

void chroma_edges(std::uint8_t* u, std::uint8_t* v, int stride, bool vertical, EdgeKind kind, const EdgeParams& e) {
#if defined(__SSE2__)
  filter_chroma_edge_sse2(u, v, stride, vertical, kind, e);
#else
  filter_edge_scalar(u, vertical ? 1 : stride, vertical ? stride : 1, 8, kind, e);
  filter_edge_scalar(v, vertical ? 1 : stride, vertical ? stride : 1, 8, kind, e);
#endif
}

}  // namespace

void Vp8FrameDecoder::loop_filter_row(int mby) {
  // A zero frame level turns filtering off for the whole frame, even where a segment or an
  // adjustment would raise the level.
  if (frame.filter_level == 0) return;
  // Goes left to right, as each macroblock's left edge reads and changes pixels that the previous
  // one has already filtered.
  for (int mbx = 0; mbx < mb_cols; ++mbx)
    loop_filter_macroblock(mbx, mby, macroblocks[static_cast<std::size_t>(mby) * mb_cols + mbx]);
}

// The edges of one macroblock: left, inner vertical, top, inner horizontal.
void Vp8FrameDecoder::loop_filter_macroblock(int mbx, int mby, const Vp8Macroblock& mb) {
  const int sharpness = frame.sharpness;
  const bool simple = frame.filter_type;
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  int level = frame.filter_level;
  if (segmentation_enabled) {
    const Vp8Segment& s = state.segments[mb.segment];
    // A segment either shifts the frame's level or replaces it. With a frame level of 20, a
    // segment value of -5 gives 15 in delta mode, and 0 after the clamp otherwise.
    level = std::clamp(s.filter_level + (s.delta_mode ? level : 0), 0, 63);
  }
  if (lf_adjustments_enabled) {
    // The reference and mode adjustments add up before the one clamp below: level 60 with +6 and
    // -4 ends at 62, where clamping in between would give 59.
    level += state.ref_lf_deltas[mb.ref_frame];
    if (mb.inter_mode == kIntraMode) {
      // Intra macroblocks of other luma modes get the reference adjustment alone.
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
  if (level == 0) return;

  int interior = level;
  // Sharpness lowers the interior limit, so more detail is spared. Level 40 with sharpness 5 gives
  // 40 >> 2 = 10, then 9 - 5 = 4; with sharpness 3 it gives 20, then 6. The limit never falls
  // below 1.
  if (sharpness) {
    interior >>= sharpness > 4 ? 2 : 1;
    interior = std::min(interior, 9 - sharpness);
  }
  interior = std::max(interior, 1);
  int hev = 0;
  if (frame.keyframe) {
    // Key frames have two steps, while other frames get an extra one at 20 and reach 3: level 25
    // gives 1 here and 2 there.
    hev = level >= 40 ? 2 : level >= 15 ? 1 : 0;
  } else {
    hev = level >= 40 ? 3 : level >= 20 ? 2 : level >= 15 ? 1 : 0;
  }
  // Macroblock edges allow a limit 4 higher than inner ones. Level 20 with sharpness 0 gives 64
  // here and 60 for inner edges.
  const EdgeParams mbe{(level + 2) * 2 + interior, interior, hev};
  const EdgeParams sbe{level * 2 + interior, interior, hev};
  // Inner edges are skipped when one prediction covers the block and no residual was added, since
  // nothing then creates steps at the 4x4 boundaries. Sub-block and split prediction can create
  // them without any coefficients.
  const bool inner = mb.luma_mode == kBPred || mb.inter_mode == kSplit || (!mb.skip && mb.has_coefficients);

  std::uint8_t* y = frame.y.data() + 16 * mby * ys + 16 * mbx;
  std::uint8_t* u = frame.u.data() + 8 * mby * uvs + 8 * mbx;
  std::uint8_t* v = frame.v.data() + 8 * mby * uvs + 8 * mbx;
  const EdgeKind mb_kind = simple ? EdgeKind::Simple : EdgeKind::Macroblock;
  const EdgeKind sb_kind = simple ? EdgeKind::Simple : EdgeKind::Subblock;
#if defined(__SSE2__)
  // With inner edges, transposing the block once beats transposing around
  // each edge.
  if (inner) {
    // Handles the left and inner vertical edges together. The first macroblock of a row has no
    // left neighbour, so its left edge is the frame's border and is not filtered.
    filter_vertical_edges_sse2({y, y + 8 * ys, ys}, 16, mbx > 0, true, simple, mbe, sbe);
    // The simple filter leaves chroma untouched. At width 8 the one inner edge is at column 4.
    if (!simple) filter_vertical_edges_sse2({u, v, uvs}, 8, mbx > 0, true, false, mbe, sbe);
  } else if (mbx > 0) {
    luma_edge(y, ys, true, mb_kind, mbe);
    if (!simple) chroma_edges(u, v, uvs, true, mb_kind, mbe);
  }
#else
  if (mbx > 0) {
    luma_edge(y, ys, true, mb_kind, mbe);
    if (!simple) chroma_edges(u, v, uvs, true, mb_kind, mbe);
  }
  if (inner) {
    for (int x = 4; x < 16; x += 4) luma_edge(y + x, ys, true, sb_kind, sbe);
    if (!simple) chroma_edges(u + 4, v + 4, uvs, true, sb_kind, sbe);
  }
#endif
  // Horizontal edges come after all vertical ones, because they read the pixels those have just
  // changed. The top edge also changes up to three rows of the macroblock above, so that row must
  // have been reconstructed.
  if (mby > 0) {
    luma_edge(y, ys, false, mb_kind, mbe);
    if (!simple) chroma_edges(u, v, uvs, false, mb_kind, mbe);
  }
  if (inner) {
    // Top to bottom at rows 4, 8 and 12, each edge reading rows the one before may have changed;
    // chroma has a single inner edge at row 4.
    for (int r = 4; r < 16; r += 4) luma_edge(y + r * ys, ys, false, sb_kind, sbe);
    if (!simple) chroma_edges(u + 4 * uvs, v + 4 * uvs, uvs, false, sb_kind, sbe);
  }
}

}  // namespace media::vp8
