// The six-tap pass with SSSE3 (compiled with -mssse3, run only where the
// processor has it). Taps pair up as (0, 5), (1, 3) and (2, 4) so that each
// byte-pair product sum fits 16 bits: only (2, 4) has a large positive tap,
// and (0, 5) is never negative. The sum of the first and last pair stays in
// range too; the one saturating addition left saturates only results that
// the scalar form clamps to 255 anyway.
#include <tmmintrin.h>

#include <cstring>

#include "vp8/inter_predict.h"

namespace media::vp8 {
namespace {

// Reads exactly kLanes bytes at any alignment, so a 4- or 8-wide load touches nothing past its
// pixels; the narrower forms leave the upper bytes zero.
template <int kLanes>
__m128i load_row_ssse3(const std::uint8_t* p) {
  if constexpr (kLanes == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (kLanes == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  }
}

// Repeats two taps as signed bytes in each 16-bit lane, f[a] low and f[b] high, the order in which
// the callers interleave pixels. The mask keeps a negative f[a] from overwriting f[b]: taps -6 and
// 12 give 0x0CFA, but 0xFFFA without it. Taps must fit a signed byte.
__m128i tap_pair(const int* f, int a, int b) {
  return _mm_set1_epi16(static_cast<short>((f[b] << 8) | (f[a] & 0xff)));
}

// Eight outputs from the interleaved pixels of the three tap pairs; odd
// phases have no outer pair.
template <bool kOuterTaps>
__m128i sixtap_lanes(__m128i outer, __m128i middle, __m128i inner, __m128i t05, __m128i t13, __m128i t24) {
  // maddubs reads its first operand as unsigned and its second as signed, so the pixels must come
  // first.
  __m128i sum = _mm_maddubs_epi16(inner, t24);
  if constexpr (kOuterTaps) sum = _mm_add_epi16(sum, _mm_maddubs_epi16(outer, t05));
  const __m128i all = _mm_adds_epi16(sum, _mm_maddubs_epi16(middle, t13));
  // Adding 64 before the shift by 7 rounds to nearest. With taps 0, -6, 123, 12, -1, 0 over a flat
  // 100, the pairs give 12200 and 600, and 12864 >> 7 is 100. This addition saturates too, since
  // wrapping past 32767 would turn a bright pixel negative and pack it to 0.
  return _mm_srai_epi16(_mm_adds_epi16(all, _mm_set1_epi16(64)), 7);
}

// The general form: step is the distance between taps, 1 along a row or the stride down a column.
// Each group stores kLanes whole bytes, so unless w is a multiple of kLanes, dst needs room for
// the excess: a w of 12 with 8 lanes fills 16 bytes.
template <int kLanes, bool kOuterTaps>
void sixtap_pass_ssse3(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                       int rows, const int* f) {
  const __m128i t05 = tap_pair(f, 0, 5), t13 = tap_pair(f, 1, 3), t24 = tap_pair(f, 2, 4);
  for (int r = 0; r < rows; ++r, dst += dst_stride, src += src_stride)
    for (int c = 0; c < w; c += kLanes) {
      const std::uint8_t* s = src + c;
      const __m128i m1 = load_row_ssse3<kLanes>(s - step), p0 = load_row_ssse3<kLanes>(s);
      const __m128i p1 = load_row_ssse3<kLanes>(s + step), p2 = load_row_ssse3<kLanes>(s + 2 * step);
      __m128i m2 = _mm_setzero_si128(), p3 = _mm_setzero_si128();
      // Only phases with outer taps read two steps before and three after; the others need one
      // before and two after to be readable.
      if constexpr (kOuterTaps) {
        m2 = load_row_ssse3<kLanes>(s - 2 * step);
        p3 = load_row_ssse3<kLanes>(s + 3 * step);
      }
      const __m128i lo = sixtap_lanes<kOuterTaps>(_mm_unpacklo_epi8(m2, p3), _mm_unpacklo_epi8(m1, p1),
                                                  _mm_unpacklo_epi8(p0, p2), t05, t13, t24);
      if constexpr (kLanes == 16) {
        const __m128i hi = sixtap_lanes<kOuterTaps>(_mm_unpackhi_epi8(m2, p3), _mm_unpackhi_epi8(m1, p1),
                                                    _mm_unpackhi_epi8(p0, p2), t05, t13, t24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm_packus_epi16(lo, hi));
      } else if constexpr (kLanes == 8) {
        // packus clamps each sum to 0..255; below 16 lanes its second half is a copy that is not
        // stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + c), _mm_packus_epi16(lo, lo));
      } else {
        const int x = _mm_cvtsi128_si32(_mm_packus_epi16(lo, lo));
        std::memcpy(dst + c, &x, 4);
      }
    }
}

template <int kLanes>
void store_lanes_ssse3(std::uint8_t* dst, __m128i lo, __m128i hi) {
  if constexpr (kLanes == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
  } else if constexpr (kLanes == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, lo));
  } else {
    const int x = _mm_cvtsi128_si32(_mm_packus_epi16(lo, lo));
    std::memcpy(dst, &x, 4);
  }
}

// A vertical pass over blocks one register wide, each source row loaded
// once: the window of rows moves down by one per output row. Odd phases
// neither read nor load the outer rows, which the two-pass form leaves unset.
template <int kLanes, bool kOuterTaps>
void sixtap_columns_ssse3(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int rows,
                          const int* f) {
  const __m128i t05 = tap_pair(f, 0, 5), t13 = tap_pair(f, 1, 3), t24 = tap_pair(f, 2, 4);
  __m128i m2 = _mm_setzero_si128(), p3 = _mm_setzero_si128();
  if constexpr (kOuterTaps) m2 = load_row_ssse3<kLanes>(src - 2 * stride);
  __m128i m1 = load_row_ssse3<kLanes>(src - stride), p0 = load_row_ssse3<kLanes>(src);
  __m128i p1 = load_row_ssse3<kLanes>(src + stride), p2 = load_row_ssse3<kLanes>(src + 2 * stride);
  if constexpr (kOuterTaps) p3 = load_row_ssse3<kLanes>(src + 3 * stride);
  // The first row is written before any test, so rows must be at least 1; sixtap_pass_ssse3_of
  // checks this before choosing this form.
  for (int r = 0;; ++r, dst += dst_stride, src += stride) {
    const __m128i lo = sixtap_lanes<kOuterTaps>(_mm_unpacklo_epi8(m2, p3), _mm_unpacklo_epi8(m1, p1),
                                                _mm_unpacklo_epi8(p0, p2), t05, t13, t24);
    __m128i hi = lo;
    if constexpr (kLanes == 16)
      hi = sixtap_lanes<kOuterTaps>(_mm_unpackhi_epi8(m2, p3), _mm_unpackhi_epi8(m1, p1), _mm_unpackhi_epi8(p0, p2),
                                    t05, t13, t24);
    store_lanes_ssse3<kLanes>(dst, lo, hi);
    // Leaving before the window moves avoids loading a row that no output needs. For 4 rows with
    // outer taps the last load is source row 6, three below output row 3.
    if (r + 1 == rows) return;
    m2 = m1;
    m1 = p0;
    p0 = p1;
    p1 = p2;
    if constexpr (kOuterTaps) {
      p2 = p3;
      // src still points at the current row here, so 4 strides down is the next row's +3.
      p3 = load_row_ssse3<kLanes>(src + 4 * stride);
    } else {
      p2 = load_row_ssse3<kLanes>(src + 3 * stride);
    }
  }
}

// A horizontal pass over 16 pixels a row from two loads, the tap pairs
// gathered by byte shuffles: the first load holds pixels -2..13 of the
// row, the second 3..18.
template <bool kOuterTaps>
void sixtap_rows16_ssse3(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int rows,
                         const int* f) {
  const __m128i t05 = tap_pair(f, 0, 5), t13 = tap_pair(f, 1, 3), t24 = tap_pair(f, 2, 4);
  // Each mask lists the byte pairs for eight outputs. In the first load byte i is pixel i - 2, so
  // output 0 takes its outer pair, pixels -2 and 3, from bytes 0 and 5. In the second, byte i is
  // pixel i + 3, so output 8 takes pixels 6 and 11 from bytes 3 and 8.
  const __m128i outer_lo = _mm_setr_epi8(0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 5, 10, 6, 11, 7, 12);
  const __m128i middle_lo = _mm_setr_epi8(1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7, 9, 8, 10);
  const __m128i inner_lo = _mm_setr_epi8(2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7, 9, 8, 10, 9, 11);
  const __m128i outer_hi = _mm_setr_epi8(3, 8, 4, 9, 5, 10, 6, 11, 7, 12, 8, 13, 9, 14, 10, 15);
  const __m128i middle_hi = _mm_setr_epi8(4, 6, 5, 7, 6, 8, 7, 9, 8, 10, 9, 11, 10, 12, 11, 13);
  const __m128i inner_hi = _mm_setr_epi8(5, 7, 6, 8, 7, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12, 14);
  for (int r = 0; r < rows; ++r, dst += dst_stride, src += src_stride) {
    // Both loads happen whatever the taps, so pixels -2 to 18 of each row must be readable even in
    // odd phases, unlike in the other two forms.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - 2));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3));
    __m128i outer_a = a, outer_b = b;
    if constexpr (kOuterTaps) {
      outer_a = _mm_shuffle_epi8(a, outer_lo);
      outer_b = _mm_shuffle_epi8(b, outer_hi);
    }
    const __m128i lo = sixtap_lanes<kOuterTaps>(outer_a, _mm_shuffle_epi8(a, middle_lo), _mm_shuffle_epi8(a, inner_lo),
                                                t05, t13, t24);
    const __m128i hi = sixtap_lanes<kOuterTaps>(outer_b, _mm_shuffle_epi8(b, middle_hi), _mm_shuffle_epi8(b, inner_hi),
                                                t05, t13, t24);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
  }
}

template <int kLanes>
void sixtap_pass_ssse3_of(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step,
                          int w, int rows, const int* f) {
  const bool outer = f[0] != 0 || f[5] != 0;
  if (w == kLanes && step == src_stride && rows > 0) {
    if (outer)
      sixtap_columns_ssse3<kLanes, true>(dst, dst_stride, src, src_stride, rows, f);
    else
      sixtap_columns_ssse3<kLanes, false>(dst, dst_stride, src, src_stride, rows, f);
  } else if (kLanes == 16 && w == 16 && step == 1) {
    if (outer)
      sixtap_rows16_ssse3<true>(dst, dst_stride, src, src_stride, rows, f);
    else
      sixtap_rows16_ssse3<false>(dst, dst_stride, src, src_stride, rows, f);
  } else if (outer) {
    // The remaining cases land here, such as 8-wide horizontal passes, widths above 16, or zero
    // rows, where the loop does nothing.
    sixtap_pass_ssse3<kLanes, true>(dst, dst_stride, src, src_stride, step, w, rows, f);
  } else {
    sixtap_pass_ssse3<kLanes, false>(dst, dst_stride, src, src_stride, step, w, rows, f);
  }
}

}  // namespace

void sixtap_rows_ssse3(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                       int rows, const int* taps) {
  // Picks the widest register that w fills; a w below 4 still stores 4 bytes a row.
  if (w >= 16)
    sixtap_pass_ssse3_of<16>(dst, dst_stride, src, src_stride, step, w, rows, taps);
  else if (w >= 8)
    sixtap_pass_ssse3_of<8>(dst, dst_stride, src, src_stride, step, w, rows, taps);
  else
    sixtap_pass_ssse3_of<4>(dst, dst_stride, src, src_stride, step, w, rows, taps);
}

}  // namespace media::vp8
