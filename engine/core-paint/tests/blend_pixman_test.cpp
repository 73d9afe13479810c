// The separable blend modes against pixman's PDF operators on the same pixel
// pairs, opaque over opaque. (Under a translucent layer pixel the mix colour
// and the store each truncate to a byte, so results may sit up to 2 below
// pixman's rounded ones.)
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>

#include "paint/filters.h"

namespace paint {
namespace {

constexpr pixman_op_t kPixmanOps[] = {
    PIXMAN_OP_MULTIPLY,    PIXMAN_OP_SCREEN,      PIXMAN_OP_OVERLAY,    PIXMAN_OP_DARKEN,
    PIXMAN_OP_LIGHTEN,     PIXMAN_OP_COLOR_DODGE, PIXMAN_OP_COLOR_BURN, PIXMAN_OP_HARD_LIGHT,
    PIXMAN_OP_SOFT_LIGHT,  PIXMAN_OP_DIFFERENCE,  PIXMAN_OP_EXCLUSION,
};

uint32_t premultiplied_argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return uint32_t{a} << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// One row of pixel pairs composited by pixman: the layer pixels over the
// backdrop row with operator `op`.
std::vector<uint32_t> pixman_row(pixman_op_t op, std::vector<uint32_t> backdrop, std::vector<uint32_t> source) {
  const int n = static_cast<int>(backdrop.size());
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, backdrop.data(), n * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, n, 1, source.data(), n * 4);
  pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, n, 1);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return backdrop;
}

TEST(BlendModes, AgreeWithPixmanWithinOnePerChannelOverOpaqueBackdrops) {
  std::vector<uint8_t> values;
  for (int v = 0; v <= 255; v += 5) values.push_back(static_cast<uint8_t>(v));
  {
    const uint8_t alpha = 255;
    // Every pair (backdrop, layer) of the values, the three channels rotated so
    // each channel sees other pairs.
    std::vector<std::array<uint8_t, 3>> backdrops, sources;
    for (uint8_t cb : values)
      for (uint8_t cs : values) {
        backdrops.push_back({cb, cs, static_cast<uint8_t>(255 - cb)});
        sources.push_back({cs, cb, static_cast<uint8_t>(255 - cs)});
      }
    std::vector<uint32_t> pix_backdrop, pix_source;
    for (size_t i = 0; i < backdrops.size(); ++i) {
      pix_backdrop.push_back(premultiplied_argb(backdrops[i][0], backdrops[i][1], backdrops[i][2], 255));
      pix_source.push_back(premultiplied_argb(sources[i][0], sources[i][1], sources[i][2], alpha));
    }
    for (int mode = 0; mode <= 10; ++mode) {
      const std::vector<uint32_t> expected = pixman_row(kPixmanOps[mode], pix_backdrop, pix_source);
      Canvas canvas = Canvas::new_transparent(static_cast<uint32_t>(backdrops.size()), 1);
      Canvas layer = Canvas::new_transparent(static_cast<uint32_t>(backdrops.size()), 1);
      for (size_t i = 0; i < backdrops.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
          canvas.pixels[i * 4 + k] = backdrops[i][k];
          layer.pixels[i * 4 + k] = sources[i][k];
        }
        canvas.pixels[i * 4 + 3] = 255;
        layer.pixels[i * 4 + 3] = alpha;
      }
      mix_blended_layer(canvas, layer, 0, 0, static_cast<BlendMode>(mode));
      for (size_t i = 0; i < backdrops.size(); ++i) {
        const uint32_t e = expected[i];
        const int want[3] = {int(e >> 16 & 0xFF), int(e >> 8 & 0xFF), int(e & 0xFF)};
        for (int k = 0; k < 3; ++k)
          ASSERT_LE(std::abs(int(canvas.pixels[i * 4 + k]) - want[k]), 1)
              << "got " << int(canvas.pixels[i * 4 + k]) << " want " << want[k] << " mode " << mode << " backdrop " << int(backdrops[i][k]) << " layer "
              << int(sources[i][k]) << " channel " << k;
        ASSERT_EQ(canvas.pixels[i * 4 + 3], 255);
      }
    }
  }
}

}  // namespace
}  // namespace paint
