/*
 * Allocates RGBA8 canvases, composites one canvas onto another and fills single pixels or
 * rectangles. Blits work directly on the byte rows, while pixel and rectangle fills clip or
 * forward here and leave the blending to the pixel store. A per-thread slot also holds the GPU
 * blur hook, so a hook set on one thread is not seen from another.
 */
#include "paint/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/thread_cell.h"
#include "raster/pixel_store.h"

namespace paint {

namespace {

Canvas make_canvas(uint32_t width, uint32_t height, uint8_t fill) {
  Canvas c;
  // The product is taken in 64 bits, since two 32-bit sides can overflow 32. An empty or too large
  // size returns the default-constructed canvas, so callers must check what they got.
  const uint64_t count = uint64_t{width} * height;
  if (count == 0 || count >= kMaxCanvasPixels) return c;
  c.width = width;
  c.height = height;
  c.pixels.assign(count * 4, fill);
  return c;
}

}  // namespace

Canvas Canvas::new_transparent(uint32_t width, uint32_t height) { return make_canvas(width, height, 0); }
Canvas Canvas::new_white(uint32_t width, uint32_t height) { return make_canvas(width, height, 0xFF); }

void Canvas::blit(const Canvas& src, int64_t x, int64_t y, float opacity, bool copy_when_opaque) {
  // Written as !(o > 0) so that NaN counts as 0.
  const float o = !(opacity > 0) ? 0.0f : std::min(opacity, 1.0f);
  // Opacity as a 16-bit fraction: 1.0 gives 65536 and 0.5 gives 32768.
  const uint32_t q = static_cast<uint32_t>(std::floor(65536.0f * o + 0.5f));
  // Clips to both canvases. With x = -3 and a source 10 wide, columns 0 to 6 are written, read
  // from source column 3 on.
  const int64_t col0 = std::max<int64_t>(x, 0);
  const int64_t col1 = std::min<int64_t>(width, x + int64_t{src.width});
  const int64_t row0 = std::max<int64_t>(y, 0);
  const int64_t row1 = std::min<int64_t>(height, y + int64_t{src.height});
  if (col0 >= col1 || row0 >= row1 || src.pixels.empty()) return;
  const size_t run = static_cast<size_t>(col1 - col0) * 4;
  for (int64_t row = row0; row < row1; ++row) {
    uint8_t* d = pixels.data() + byte_offset(static_cast<uint32_t>(col0), static_cast<uint32_t>(row));
    const uint8_t* s =
        src.pixels.data() + src.byte_offset(static_cast<uint32_t>(col0 - x), static_cast<uint32_t>(row - y));
    // The copy replaces alpha too, so transparent source pixels erase what was there. The rows
    // must not overlap, as memcpy requires.
    if (copy_when_opaque && o >= 1) {
      std::memcpy(d, s, run);
      continue;
    }
    for (size_t i = 0; i < run; i += 4) {
      // Source alpha scales the weight, rounded: q = 32768 with alpha 255 gives w = 32768. Every
      // sum below stays within 32 bits.
      const uint32_t w = (q * s[i + 3] + 127) / 255;
      if (w == 0) continue;
      for (int c = 0; c < 3; ++c) d[i + c] = static_cast<uint8_t>((s[i + c] * w + d[i + c] * (65536 - w) + 32768) >> 16);
      d[i + 3] = static_cast<uint8_t>((255 * w + d[i + 3] * (65536 - w) + 32768) >> 16);
    }
  }
}

}  // namespace paint

namespace paint {

void Canvas::blend_pixel(int32_t x, int32_t y, uint32_t color, uint8_t coverage) {
  raster::blend_into(*this, x, y, color, coverage);
}

void Canvas::fill_rect(float x, float y, float w, float h, uint32_t color) {
  using raster::saturate_i32;
  // Edges truncate to whole pixels with no partial coverage: x = 1.7 and w = 2 fill columns 1 and
  // 2.
  const int32_t row0 = saturate_i32(std::max(y, 0.0f));
  const int32_t row1 = saturate_i32(std::min(y + h, static_cast<float>(height)));
  const int32_t col0 = saturate_i32(std::max(x, 0.0f));
  const int32_t col1 = saturate_i32(std::min(x + w, static_cast<float>(width)));
  const uint32_t a = color >> 24;
  if (row0 >= row1 || a == 0 || col0 >= col1) return;
  for (int32_t row = row0; row < row1; ++row) raster::fill_row_run(*this, row, col0, col1, color);
}

namespace {
thread_local base::ThreadCell<GpuBlurHook> thread_blur_hook;
}  // namespace

void set_gpu_blur_hook(GpuBlurHook hook) { *thread_blur_hook.borrow_mut() = hook; }
GpuBlurHook gpu_blur_hook() { return *thread_blur_hook.borrow(); }

}  // namespace paint
