/*
 * Builds a predicted block from a reference plane and a motion vector. predict_inter_block splits
 * the vector into a whole-pixel position and a fraction, swaps in a padded copy of the source when
 * the filter taps could leave the plane, then copies, interpolates bilinearly or runs the six-tap
 * filter. The six-tap path makes one or two passes through sixtap_rows, which picks a vector or
 * scalar form. The chroma vectors come from separate helpers that average luma vectors with one
 * shared rounding rule.
 */
#include "vp8/inter_predict.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media::vp8 {

// The taps of each phase sum to 128, so a flat area comes out unchanged after the shift by 7.
// Phase 8 - i is phase i mirrored.
const int kSixtap[8][6] = {
    {0, 0, 128, 0, 0, 0},  {0, -6, 123, 12, -1, 0}, {2, -11, 108, 36, -8, 1}, {0, -9, 93, 50, -6, 0},
    {3, -16, 77, 77, -16, 3}, {0, -6, 50, 93, -9, 0}, {1, -8, 36, 108, -11, 2}, {0, -1, 12, 123, -6, 0}};

namespace {

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void sixtap_rows_scalar(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                        int rows, const int* f) {
  for (int r = 0; r < rows; ++r, dst += dst_stride, src += src_stride)
    for (int c = 0; c < w; ++c) {
      const std::uint8_t* s = src + c;
      int sum = f[1] * s[-step] + f[2] * s[0] + f[3] * s[step] + f[4] * s[2 * step];
      // Odd phases have no outer taps, and the two-pass form leaves the rows
      // only they would read unset.
      if (f[0] != 0 || f[5] != 0) sum += f[0] * s[-2 * step] + f[5] * s[3 * step];
      // Adding 64 rounds to nearest. The clamp is needed because negative taps let the sum
      // overshoot: phase 4 over 0, 0, 255, 255, 0, 0 gives 39270, which is 307 after rounding and
      // shifting, and is stored as 255.
      dst[c] = clamp255((sum + 64) >> 7);
    }
}

namespace {

#if defined(__SSE2__)
// Six-tap pass on 16-bit lanes. The taps split into two partial sums that
// cannot overflow; their saturating sum is exact wherever the result is
// below 256 after rounding, and saturates to 255 otherwise.
template <int kLanes>
__m128i load_lanes(const std::uint8_t* p) {
  if constexpr (kLanes == 8) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  } else {
    int v;
    // Copies exactly four bytes, so nothing past the taps is read and `p` needs no alignment.
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
  }
}

template <int kLanes>
void store_lanes(std::uint8_t* p, __m128i v) {
  // Unsigned saturation does the clamp to 0..255 here, so the lanes may still be negative or above
  // 255 on entry.
  const __m128i packed = _mm_packus_epi16(v, v);
  if constexpr (kLanes == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
  } else {
    const int x = _mm_cvtsi128_si32(packed);
    std::memcpy(p, &x, 4);
  }
}

// Odd phases have no outer taps; their four-tap form skips two products.
template <int kLanes, bool kOuterTaps>
void sixtap_pass_sse2(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                      int rows, const int* f) {
  __m128i t[6];
  for (int i = 0; i < 6; ++i) t[i] = _mm_set1_epi16(static_cast<short>(f[i]));
  const __m128i round = _mm_set1_epi16(64);
  for (int r = 0; r < rows; ++r, dst += dst_stride, src += src_stride)
    for (int c = 0; c < w; c += kLanes) {
      const std::uint8_t* s = src + c;
      // The centre tap goes with the two taps that can be negative: at most 128 * 255 = 32640 and
      // at least -32 * 255 = -8160, both within 16 bits.
      const __m128i a = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(load_lanes<kLanes>(s), t[2]),
                                                    _mm_mullo_epi16(load_lanes<kLanes>(s - step), t[1])),
                                      _mm_mullo_epi16(load_lanes<kLanes>(s + 2 * step), t[4]));
      // The other partial sum peaks at 123 * 255 = 31365 in phase 7. Adding t[3] to the centre tap
      // without saturation could wrap instead: in phase 4 the two reach 154 * 255 = 39270.
      __m128i b = _mm_mullo_epi16(load_lanes<kLanes>(s + step), t[3]);
      if constexpr (kOuterTaps)
        b = _mm_add_epi16(_mm_add_epi16(b, _mm_mullo_epi16(load_lanes<kLanes>(s - 2 * step), t[0])),
                          _mm_mullo_epi16(load_lanes<kLanes>(s + 3 * step), t[5]));
      // A sum held at 32767 still shifts down to 255, the value the clamp would have given.
      store_lanes<kLanes>(dst + c, _mm_srai_epi16(_mm_adds_epi16(_mm_adds_epi16(a, b), round), 7));
    }
}
#endif

}  // namespace

