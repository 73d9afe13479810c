// Image items: nearest-neighbour scaling of straight-alpha RGBA8 pixels into
// the item's rect, the alpha shaped by the rounded box when it has radii.
#include <algorithm>
#include <cmath>

#include "paint/coverage.h"
#include "raster/draw_items.h"
#include "raster/pixel_store.h"

namespace paint::raster {

void draw_image(Canvas& canvas, const Image& item) {
  const Rect& rect = item.rect;
  if (item.width == 0 || item.height == 0 || !(rect.width >= 1) || !(rect.height >= 1)) return;
  const int64_t dw = saturate_i32(rect.width), dh = saturate_i32(rect.height);
  if (dw <= 0 || dh <= 0) return;
  const int64_t x0 = saturate_i32(rect.x), y0 = saturate_i32(rect.y);
  bool rounded = false;
  for (const Point& p : item.radius.c) rounded = rounded || p.x > 0 || p.y > 0;
  const RoundedBox box = RoundedBox::make_general(rect.x, rect.y, rect.width, rect.height, item.radius);
  // Only the destination pixels inside the canvas are walked.
  const int64_t i0 = std::max<int64_t>(0, -x0), i1 = std::min<int64_t>(dw, int64_t{canvas.width} - x0);
  const int64_t j0 = std::max<int64_t>(0, -y0), j1 = std::min<int64_t>(dh, int64_t{canvas.height} - y0);
  const std::span<const uint8_t> texels = item.rgba.bytes();
  const uint64_t w = item.width, h = item.height;
  for (int64_t j = j0; j < j1; ++j) {
    // Source indices in 64 bits: j × height can pass 2^32 for large images drawn large.
    const uint64_t sy = std::min(static_cast<uint64_t>(j) * h / static_cast<uint64_t>(dh), h - 1);
    for (int64_t i = i0; i < i1; ++i) {
      const uint64_t sx = std::min(static_cast<uint64_t>(i) * w / static_cast<uint64_t>(dw), w - 1);
      const uint64_t at = (sy * w + sx) * 4;
      if (at + 3 >= texels.size()) continue;
      uint32_t a = texels[at + 3];
      if (rounded && a != 0) {
        const float px = (static_cast<float>(i) + rect.x) + 0.5f;
        const float py = (static_cast<float>(j) + rect.y) + 0.5f;
        const float d = box.signed_distance(px, py);
        const float coverage = std::min(std::max(0.5f - d, 0.0f), 1.0f);
        const float v = std::min(std::max(static_cast<float>(a) * coverage, 0.0f), 255.0f);
        a = v > 0 ? static_cast<uint32_t>(v) : 0;
      }
      if (a == 0) continue;
      const uint32_t color = uint32_t{texels[at]} | uint32_t{texels[at + 1]} << 8 | uint32_t{texels[at + 2]} << 16 |
                             a << 24;
      blend_into(canvas, static_cast<int32_t>(x0 + i), static_cast<int32_t>(y0 + j), color, 255);
    }
  }
}

}  // namespace paint::raster
