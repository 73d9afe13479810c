// YUV 4:2:0 to RGBA8, ITU-R BT.601 studio range in fixed point, with the
// chroma of each pixel interpolated from its nearest samples.
#include <algorithm>
#include <cstdint>

#include "media/vp8_yuv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media::vp8 {
namespace {

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

void write_pixel(std::uint8_t* px, int y, int u, int v) {
  const int y1 = (y * 19077) >> 8;
  px[0] = clamp255((y1 + ((v * 26149) >> 8) - 14234) >> 6);
  px[1] = clamp255((y1 - ((u * 6419) >> 8) - ((v * 13320) >> 8) + 8708) >> 6);
  px[2] = clamp255((y1 + ((u * 33050) >> 8) - 17685) >> 6);
}

// Chroma of the pixels x0 .. x0 + n - 1 of one row. Chroma columns are first
// blended between the near and far rows (weights kNear:kFar, in quarters),
// then 3:1 along the row; with kFar = 0 this is the one-row form.
template <int kNear, int kFar>
void interpolate_row(std::uint8_t* out, const std::uint8_t* near, const std::uint8_t* far, unsigned x0, unsigned n,
                     unsigned width) {
  auto col = [&](unsigned k) { return kNear * near[k] + kFar * far[k]; };
  const unsigned last_even = width % 2 == 0 ? width - 1 : width;  // the repeated last column, if any
  auto one = [&](unsigned x) {
    int value;
    if (x == 0 || x == last_even) {
      value = (col(x / 2) + 2) >> 2;
    } else if (x % 2) {
      const unsigned k = (x - 1) / 2;
      value = (3 * col(k) + col(k + 1) + 8) >> 4;
    } else {
      const unsigned k = x / 2 - 1;
      value = (col(k) + 3 * col(k + 1) + 8) >> 4;
    }
    out[x - x0] = static_cast<std::uint8_t>(value);
  };
  const unsigned end = x0 + n;
  unsigned x = x0;
  // Up to the first odd pixel inside the row the general form serves; then
  // pixel pairs (2k + 1, 2k + 2) share chroma columns k and k + 1 and need
  // no branches, which lets the compiler vectorise them.
  while (x < end && (x == 0 || x % 2 == 0)) one(x++);
  const unsigned pairs_end = std::min(end, last_even);
#if defined(__SSE2__)
  // Sixteen pixels at once: columns k .. k + 7 and k + 1 .. k + 8.
  const __m128i zero = _mm_setzero_si128(), eight = _mm_set1_epi16(8);
  auto cols = [&](unsigned k) {
    const __m128i n8 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(near + k)), zero);
    const __m128i f8 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(far + k)), zero);
    return _mm_add_epi16(_mm_mullo_epi16(n8, _mm_set1_epi16(kNear)), _mm_mullo_epi16(f8, _mm_set1_epi16(kFar)));
  };
  // Column k + 8 must exist: (x + 15 - 1) / 2 + 1 <= (width - 1) / 2.
  for (; x + 16 < pairs_end; x += 16) {
    const unsigned k = (x - 1) / 2;
    const __m128i a = cols(k), b = cols(k + 1);
    const __m128i a3 = _mm_add_epi16(_mm_add_epi16(a, a), a), b3 = _mm_add_epi16(_mm_add_epi16(b, b), b);
    const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a3, b), eight), 4);
    const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, b3), eight), 4);
    const __m128i lo = _mm_unpacklo_epi16(odd, even), hi = _mm_unpackhi_epi16(odd, even);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - x0)), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x + 1 < pairs_end; x += 2) {
    const unsigned k = (x - 1) / 2;
    const int a = col(k), b = col(k + 1);
    out[x - x0] = static_cast<std::uint8_t>((3 * a + b + 8) >> 4);
    out[x + 1 - x0] = static_cast<std::uint8_t>((a + 3 * b + 8) >> 4);
  }
  while (x < end) one(x++);
}