#if defined(__SSE2__)
void sixtap_rows_sse2(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                      int rows, const int* f) {
  const bool outer = f[0] != 0 || f[5] != 0;
  // The lane count must divide w, since the pass steps by whole groups: widths 8 and 16 use eight
  // lanes, width 4 uses four.
  if (w >= 8) {
    if (outer)
      sixtap_pass_sse2<8, true>(dst, dst_stride, src, src_stride, step, w, rows, f);
    else
      sixtap_pass_sse2<8, false>(dst, dst_stride, src, src_stride, step, w, rows, f);
  } else if (outer) {
    sixtap_pass_sse2<4, true>(dst, dst_stride, src, src_stride, step, w, rows, f);
  } else {
    sixtap_pass_sse2<4, false>(dst, dst_stride, src, src_stride, step, w, rows, f);
  }
}
#endif

namespace {

void sixtap_rows(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                 int rows, const int* f) {
#if defined(__SSE2__)
  // SSE2 is settled at compile time, but SSSE3 has to be asked of the processor. The static keeps
  // the answer after the first call.
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  if (has_ssse3)
    sixtap_rows_ssse3(dst, dst_stride, src, src_stride, step, w, rows, f);
  else
    sixtap_rows_sse2(dst, dst_stride, src, src_stride, step, w, rows, f);
#else
  sixtap_rows_scalar(dst, dst_stride, src, src_stride, step, w, rows, f);
#endif
}

void sixtap(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int fx, int fy, int w, int h) {
  if (fx && fy) {
    // The vertical pass of an odd phase reads one row fewer above and below.
    std::uint8_t tmp[16 * 21];
    // Row 2 of `tmp` is the block's first row whatever the phase. For fy = 3 the horizontal pass
    // makes h + 3 rows from row 1 on; for an even fy it makes h + 5 from row 0, at most the 21
    // rows `tmp` holds.
    const int above = fy & 1 ? 1 : 2, below = fy & 1 ? 2 : 3;
    sixtap_rows(tmp + (2 - above) * w, w, src - above * stride, stride, 1, w, h + above + below, kSixtap[fx]);
    // `tmp` is packed w bytes to a row, so w serves both as the source stride and as the vertical
    // step.
    sixtap_rows(dst, dst_stride, tmp + 2 * w, w, w, w, h, kSixtap[fy]);
  } else if (fx) {
    sixtap_rows(dst, dst_stride, src, stride, 1, w, h, kSixtap[fx]);
  } else {
    sixtap_rows(dst, dst_stride, src, stride, stride, w, h, kSixtap[fy]);
  }
}

// Both passes run even if one fraction is zero; weights 128 and 0 then return the pixel itself.
// The weights sum to 128, so no clamp is needed. With fx = 2 they are 96 and 32, and pixels 100
// and 200 give 125.
void bilinear(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int fx, int fy, int w, int h) {
  std::uint8_t tmp[16 * 17];
  const int h0 = 128 - 16 * fx, h1 = 16 * fx, v0 = 128 - 16 * fy, v1 = 16 * fy;
  // One row more than h, because the vertical pass blends row r with row r + 1.
  for (int r = 0; r <= h; ++r)
    for (int c = 0; c < w; ++c)
      tmp[r * w + c] = static_cast<std::uint8_t>((src[r * stride + c] * h0 + src[r * stride + c + 1] * h1 + 64) >> 7);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      dst[r * dst_stride + c] = static_cast<std::uint8_t>((tmp[r * w + c] * v0 + tmp[(r + 1) * w + c] * v1 + 64) >> 7);
}

template <int kWidth>
void copy_rows_of(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int h) {
  for (int r = 0; r < h; ++r) std::memcpy(dst + r * dst_stride, src + r * stride, kWidth);
}

void copy_rows(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int w, int h) {
  switch (w) {
    case 16: copy_rows_of<16>(dst, dst_stride, src, stride, h); break;
    case 8: copy_rows_of<8>(dst, dst_stride, src, stride, h); break;
    default: copy_rows_of<4>(dst, dst_stride, src, stride, h); break;
  }
}

// Ties go away from zero for both signs: -12 with shift 3 gives -2, where a plain add and shift
// would give -1.
int round_half_away(int sum, int shift) {
  const int half = 1 << (shift - 1);
  return sum >= 0 ? (sum + half) >> shift : -((-sum + half) >> shift);
}

}  // namespace

