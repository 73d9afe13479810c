/*
 * Turns dequantised coefficients into residuals and adds them to predicted pixels, clamping to
 * 0..255. The Walsh-Hadamard step supplies the DC values of sixteen blocks, so it has to run
 * before those blocks are transformed. A full block is transformed in place and then added; a
 * block with only a DC skips the transform and has one rounded level added throughout. Except for
 * the Walsh-Hadamard step, the work has a scalar and an SSE2 form, chosen at compile time, and
 * both must give identical results, since decoded frames serve as references for later ones. No
 * state is kept between calls.
 */
#include "vp8/idct.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media::vp8 {
namespace {

// Fractions of 65536: 20091 is about 0.3066 and 35468 about 0.5412. The cosine factor is 1.3066,
// so its whole part is left out and the code adds x back after the shift.
constexpr int kCosPi8Sqrt2Minus1 = 20091;
constexpr int kSinPi8Sqrt2 = 35468;

// Keeps the low 16 bits, so 32768 becomes -32768. The SSE2 first pass wraps the same way, so
// clamping here would make the two forms differ.
std::int16_t s16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace

// Columns first into t, then rows. Result n goes to out[16 * n], the DC slot of block n, so out
// must span sixteen blocks of 16 coefficients; their other entries are untouched.
void iwht4x4(const std::int16_t* in, std::int16_t* out) {
  std::int16_t t[16];
  for (int i = 0; i < 4; ++i) {
    const int a = in[i] + in[12 + i], b = in[4 + i] + in[8 + i];
    const int c = in[4 + i] - in[8 + i], d = in[i] - in[12 + i];
    t[i] = s16(a + b);
    t[4 + i] = s16(c + d);
    t[8 + i] = s16(a - b);
    t[12 + i] = s16(d - c);
  }
  for (int i = 0; i < 4; ++i) {
    const std::int16_t* r = t + 4 * i;
    const int a = r[0] + r[3], b = r[1] + r[2], c = r[1] - r[2], d = r[0] - r[3];
    // Rounds with 3, unlike the 4 of the inverse DCT. A lone in[0] of 80 makes every result (80 +
    // 3) >> 3 = 10.
    out[16 * (4 * i + 0)] = s16((a + b + 3) >> 3);
    out[16 * (4 * i + 1)] = s16((c + d + 3) >> 3);
    out[16 * (4 * i + 2)] = s16((a - b + 3) >> 3);
    out[16 * (4 * i + 3)] = s16((d - c + 3) >> 3);
  }
}

// Vertical pass first, then horizontal. The truncating shifts make the result depend on that
// order, so the passes cannot be swapped.
void idct4x4_scalar(std::int16_t* block) {
  std::int16_t t[16];
  for (int i = 0; i < 4; ++i) {
    const int x0 = block[i], x1 = block[4 + i], x2 = block[8 + i], x3 = block[12 + i];
    const int a1 = x0 + x2, b1 = x0 - x2;
    // The products fit in 32 bits even for x1 = -32768. With x1 = 100 and x3 = 0, c1 is 3546800 >>
    // 16 = 54 and d1 is 100 + 30 = 130.
    const int c1 = ((x1 * kSinPi8Sqrt2) >> 16) - (x3 + ((x3 * kCosPi8Sqrt2Minus1) >> 16));
    const int d1 = (x1 + ((x1 * kCosPi8Sqrt2Minus1) >> 16)) + ((x3 * kSinPi8Sqrt2) >> 16);
    t[i] = s16(a1 + d1);
    t[4 + i] = s16(b1 + c1);
    t[8 + i] = s16(b1 - c1);
    t[12 + i] = s16(a1 - d1);
  }
  for (int i = 0; i < 4; ++i) {
    const int x0 = t[4 * i], x1 = t[4 * i + 1], x2 = t[4 * i + 2], x3 = t[4 * i + 3];
    const int a1 = x0 + x2, b1 = x0 - x2;
    const int c1 = ((x1 * kSinPi8Sqrt2) >> 16) - (x3 + ((x3 * kCosPi8Sqrt2Minus1) >> 16));
    const int d1 = (x1 + ((x1 * kCosPi8Sqrt2Minus1) >> 16)) + ((x3 * kSinPi8Sqrt2) >> 16);
    // Only this pass rounds. A lone DC of 20 passes through the first pass as 20 and gives (20 +
    // 4) >> 3 = 3 everywhere, which is why DC-only blocks can skip the transform.
    block[4 * i] = s16((a1 + d1 + 4) >> 3);
    block[4 * i + 1] = s16((b1 + c1 + 4) >> 3);
    block[4 * i + 2] = s16((b1 - c1 + 4) >> 3);
    block[4 * i + 3] = s16((a1 - d1 + 4) >> 3);
  }
}

void add_residue_scalar(std::uint8_t* dst, int stride, const std::int16_t* residual) {
  for (int r = 0; r < 4; ++r, dst += stride, residual += 4)
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::clamp(dst[c] + residual[c], 0, 255));
}

