// The box blur: three box passes per axis approximate a Gaussian (the CSS
// blur() filter, Filter Effects Module Level 1, section 13.1).
#include <algorithm>
#include <cmath>
#include <vector>

#include "paint/canvas.h"
#include "raster/pixel_store.h"

namespace paint {

namespace {

// One line of n pixels whose first byte is at `src` (and `dst`), `step` bytes apart.
void blur_line(const uint8_t* src, uint8_t* dst, size_t n, size_t step, int64_t r) {
  // 64-bit sums: for large radii the window's sums pass 2^32.
  uint64_t a = 0, sr = 0, sg = 0, sb = 0;
  auto add = [&](size_t k, int64_t times) {
    const uint8_t* p = src + k * step;
    const uint64_t t = static_cast<uint64_t>(times), al = p[3];
    a += al * t, sr += p[0] * al * t, sg += p[1] * al * t, sb += p[2] * al * t;
  };
  auto remove = [&](size_t k) {
    const uint8_t* p = src + k * step;
    const uint64_t al = p[3];
    a -= al, sr -= p[0] * al, sg -= p[1] * al, sb -= p[2] * al;
  };
  const int64_t last = static_cast<int64_t>(n) - 1;
  // The window of position 0: r copies of pixel 0 on the left, pixels 0 .. min(r, last),
  // and the clamped copies of the last pixel beyond it.
  add(0, r);
  for (int64_t k = 0; k <= std::min(r, last); ++k) add(static_cast<size_t>(k), 1);
  if (r > last) add(static_cast<size_t>(last), r - last);
  const uint64_t count = 2 * static_cast<uint64_t>(r) + 1;
  for (size_t m = 0; m < n; ++m) {
    uint8_t* out = dst + m * step;
    if (a > 0) {
      out[0] = static_cast<uint8_t>(sr / a);
      out[1] = static_cast<uint8_t>(sg / a);
      out[2] = static_cast<uint8_t>(sb / a);
    }
    out[3] = static_cast<uint8_t>(a / count);
    const int64_t mi = static_cast<int64_t>(m);
    remove(static_cast<size_t>(std::clamp<int64_t>(mi - r, 0, last)));
    add(static_cast<size_t>(std::clamp<int64_t>(mi + r + 1, 0, last)), 1);
  }
}

}  // namespace

void Canvas::box_blur_pass(int32_t r, bool horizontal) {
  if (pixels.empty() || r < 0) return;
  const std::vector<uint8_t> copy = pixels;
  if (horizontal) {
    for (uint32_t y = 0; y < height; ++y)
      blur_line(copy.data() + byte_offset(0, y), pixels.data() + byte_offset(0, y), width, 4, r);
  } else {
    const size_t stride = size_t{width} * 4;
    for (uint32_t x = 0; x < width; ++x)
      blur_line(copy.data() + size_t{x} * 4, pixels.data() + size_t{x} * 4, height, stride, r);
  }
}

void Canvas::blur(float radius) {
  const float rounded = std::isnan(radius) ? 1.0f : std::max(std::round(radius), 1.0f);
  const int32_t r = raster::saturate_i32(rounded);
  if (width == 0 || height == 0) return;
  if (GpuBlurHook hook = gpu_blur_hook(); hook && hook(*this, radius)) return;
  for (int pass = 0; pass < 3; ++pass) {
    box_blur_pass(r, true);
    box_blur_pass(r, false);
  }
}

}  // namespace paint
