// The integer source-over store every raster routine writes through, with
// the per-channel division by the output alpha done by exact reciprocals.
#pragma once

#include <array>
#include <cstdint>

namespace paint::raster {

// floor(x / d) == (x * kReciprocal[d]) >> 25 for every x < 2^17 and d in 1..255:
// with m = ceil(2^25 / d) the error x·(m·d − 2^25) stays below 2^25.
inline constexpr std::array<uint64_t, 256> kReciprocal = [] {
  std::array<uint64_t, 256> t{};
  for (uint64_t d = 1; d < 256; ++d) t[d] = ((uint64_t{1} << 25) + d - 1) / d;
  return t;
}();

inline uint32_t divide_by_alpha(uint32_t x, uint32_t d) {
  return static_cast<uint32_t>((x * kReciprocal[d]) >> 25);
}

// Source-over of (r, g, b) at source alpha sa (1..255) onto one RGBA pixel:
// D = (255 − sa) · da, oa = sa + D / 255, each channel
// (sc · sa + D · dc / 255) / oa capped at 255, alpha oa.
inline void store_over(uint8_t* px, uint32_t r, uint32_t g, uint32_t b, uint32_t sa) {
  const uint32_t da = px[3];
  if (da == 255) {
    // D = (255 − sa) · 255, so D · dc / 255 = (255 − sa) · dc and oa = 255.
    const uint32_t keep = 255 - sa;
    px[0] = static_cast<uint8_t>((r * sa + keep * px[0]) / 255);
    px[1] = static_cast<uint8_t>((g * sa + keep * px[1]) / 255);
    px[2] = static_cast<uint8_t>((b * sa + keep * px[2]) / 255);
    return;
  }
  const uint32_t d = (255 - sa) * da;
  const uint32_t oa = sa + d / 255;
  const uint32_t c0 = divide_by_alpha(r * sa + d * px[0] / 255, oa);
  const uint32_t c1 = divide_by_alpha(g * sa + d * px[1] / 255, oa);
  const uint32_t c2 = divide_by_alpha(b * sa + d * px[2] / 255, oa);
  px[0] = static_cast<uint8_t>(c0 > 255 ? 255 : c0);
  px[1] = static_cast<uint8_t>(c1 > 255 ? 255 : c1);
  px[2] = static_cast<uint8_t>(c2 > 255 ? 255 : c2);
  px[3] = static_cast<uint8_t>(oa);
}

// Saturating truncation toward zero: NaN gives 0, values beyond the i32 range its nearest end.
inline int32_t saturate_i32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v < -2147483648.0f) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

}  // namespace paint::raster
