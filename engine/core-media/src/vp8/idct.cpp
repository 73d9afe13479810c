#include "vp8/idct.h"

#include <algorithm>

namespace media::vp8 {
namespace {

constexpr int kCosPi8Sqrt2Minus1 = 20091;
constexpr int kSinPi8Sqrt2 = 35468;

std::int16_t s16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace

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
    out[16 * (4 * i + 0)] = s16((a + b + 3) >> 3);
    out[16 * (4 * i + 1)] = s16((c + d + 3) >> 3);
    out[16 * (4 * i + 2)] = s16((a - b + 3) >> 3);
    out[16 * (4 * i + 3)] = s16((d - c + 3) >> 3);
  }
}

void idct4x4(std::int16_t* block) {
  std::int16_t t[16];
  for (int i = 0; i < 4; ++i) {
    const int x0 = block[i], x1 = block[4 + i], x2 = block[8 + i], x3 = block[12 + i];
    const int a1 = x0 + x2, b1 = x0 - x2;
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
    block[4 * i] = s16((a1 + d1 + 4) >> 3);
    block[4 * i + 1] = s16((b1 + c1 + 4) >> 3);
    block[4 * i + 2] = s16((b1 - c1 + 4) >> 3);
    block[4 * i + 3] = s16((a1 - d1 + 4) >> 3);
  }
}

void add_residue(std::uint8_t* dst, int stride, const std::int16_t* residual) {
  for (int r = 0; r < 4; ++r, dst += stride, residual += 4)
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::clamp(dst[c] + residual[c], 0, 255));
}

void add_dc_residue(std::uint8_t* dst, int stride, std::int16_t dc) {
  const int v = (dc + 4) >> 3;
  for (int r = 0; r < 4; ++r, dst += stride)
    for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::clamp(dst[c] + v, 0, 255));
}

void add_block_residue(std::uint8_t* dst, int stride, const std::int16_t* coeffs, int k, std::uint32_t residual_mask,
                       std::uint32_t dc_only_mask) {
  if (!(residual_mask >> k & 1)) return;
  if (dc_only_mask >> k & 1)
    add_dc_residue(dst, stride, coeffs[16 * k]);
  else
    add_residue(dst, stride, coeffs + 16 * k);
}

}  // namespace media::vp8
