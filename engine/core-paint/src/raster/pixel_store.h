// The integer source-over store every raster routine writes through, with
// the per-channel division by the output alpha done by exact reciprocals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "paint/canvas.h"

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
[[gnu::always_inline]] inline void store_over(uint8_t* px, uint32_t r, uint32_t g, uint32_t b, uint32_t sa) {
  const uint32_t da = px[3];
  if (sa == 255) {
    // Nothing of the destination remains: D = 0 and oa = 255.
    px[0] = static_cast<uint8_t>(r), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(b), px[3] = 255;
    return;
  }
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

// Stores one colour (packed r | g << 8 | b << 16) at source alpha sa (1..255)
// over `count` consecutive pixels; the same bytes as store_over on each.
void store_run(uint8_t* px, size_t count, uint32_t color, uint32_t sa);

// The canvas store of one pixel (Canvas::blend_pixel), inline for the kernels.
[[gnu::always_inline]] inline void blend_into(Canvas& canvas, int32_t x, int32_t y, uint32_t color, uint8_t coverage) {
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= canvas.width || static_cast<uint32_t>(y) >= canvas.height)
    return;
  const uint32_t p = uint32_t{coverage} * (color >> 24);
  if (p < 255) return;
  const size_t at = canvas.byte_offset(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  store_over(canvas.pixels.data() + at, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, p / 255);
  if (p > 3314 && canvas.ids) (*canvas.ids)[at / 4] = canvas.current_id;
}

// A run of one row at full coverage: the store with sa = the colour's alpha.
inline void fill_row_run(Canvas& canvas, int32_t row, int32_t col0, int32_t col1, uint32_t color) {
  const uint32_t a = color >> 24;
  if (a == 0 || col0 >= col1) return;
  const size_t at = canvas.byte_offset(static_cast<uint32_t>(col0), static_cast<uint32_t>(row));
  const size_t run = static_cast<size_t>(col1 - col0);
  store_run(canvas.pixels.data() + at, run, color, a);
  if (a >= 13 && canvas.ids) {
    uint32_t* tag = canvas.ids->data() + at / 4;
    for (size_t i = 0; i < run; ++i) tag[i] = canvas.current_id;
  }
}

// Saturating truncation toward zero: NaN gives 0, values beyond the i32 range its nearest end.
inline int32_t saturate_i32(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v < -2147483648.0f) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

}  // namespace paint::raster