#if defined(__SSE2__)
// Eight pixels at once: each (x * k) >> 8 is the high half of (x << 8) * k;
// red and green are summed in an order that stays within 16 signed bits.
void write_pixels_sse2(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v) {
  const __m128i zero = _mm_setzero_si128();
  auto widen = [&](const std::uint8_t* p) {
    return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero), 8);
  };
  auto scaled = [](__m128i x256, int k) { return _mm_mulhi_epu16(x256, _mm_set1_epi16(static_cast<short>(k))); };
  const __m128i Y = widen(y), U = widen(u), V = widen(v);
  const __m128i y1 = scaled(Y, 19077);
  const __m128i r = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(y1, _mm_set1_epi16(14234)), scaled(V, 26149)), 6);
  const __m128i g = _mm_srai_epi16(
      _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(y1, _mm_set1_epi16(8708)), scaled(U, 6419)), scaled(V, 13320)), 6);
  // (U * 33050) >> 8 reaches 32922, past the signed range: blue is summed
  // unsigned, with the offset subtracted saturating at 0 (negative sums give
  // 0 either way), and only a result above 255 exceeds 511 after the shift.
  const __m128i b = _mm_srli_epi16(_mm_subs_epu16(_mm_add_epi16(y1, scaled(U, 33050)), _mm_set1_epi16(17685)), 6);
  const __m128i r8 = _mm_packus_epi16(r, r), g8 = _mm_packus_epi16(g, g), b8 = _mm_packus_epi16(b, b);
  const __m128i rg = _mm_unpacklo_epi8(r8, g8), bz = _mm_unpacklo_epi8(b8, zero);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (int half = 0; half < 2; ++half) {
    __m128i* dst = reinterpret_cast<__m128i*>(rgba + 16 * half);
    const __m128i px = half == 0 ? _mm_unpacklo_epi16(rg, bz) : _mm_unpackhi_epi16(rg, bz);
    _mm_storeu_si128(dst, _mm_or_si128(px, _mm_and_si128(_mm_loadu_si128(dst), alpha)));
  }
}
#endif

template <int kNear, int kFar>
void convert_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* un, const std::uint8_t* uf,
                 const std::uint8_t* vn, const std::uint8_t* vf, unsigned width) {
  constexpr unsigned kChunk = 64;
  std::uint8_t u[kChunk], v[kChunk];
  for (unsigned x0 = 0; x0 < width; x0 += kChunk) {
    const unsigned n = std::min(kChunk, width - x0);
    interpolate_row<kNear, kFar>(u, un, uf, x0, n, width);
    interpolate_row<kNear, kFar>(v, vn, vf, x0, n, width);
    unsigned i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) write_pixels_sse2(rgba + 4 * (x0 + i), y + x0 + i, u + i, v + i);
#endif
    for (; i < n; ++i) write_pixel(rgba + 4 * (x0 + i), y[x0 + i], u[i], v[i]);
  }
}

}  // namespace

void yuv_row_one_chroma_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            unsigned width) {
  convert_row<4, 0>(rgba, y, u, u, v, v, width);
}

void yuv_row_two_chroma_rows(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u_near,
                             const std::uint8_t* u_far, const std::uint8_t* v_near, const std::uint8_t* v_far,
                             unsigned width) {
  convert_row<3, 1>(rgba, y, u_near, u_far, v_near, v_far, width);
}

void yuv420_to_rgba(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                    unsigned width, unsigned height, unsigned stride) {
  if (width == 0 || height == 0) return;
  const unsigned cs = stride / 2;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  yuv_row_one_chroma_row(rgba, y, u, v, width);
  unsigned j = 0;
  for (; 2 * j + 2 < height; ++j) {
    const unsigned r1 = 2 * j + 1, r2 = 2 * j + 2;
    const std::uint8_t *u0 = u + j * cs, *u1 = u + (j + 1) * cs, *v0 = v + j * cs, *v1 = v + (j + 1) * cs;
    yuv_row_two_chroma_rows(rgba + r1 * row_bytes, y + r1 * stride, u0, u1, v0, v1, width);
    yuv_row_two_chroma_rows(rgba + r2 * row_bytes, y + r2 * stride, u1, u0, v1, v0, width);
  }
  if (height % 2 == 0 && height > 1) {
    const unsigned last = height - 1, c = height / 2 - 1;
    yuv_row_one_chroma_row(rgba + last * row_bytes, y + last * stride, u + c * cs, v + c * cs, width);
  }
}

}  // namespace media::vp8
