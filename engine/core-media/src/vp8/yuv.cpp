// YUV 4:2:0 to RGBA8, ITU-R BT.601 studio range in fixed point, with the
// chroma of each pixel interpolated from its nearest samples (9-3-3-1).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/vp8_yuv.h"
#include "vp8/yuv_rows.h"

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
  px[3] = 255;
}

// The chroma of pixel x from padded columns.
int chroma_at(const std::uint16_t* cols, unsigned x) {
  const unsigned k = x / 2;
  return x % 2 ? (3 * cols[k + 1] + cols[k + 2] + 8) >> 4 : (cols[k] + 3 * cols[k + 1] + 8) >> 4;
}

// The padded columns of one row: kNear * near + kFar * far per chroma
// column, the first and last repeated outside. A plain loop the compiler
// vectorises.
template <int kNear, int kFar>
void blend_columns(std::uint16_t* cols, const std::uint8_t* near, const std::uint8_t* far, unsigned cw) {
  for (unsigned k = 0; k < cw; ++k)
    cols[k + 1] = static_cast<std::uint16_t>(kNear * near[k] + kFar * far[k]);
  cols[0] = cols[1];
  cols[cw + 1] = cols[cw];
}

unsigned padded_columns(unsigned width) { return (width + 1) / 2 + 2; }

#if defined(__SSE2__)
// Sixteen chroma values from padded columns k .. k + 9, in pixel order as
// two vectors of eight 16-bit lanes (pixels 2k .. 2k + 7, 2k + 8 .. 2k + 15).
void chroma_16(const std::uint16_t* cols, unsigned k, __m128i& lo, __m128i& hi) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + k));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + k + 1));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + k + 2));
  const __m128i eight = _mm_set1_epi16(8);
  const __m128i b3 = _mm_add_epi16(_mm_add_epi16(b, b), b);
  const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, b3), eight), 4);
  const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(b3, c), eight), 4);
  lo = _mm_unpacklo_epi16(even, odd);
  hi = _mm_unpackhi_epi16(even, odd);
}

// Red, green and blue of eight pixels as 16-bit lanes, from Y, U and V each
// shifted up by 8 bits: each (x * k) >> 8 is the high half of (x << 8) * k;
// red and green are summed in an order that stays within 16 signed bits.
void rgb_8(__m128i y256, __m128i u256, __m128i v256, __m128i& r, __m128i& g, __m128i& b) {
  auto scaled = [](__m128i x256, int k) { return _mm_mulhi_epu16(x256, _mm_set1_epi16(static_cast<short>(k))); };
  const __m128i y1 = scaled(y256, 19077);
  r = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(y1, _mm_set1_epi16(14234)), scaled(v256, 26149)), 6);
  g = _mm_srai_epi16(
      _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(y1, _mm_set1_epi16(8708)), scaled(u256, 6419)), scaled(v256, 13320)), 6);
  // (U * 33050) >> 8 reaches 32922, past the signed range: blue is summed
  // unsigned, with the offset subtracted saturating at 0 (negative sums give
  // 0 either way), and only a result above 255 exceeds 511 after the shift.
  b = _mm_srli_epi16(_mm_subs_epu16(_mm_add_epi16(y1, scaled(u256, 33050)), _mm_set1_epi16(17685)), 6);
}
#endif

}  // namespace

void yuv_row_from_columns_scalar(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                                 const std::uint16_t* v_cols, unsigned width) {
  for (unsigned x = 0; x < width; ++x) write_pixel(rgba + 4 * x, y[x], chroma_at(u_cols, x), chroma_at(v_cols, x));
}