void add_dc_residue_scalar(std::uint8_t* dst, int stride, std::int16_t dc) {
  // The shift rounds towards minus infinity: a dc of -20 gives -16 >> 3 = -2.
  const int v = (dc + 4) >> 3;
  for (int r = 0; r < 4; ++r, dst += stride)
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::clamp(dst[c] + v, 0, 255));
}

#if defined(__SSE2__)
namespace {

// x * 35468 >> 16 and x * 20091 >> 16 on 16-bit lanes, exactly: 35468 is
// 65536 - 30068, and the x * 65536 part adds x itself to the high half.
__m128i mul_sin(__m128i x) { return _mm_add_epi16(_mm_mulhi_epi16(x, _mm_set1_epi16(-30068)), x); }
// 20091 fits a signed 16-bit lane, so the high half of the product needs no correction, unlike in
// mul_sin.
__m128i mul_cos_minus1(__m128i x) { return _mm_mulhi_epi16(x, _mm_set1_epi16(kCosPi8Sqrt2Minus1)); }

// Four vectors whose low four lanes are v0..v3 to two vectors holding the
// 4x4 transpose, rows 0-1 and rows 2-3.
void transpose4x4_epi16(__m128i v0, __m128i v1, __m128i v2, __m128i v3, __m128i& rows01, __m128i& rows23) {
  // a holds v0 and v1, b holds v2 and v3. lo then pairs v0 with v2 and hi pairs v1 with v3, so
  // interleaving them starts with v0[0] v1[0] v2[0] v3[0], the first row.
  const __m128i a = _mm_unpacklo_epi64(v0, v1), b = _mm_unpacklo_epi64(v2, v3);
  const __m128i lo = _mm_unpacklo_epi16(a, b), hi = _mm_unpackhi_epi16(a, b);
  rows01 = _mm_unpacklo_epi16(lo, hi);
  rows23 = _mm_unpackhi_epi16(lo, hi);
}

// Doubling each lane puts the value in the upper half of 32 bits; the arithmetic shift then brings
// it down with its sign.
__m128i widen_lo(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
__m128i widen_hi(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }
// (v + 4) >> 3 of 32-bit lanes, kept to their low 16 bits as the scalar form keeps them.
__m128i round_to_s16(__m128i v) {
  v = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(4)), 3);
  // Sign-extends the low half so that the signed pack in idct4x4_sse2 cannot saturate.
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// memcpy lets p have any alignment, which pixel rows need.
std::uint32_t load4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void store4(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Adds two rows of residuals (`res`, eight lanes) to two 4-pixel rows, with
// the saturation giving the clamp to 0..255.
void add_two_rows(std::uint8_t* row0, std::uint8_t* row1, __m128i res) {
  const __m128i px = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(load4(row0))), _mm_cvtsi32_si128(static_cast<int>(load4(row1)))),
      _mm_setzero_si128());
  // The saturating add matters for large residuals: 255 + 32767 stays at 32767 and packs to 255,
  // where a wrapping add would turn negative and pack to 0.
  const __m128i sum = _mm_packus_epi16(_mm_adds_epi16(px, res), _mm_setzero_si128());
  store4(row0, static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum)));
  store4(row1, static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sum, 4))));
}

}  // namespace

// The first pass wraps in 16 bits as the scalar form's stores do; the second
// widens its sums to 32 bits before the rounding shift, which does not commute
// with the wrap.
void idct4x4_sse2(std::int16_t* block) {
  // Each load takes one row of four coefficients, so the first pass handles all four columns at
  // once.
  const __m128i x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block));
  const __m128i x1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 4));
  const __m128i x2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 8));
  const __m128i x3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 12));
  const __m128i a1 = _mm_add_epi16(x0, x2), b1 = _mm_sub_epi16(x0, x2);
  const __m128i c1 = _mm_sub_epi16(mul_sin(x1), _mm_add_epi16(x3, mul_cos_minus1(x3)));
  const __m128i d1 = _mm_add_epi16(_mm_add_epi16(x1, mul_cos_minus1(x1)), mul_sin(x3));
  __m128i c01, c23;  // columns 0-1 and 2-3 of the first pass, one lane per row
  // After the transpose each lane belongs to one row, so the second pass again runs across whole
  // registers.
  transpose4x4_epi16(_mm_add_epi16(a1, d1), _mm_add_epi16(b1, c1), _mm_sub_epi16(b1, c1), _mm_sub_epi16(a1, d1), c01,
                     c23);
  // Both products are smaller in magnitude than their input and fit 16 bits, so they are taken
  // before widening; only the sums need 32 bits.
  const __m128i s01 = mul_sin(c01), s23 = mul_sin(c23);
  const __m128i k01 = mul_cos_minus1(c01), k23 = mul_cos_minus1(c23);
  const __m128i y0 = widen_lo(c01), y1 = widen_hi(c01), y2 = widen_lo(c23), y3 = widen_hi(c23);
  const __m128i a = _mm_add_epi32(y0, y2), b = _mm_sub_epi32(y0, y2);
  const __m128i c = _mm_sub_epi32(widen_hi(s01), _mm_add_epi32(y3, widen_hi(k23)));
  const __m128i d = _mm_add_epi32(_mm_add_epi32(y1, widen_hi(k01)), widen_hi(s23));
  const __m128i o0 = round_to_s16(_mm_add_epi32(a, d)), o1 = round_to_s16(_mm_add_epi32(b, c));
  const __m128i o2 = round_to_s16(_mm_sub_epi32(b, c)), o3 = round_to_s16(_mm_sub_epi32(a, d));
  __m128i rows01, rows23;
  // The o vectors hold output columns, so a second transpose is needed to store rows.
  transpose4x4_epi16(_mm_packs_epi32(o0, o0), _mm_packs_epi32(o1, o1), _mm_packs_epi32(o2, o2),
                     _mm_packs_epi32(o3, o3), rows01, rows23);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block), rows01);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8), rows23);
}

