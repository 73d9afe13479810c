#pragma once
// Row unfiltering (PNG §9.2-9.4) with x86 vector instructions, one pixel of
// 3 or 4 bytes per step: Sub, Average and Paeth carry each result into the
// next pixel, so the channels of one pixel are what runs in parallel. Byte
// for byte equal to the scalar rows. Included by one source file per
// instruction set (each compiled with its own target flags); everything here
// is internal to that file.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "png/png_unfilter.h"

namespace media::png_detail {
namespace {

template <unsigned Bpp>
inline __m128i load_pixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, Bpp);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <unsigned Bpp>
inline void store_pixel(uint8_t* p, __m128i v) {
  const uint32_t x = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &x, Bpp);
}

inline __m128i select_bytes(__m128i mask, __m128i then, __m128i otherwise) {
  return _mm_or_si128(_mm_and_si128(mask, then), _mm_andnot_si128(mask, otherwise));
}

template <unsigned Bpp>
void unfilter_sub_row(uint8_t* cur, const uint8_t*, size_t stride) {
  __m128i a = _mm_setzero_si128();
  for (size_t x = 0; x < stride; x += Bpp) {
    a = _mm_add_epi8(a, load_pixel<Bpp>(cur + x));
    store_pixel<Bpp>(cur + x, a);
  }
}

// floor((a + b) / 2): the rounding-up average less the carried low bit.
template <unsigned Bpp>
void unfilter_average_row(uint8_t* cur, const uint8_t* up, size_t stride) {
  const __m128i ones = _mm_set1_epi8(1);
  __m128i a = _mm_setzero_si128();
  for (size_t x = 0; x < stride; x += Bpp) {
    const __m128i b = load_pixel<Bpp>(up + x);
    const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), ones));
    a = _mm_add_epi8(load_pixel<Bpp>(cur + x), average);
    store_pixel<Bpp>(cur + x, a);
  }
}

// PNG §9.4 in 16-bit lanes: with p = a + b - c, |p - a| = |b - c|,
// |p - b| = |a - c| and |p - c| = |(b - c) + (a - c)|; the first of a, b, c
// whose distance is the smallest wins, as in the scalar predictor.
template <unsigned Bpp, class Abs>
void unfilter_paeth_row(uint8_t* cur, const uint8_t* up, size_t stride, Abs abs16) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, c = zero;
  for (size_t x = 0; x < stride; x += Bpp) {
    const __m128i b = _mm_unpacklo_epi8(load_pixel<Bpp>(up + x), zero);
    const __m128i to_a = _mm_sub_epi16(b, c), to_b = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(to_a), pb = abs16(to_b), pc = abs16(_mm_add_epi16(to_a, to_b));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i nearest =
        select_bytes(_mm_cmpeq_epi16(pa, smallest), a, select_bytes(_mm_cmpeq_epi16(pb, smallest), b, c));
    const __m128i result = _mm_add_epi8(load_pixel<Bpp>(cur + x), _mm_packus_epi16(nearest, nearest));
    store_pixel<Bpp>(cur + x, result);
    a = _mm_unpacklo_epi8(result, zero);
    c = b;
  }
}

}  // namespace
}  // namespace media::png_detail