void predict_inter_block(std::uint8_t* dst, int dst_stride, const RefPlane& ref, int x, int y, Vp8MotionVector mv,
                         int w, int h, bool use_bilinear) {
  // The shift rounds down and the mask gives the matching non-negative fraction, also for negative
  // vectors: -3 becomes pixel -1 plus 5/8.
  const int x0 = x + (mv.col >> 3), y0 = y + (mv.row >> 3);
  const int fx = mv.col & 7, fy = mv.row & 7;
  const std::uint8_t* src;
  int stride;
  // Taps reach 2 pixels before and 3 after the block.
  std::uint8_t edge[21 * 21];
  // The full tap margin is demanded even for whole-pixel vectors, which costs at most an unneeded
  // padded copy.
  if (x0 - 2 >= 0 && y0 - 2 >= 0 && x0 + w + 3 <= ref.width && y0 + h + 3 <= ref.height) {
    src = ref.px + y0 * ref.stride + x0;
    stride = ref.stride;
  } else {
    constexpr int kEdgeStride = 21;
    // Columns left of the plane repeat its first pixel, those right of it
    // its last, and the ones between are copied.
    const int n = w + 5, left = x0 - 2;
    // With x0 = -5, w = 16 and a wide plane, left is -7 and n is 21: seven bytes repeat the first
    // pixel and fourteen are copied. A block wholly outside gets an empty middle part and one
    // repeated pixel per row.
    const int inside_from = std::clamp(-left, 0, n), inside_to = std::clamp(ref.width - left, inside_from, n);
    for (int r = 0; r < h + 5; ++r) {
      // Clamping the row number repeats the top or bottom row for rows outside the plane.
      const int sy = std::clamp(y0 - 2 + r, 0, ref.height - 1);
      const std::uint8_t* row = ref.px + sy * ref.stride;
      std::uint8_t* out = edge + r * kEdgeStride;
      if (inside_from > 0) std::memset(out, row[0], inside_from);
      if (inside_to > inside_from) std::memcpy(out + inside_from, row + left + inside_from, inside_to - inside_from);
      if (n > inside_to) std::memset(out + inside_to, row[ref.width - 1], n - inside_to);
    }
    // Skips the two margin rows and columns, so the filters can reach back from `src` just as they
    // do in the plane.
    src = edge + 2 * kEdgeStride + 2;
    stride = kEdgeStride;
  }
  if (fx == 0 && fy == 0) {
    copy_rows(dst, dst_stride, src, stride, w, h);
  } else if (use_bilinear) {
    bilinear(dst, dst_stride, src, stride, fx, fy, w, h);
  } else {
    sixtap(dst, dst_stride, src, stride, fx, fy, w, h);
  }
}

Vp8MotionVector chroma_mv(Vp8MotionVector mv, bool full_pixel) {
  auto half = [&](int v) {
    // 4 * v is the sum of four equal vectors, so this rounds as split_chroma_mvs does: 3 gives 2
    // and -3 gives -2.
    int c = round_half_away(4 * v, 3);
    // Masking rounds down, not toward zero: -3 becomes -8.
    if (full_pixel) c &= ~7;
    return static_cast<std::int16_t>(c);
  };
  return {half(mv.row), half(mv.col)};
}

std::array<Vp8MotionVector, 4> split_chroma_mvs(const std::array<Vp8MotionVector, 16>& mvs, bool full_pixel) {
  std::array<Vp8MotionVector, 4> out;
  for (int q = 0; q < 4; ++q) {
    // The first luma block of quarter q is 0, 2, 8 or 10; its right, lower and diagonal neighbours
    // are at +1, +4 and +5.
    const int k = 8 * (q >> 1) + 2 * (q & 1);
    const int rows = mvs[k].row + mvs[k + 1].row + mvs[k + 4].row + mvs[k + 5].row;
    const int cols = mvs[k].col + mvs[k + 1].col + mvs[k + 4].col + mvs[k + 5].col;
    int r = round_half_away(rows, 3), c = round_half_away(cols, 3);
    if (full_pixel) {
      r &= ~7;
      c &= ~7;
    }
    out[q] = {static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)};
  }
  return out;
}

}  // namespace media::vp8
