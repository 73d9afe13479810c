// The background colour seen through the decoded mask image (CSS Masking 1
// §7.1, the image fitted inside the border box and centred, alpha only),
// made into one picture of the colour.
#include <algorithm>
#include <cmath>
#include <vector>

#include "css/computed_style.h"
#include "paint/color_parse.h"
#include "painter/background_parts.h"

namespace paint {

namespace {

// The picture's longer side at most. It is stretched over the border box
// and sampled nearest, so a huge box looks the same at a bounded cost.
constexpr float kMaxMaskPicture = 4096;

std::uint32_t picture_side(float length) {
  const float rounded = std::round(length);
  if (!(rounded >= 1)) return 1;
  return rounded >= kMaxMaskPicture ? static_cast<std::uint32_t>(kMaxMaskPicture)
                                    : static_cast<std::uint32_t>(rounded);
}

}  // namespace

void push_masked_background(const BoxContext& ctx) {
  auto value = ctx.get(css::PropertyId::kBackgroundColor);
  if (!value) return;
  const Color color = parse_css_color(*value).value_or(ctx.current_color);
  const layout::BoxBitmap& mask = *ctx.box.mask_image;
  const float bw = ctx.border_box.width, bh = ctx.border_box.height;
  if (!std::isfinite(bw) || !std::isfinite(bh)) return;
  if (!(bw >= 1) || !(bh >= 1) || color.a == 0 || mask.width == 0 || mask.height == 0 || !mask.rgba) return;

  const float longer = std::max(bw, bh);
  const float fit = longer > kMaxMaskPicture ? kMaxMaskPicture / longer : 1.0f;
  const std::uint32_t w = picture_side(bw * fit), h = picture_side(bh * fit);
  const float mw = static_cast<float>(mask.width), mh = static_cast<float>(mask.height);
  const float s = std::min(static_cast<float>(w) / mw, static_cast<float>(h) / mh);
  const float ox = (static_cast<float>(w) - s * mw) * 0.5f, oy = (static_cast<float>(h) - s * mh) * 0.5f;
  const std::vector<std::uint8_t>& source = *mask.rgba;

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::uint32_t j = 0; j < h; ++j) {
    const float sy = (static_cast<float>(j) - oy) / s;
    if (!(sy >= 0 && sy < mh)) continue;
    const std::size_t row = static_cast<std::size_t>(sy) * mask.width;
    for (std::uint32_t i = 0; i < w; ++i) {
      const float sx = (static_cast<float>(i) - ox) / s;
      if (!(sx >= 0 && sx < mw)) continue;
      const std::size_t at = (row + static_cast<std::size_t>(sx)) * 4 + 3;
      if (at >= source.size()) continue;
      const std::uint32_t am = source[at];
      if (am == 0) continue;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(j) * w + i) * 4];
      p[0] = color.r;
      p[1] = color.g;
      p[2] = color.b;
      p[3] = static_cast<std::uint8_t>((am * color.a * 32897u) >> 23);
    }
  }
  ctx.out.push(Image{ctx.border_box, w, h, PixelBuffer(std::move(pixels)), ctx.radii});
}

}  // namespace paint
