#include <gtest/gtest.h>

#include <cmath>

#include "paint/filters.h"

namespace paint {
namespace {

Canvas one_pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Canvas c = Canvas::new_transparent(1, 1);
  c.pixels = {r, g, b, a};
  return c;
}

TEST(ColorFilter, Formulas) {
  struct Case {
    FilterKind kind;
    float amount;
    std::array<uint8_t, 4> in, out;
  };
  for (const Case& c : {
           Case{FilterKind::Grayscale, 1, {255, 0, 0, 255}, {54, 54, 54, 255}},
           Case{FilterKind::Invert, 1, {0, 255, 10, 200}, {255, 0, 245, 200}},
           Case{FilterKind::Invert, 0.5f, {0, 0, 0, 255}, {127, 127, 127, 255}},
           Case{FilterKind::Opacity, 0.5f, {9, 8, 7, 255}, {9, 8, 7, 127}},
           Case{FilterKind::Contrast, 2, {200, 100, 128, 255}, {255, 72, 128, 255}},
           Case{FilterKind::Brightness, 0.5f, {200, 101, 0, 3}, {100, 50, 0, 3}},
           Case{FilterKind::Saturate, 0, {255, 0, 0, 255}, {54, 54, 54, 255}},
           Case{FilterKind::Sepia, 1, {255, 255, 255, 255}, {255, 255, 238, 255}},
           Case{FilterKind::Brightness, NAN, {200, 100, 0, 255}, {0, 0, 0, 255}},
       }) {
    Canvas p = one_pixel(c.in[0], c.in[1], c.in[2], c.in[3]);
    apply_color_filter(p, static_cast<uint32_t>(c.kind), c.amount);
    EXPECT_EQ(p.pixels, std::vector<uint8_t>(c.out.begin(), c.out.end())) << int(c.kind) << " " << c.amount;
  }
  // HueRotate 0 is the identity; unknown tags change nothing.
  Canvas any = Canvas::new_transparent(16, 16);
  for (size_t i = 0; i < any.pixels.size(); ++i) any.pixels[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> before = any.pixels;
  apply_color_filter(any, 8, 0);
  apply_color_filter(any, 0, 3);
  apply_color_filter(any, 9, 3);
  EXPECT_EQ(any.pixels, before);
}

TEST(Blur, OnePassSpreadsARedPixelAndKeepsTransparentColours) {
  Canvas c = Canvas::new_transparent(5, 1);
  for (uint32_t x = 0; x < 5; ++x) c.pixels[x * 4 + 1] = 77;  // colour bytes under alpha 0
  c.pixels[8] = 255, c.pixels[9] = 0, c.pixels[11] = 255;
  c.box_blur_pass(1, true);
  for (uint32_t x = 1; x <= 3; ++x) {
    EXPECT_EQ(c.pixels[x * 4 + 3], 85) << x;
    EXPECT_EQ(c.pixels[x * 4], 255) << x;
    EXPECT_EQ(c.pixels[x * 4 + 1], 0) << x;
  }
  EXPECT_EQ(c.pixels[3], 0);
  EXPECT_EQ(c.pixels[1], 77);
  EXPECT_EQ(c.pixels[17], 77);
}

// The textbook window: each position sums its clamped window afresh.
Canvas naive_pass(const Canvas& in, int64_t r, bool horizontal) {
  Canvas out = in;
  const int64_t n = horizontal ? in.width : in.height, lines = horizontal ? in.height : in.width;
  for (int64_t line = 0; line < lines; ++line) {
    for (int64_t m = 0; m < n; ++m) {
      uint64_t a = 0, s[3] = {0, 0, 0};
      for (int64_t k = m - r; k <= m + r; ++k) {
        const int64_t q = std::clamp<int64_t>(k, 0, n - 1);
        const uint32_t x = static_cast<uint32_t>(horizontal ? q : line), y = static_cast<uint32_t>(horizontal ? line : q);
        const uint8_t* p = in.pixels.data() + in.byte_offset(x, y);
        a += p[3];
        for (int c = 0; c < 3; ++c) s[c] += uint64_t{p[c]} * p[3];
      }
      const uint32_t x = static_cast<uint32_t>(horizontal ? m : line), y = static_cast<uint32_t>(horizontal ? line : m);
      uint8_t* o = out.pixels.data() + out.byte_offset(x, y);
      if (a > 0)
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(s[c] / a);
      o[3] = static_cast<uint8_t>(a / (2 * r + 1));
    }
  }
  return out;
}

TEST(Blur, PassesMatchTheTextbookWindowForSmallAndOversizedRadii) {
  Canvas c = Canvas::new_transparent(13, 7);
  for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  for (int32_t r : {0, 1, 3, 6, 20}) {
    for (bool h : {true, false}) {
      Canvas ours = c;
      ours.box_blur_pass(r, h);
      EXPECT_EQ(ours.pixels, naive_pass(c, r, h).pixels) << r << (h ? " horizontal" : " vertical");
    }
  }
}

TEST(Blur, RadiusRounding) {
  // A 1-px opaque dot blurred: the rounded radius decides the six passes' result.
  auto reach = [](float radius) {
    Canvas c = Canvas::new_transparent(41, 1);
    c.pixels[20 * 4 + 3] = 255;
    c.pixels[20 * 4] = 255;
    c.blur(radius);
    return c;
  };
  auto six = [](int32_t r) {
    Canvas c = Canvas::new_transparent(41, 1);
    c.pixels[20 * 4 + 3] = 255;
    c.pixels[20 * 4] = 255;
    for (int pass = 0; pass < 3; ++pass) c.box_blur_pass(r, true), c.box_blur_pass(r, false);
    return c;
  };
  EXPECT_EQ(reach(0.4f).pixels, six(1).pixels);
  EXPECT_EQ(reach(2.5f).pixels, six(3).pixels);
  EXPECT_EQ(reach(2.49f).pixels, six(2).pixels);
  EXPECT_EQ(reach(NAN).pixels, six(1).pixels);
}

bool declining_hook(Canvas&, float) { return false; }
bool filling_hook(Canvas& c, float) {
  std::fill(c.pixels.begin(), c.pixels.end(), 7);
  return true;
}

TEST(Blur, OffersTheCanvasToTheThreadsHookFirst) {
  Canvas a = Canvas::new_transparent(4, 4), b = a;
  a.pixels[3] = 255;
  b.pixels[3] = 255;
  set_gpu_blur_hook(filling_hook);
  a.blur(2);
  EXPECT_EQ(a.pixels, std::vector<uint8_t>(64, 7));
  set_gpu_blur_hook(declining_hook);
  b.blur(2);
  EXPECT_GT(b.pixels[7], 0);  // the CPU passes ran
  set_gpu_blur_hook(nullptr);
}

TEST(DropShadow, OpaquePixelsStayAndTheShadowShowsBesideThem) {
  Canvas layer = Canvas::new_transparent(6, 6);
  uint8_t* p = layer.pixels.data() + layer.byte_offset(1, 1);
  p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
  apply_drop_shadow(layer, FilterOp::drop_shadow(2, 1, 0, Color{0, 0, 255, 128}));
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{10, 20, 30, 255}));
  const uint8_t* s = layer.pixels.data() + layer.byte_offset(3, 2);
  EXPECT_EQ(std::vector<uint8_t>(s, s + 4), (std::vector<uint8_t>{0, 0, 255, 128}));
  // A backdrop filter list skips the shadow; a filter list applies it.
  Canvas a = Canvas::new_transparent(6, 6), b = a;
  a.pixels[3] = b.pixels[3] = 255;
  const std::vector<FilterOp> ops{FilterOp::drop_shadow(1, 0, 0, Color{0, 0, 0, 255})};
  apply_filter_list(a, ops, true);
  apply_filter_list(b, ops, false);
  EXPECT_EQ(a.pixels[7], 0);
  EXPECT_EQ(b.pixels[7], 255);
}