void add_residue_sse2(std::uint8_t* dst, int stride, const std::int16_t* residual) {
  add_two_rows(dst, dst + stride, _mm_loadu_si128(reinterpret_cast<const __m128i*>(residual)));
  add_two_rows(dst + 2 * stride, dst + 3 * stride, _mm_loadu_si128(reinterpret_cast<const __m128i*>(residual + 8)));
}

void add_dc_residue_sse2(std::uint8_t* dst, int stride, std::int16_t dc) {
  // The sum is taken in int, so a dc of 32767 gives 4096 instead of wrapping.
  const __m128i v = _mm_set1_epi16(static_cast<short>((dc + 4) >> 3));
  add_two_rows(dst, dst + stride, v);
  add_two_rows(dst + 2 * stride, dst + 3 * stride, v);
}

// count must be 2 or 4: any value but 4 takes the 8-pixel path, which reads two blocks and writes
// 8 pixels per row. Levels come from the first coefficient of each block, 16 entries apart.
void add_dc_residues_sse2(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count) {
  auto level = [&](int j) { return static_cast<short>((blocks[16 * j] + 4) >> 3); };
  const __m128i zero = _mm_setzero_si128();
  const short l0 = level(0), l1 = level(1);
  const __m128i lo = _mm_setr_epi16(l0, l0, l0, l0, l1, l1, l1, l1);
  if (count == 4) {
    const short l2 = level(2), l3 = level(3);
    const __m128i hi = _mm_setr_epi16(l2, l2, l2, l2, l3, l3, l3, l3);
    for (int r = 0; r < 4; ++r, dst += stride) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
      const __m128i a = _mm_adds_epi16(_mm_unpacklo_epi8(px, zero), lo);
      const __m128i b = _mm_adds_epi16(_mm_unpackhi_epi8(px, zero), hi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(a, b));
    }
    return;
  }
  for (int r = 0; r < 4; ++r, dst += stride) {
    const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    const __m128i a = _mm_adds_epi16(_mm_unpacklo_epi8(px, zero), lo);
    // Stores just the low 8 bytes, leaving the pixels to the right alone.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(a, a));
  }
}
#endif

void add_dc_residues_scalar(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count) {
  for (int j = 0; j < count; ++j) add_dc_residue_scalar(dst + 4 * j, stride, blocks[16 * j]);
}

// Callers must keep to a count of 2 or 4, as the SSE2 form requires, although the scalar form
// takes others. A block whose DC is 0 gets level 4 >> 3 = 0, so its pixels stay as they are.
void add_dc_residues(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count) {
#if defined(__SSE2__)
  add_dc_residues_sse2(dst, stride, blocks, count);
#else
  add_dc_residues_scalar(dst, stride, blocks, count);
#endif
}

void idct4x4(std::int16_t* block) {
#if defined(__SSE2__)
  idct4x4_sse2(block);
#else
  idct4x4_scalar(block);
#endif
}

void add_residue(std::uint8_t* dst, int stride, const std::int16_t* residual) {
#if defined(__SSE2__)
  add_residue_sse2(dst, stride, residual);
#else
  add_residue_scalar(dst, stride, residual);
#endif
}

void add_dc_residue(std::uint8_t* dst, int stride, std::int16_t dc) {
#if defined(__SSE2__)
  add_dc_residue_sse2(dst, stride, dc);
#else
  add_dc_residue_scalar(dst, stride, dc);
#endif
}

// dst must already point at block k's pixels; k selects only the mask bit and the coefficients.
// For k = 5 these are bit 0x20 and the 16 entries from coeffs[80]. A block not marked DC-only must
// already be inverse-transformed, while a DC-only one still holds its raw coefficient.
void add_block_residue(std::uint8_t* dst, int stride, const std::int16_t* coeffs, int k, std::uint32_t residual_mask,
                       std::uint32_t dc_only_mask) {
  if (!(residual_mask >> k & 1)) return;
  if (dc_only_mask >> k & 1)
    add_dc_residue(dst, stride, coeffs[16 * k]);
  else
    add_residue(dst, stride, coeffs + 16 * k);
}

}  // namespace media::vp8