#if defined(__SSE2__)
void yuv_row_from_columns_sse2(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                               const std::uint16_t* v_cols, unsigned width) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi8(static_cast<char>(0xff));
  unsigned x = 0;
  // Sixteen pixels read padded columns up to x / 2 + 9, within the
  // (width + 1) / 2 + 2 there are while x + 16 <= width.
  for (; x + 16 <= width; x += 16) {
    __m128i u_lo, u_hi, v_lo, v_hi;
    chroma_16(u_cols, x / 2, u_lo, u_hi);
    chroma_16(v_cols, x / 2, v_lo, v_hi);
    const __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    __m128i r_lo, g_lo, b_lo, r_hi, g_hi, b_hi;
    rgb_8(_mm_unpacklo_epi8(zero, y16), _mm_slli_epi16(u_lo, 8), _mm_slli_epi16(v_lo, 8), r_lo, g_lo, b_lo);
    rgb_8(_mm_unpackhi_epi8(zero, y16), _mm_slli_epi16(u_hi, 8), _mm_slli_epi16(v_hi, 8), r_hi, g_hi, b_hi);
    const __m128i r = _mm_packus_epi16(r_lo, r_hi), g = _mm_packus_epi16(g_lo, g_hi), b = _mm_packus_epi16(b_lo, b_hi);
    const __m128i rg_lo = _mm_unpacklo_epi8(r, g), rg_hi = _mm_unpackhi_epi8(r, g);
    const __m128i ba_lo = _mm_unpacklo_epi8(b, opaque), ba_hi = _mm_unpackhi_epi8(b, opaque);
    __m128i* dst = reinterpret_cast<__m128i*>(rgba + 4 * x);
    _mm_storeu_si128(dst, _mm_unpacklo_epi16(rg_lo, ba_lo));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(rg_lo, ba_lo));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(rg_hi, ba_hi));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(rg_hi, ba_hi));
  }
  for (; x < width; ++x) write_pixel(rgba + 4 * x, y[x], chroma_at(u_cols, x), chroma_at(v_cols, x));
}
#endif

void yuv_row_from_columns(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                          const std::uint16_t* v_cols, unsigned width) {
#if defined(__SSE2__)
  yuv_row_from_columns_sse2(rgba, y, u_cols, v_cols, width);
#else
  yuv_row_from_columns_scalar(rgba, y, u_cols, v_cols, width);
#endif
}

namespace {

// The two column buffers of one output row.
struct RowColumns {
  std::vector<std::uint16_t> u, v;
  explicit RowColumns(unsigned width) : u(padded_columns(width)), v(padded_columns(width)) {}
};

template <int kNear, int kFar>
void convert_row(RowColumns& cols, std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* un,
                 const std::uint8_t* uf, const std::uint8_t* vn, const std::uint8_t* vf, unsigned width) {
  const unsigned cw = (width + 1) / 2;
  blend_columns<kNear, kFar>(cols.u.data(), un, uf, cw);
  blend_columns<kNear, kFar>(cols.v.data(), vn, vf, cw);
  yuv_row_from_columns(rgba, y, cols.u.data(), cols.v.data(), width);
}

}  // namespace

void yuv_row_one_chroma_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            unsigned width) {
  RowColumns cols(width);
  convert_row<4, 0>(cols, rgba, y, u, u, v, v, width);
}

void yuv_row_two_chroma_rows(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u_near,
                             const std::uint8_t* u_far, const std::uint8_t* v_near, const std::uint8_t* v_far,
                             unsigned width) {
  RowColumns cols(width);
  convert_row<3, 1>(cols, rgba, y, u_near, u_far, v_near, v_far, width);
}

void yuv420_to_rgba(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                    unsigned width, unsigned height, unsigned stride) {
  if (width == 0 || height == 0) return;
  RowColumns cols(width);
  const unsigned cs = stride / 2;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  convert_row<4, 0>(cols, rgba, y, u, u, v, v, width);
  unsigned j = 0;
  for (; 2 * j + 2 < height; ++j) {
    const unsigned r1 = 2 * j + 1, r2 = 2 * j + 2;
    const std::uint8_t *u0 = u + j * cs, *u1 = u + (j + 1) * cs, *v0 = v + j * cs, *v1 = v + (j + 1) * cs;
    convert_row<3, 1>(cols, rgba + r1 * row_bytes, y + r1 * stride, u0, u1, v0, v1, width);
    convert_row<3, 1>(cols, rgba + r2 * row_bytes, y + r2 * stride, u1, u0, v1, v0, width);
  }
  if (height % 2 == 0 && height > 1) {
    const unsigned last = height - 1, c = height / 2 - 1;
    convert_row<4, 0>(cols, rgba + last * row_bytes, y + last * stride, u + c * cs, u + c * cs, v + c * cs, v + c * cs,
                      width);
  }
}

}  // namespace media::vp8