TEST(BlendModes, WhiteMultiplyAndTransparentBackdrops) {
  for (int mode = 0; mode <= 10; ++mode) {
    const auto m = static_cast<BlendMode>(mode);
    for (uint8_t v : {0, 51, 128, 255}) {
      Canvas canvas = Canvas::new_transparent(1, 1);  // backdrop alpha 0: the layer colour
      const Canvas layer = one_pixel(v, 200, 10, 255);
      mix_blended_layer(canvas, layer, 0, 0, m);
      EXPECT_EQ(canvas.pixels, (std::vector<uint8_t>{v, 200, 10, 255})) << mode;
    }
  }
  Canvas white = Canvas::new_white(1, 1);
  mix_blended_layer(white, one_pixel(30, 140, 250, 255), 0, 0, BlendMode::Multiply);
  EXPECT_EQ(white.pixels, (std::vector<uint8_t>{30, 140, 250, 255}));
  // Separable formulas at a few points.
  EXPECT_FLOAT_EQ(blend_channel(BlendMode::Screen, 0.5f, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(blend_channel(BlendMode::Difference, 0.2f, 0.7f), 0.5f);
  EXPECT_FLOAT_EQ(blend_channel(BlendMode::ColorDodge, 0, 1), 0);
  EXPECT_FLOAT_EQ(blend_channel(BlendMode::ColorBurn, 1, 0), 1);
  EXPECT_FLOAT_EQ(blend_channel(BlendMode::SoftLight, 0.25f, 1), 0.5f);
  // Layer pixels off the canvas are dropped.
  Canvas small = Canvas::new_white(2, 2);
  mix_blended_layer(small, one_pixel(0, 0, 0, 255), 5, -3, BlendMode::Darken);
  EXPECT_EQ(small.pixels, std::vector<uint8_t>(16, 255));
}

}  // namespace
}  // namespace paint
