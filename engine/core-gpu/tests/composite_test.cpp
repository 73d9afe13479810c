#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "gpu_test_device.h"
#include "paint/layers.h"

namespace gpu {
namespace {

// The CPU compositor's page: white, each layer blitted in order.
paint::Canvas cpu_composite(const LayerStack& stack) {
  paint::Canvas page = paint::Canvas::new_white(stack.page_width, stack.page_height);
  for (const paint::Layer& layer : stack.layers) {
    if (!layer.canvas) continue;
    const PagePosition at = layer_page_position(layer);
    page.blit(*layer.canvas, at.x, at.y, layer.opacity, layer.opaque);
  }
  return page;
}

paint::Canvas random_raster(std::mt19937& random, uint32_t w, uint32_t h) {
  paint::Canvas c = paint::Canvas::new_transparent(w, h);
  const int style = static_cast<int>(random() % 3);  // opaque, mixed, mostly transparent
  for (size_t i = 0; i < c.pixels.size(); i += 4) {
    for (int k = 0; k < 3; ++k) c.pixels[i + k] = static_cast<uint8_t>(random());
    const uint32_t pick = random() % 8;
    uint8_t a = static_cast<uint8_t>(random());
    if (style == 0 || pick == 0) a = 255;
    if ((style == 2 && pick < 6) || pick == 1) a = 0;
    if (pick == 2) a = 1;
    c.pixels[i + 3] = a;
  }
  return c;
}

float pick_from(std::mt19937& random, std::initializer_list<float> values) {
  return values.begin()[random() % values.size()];
}

class GpuComposite : public GpuTest {};

// Random stacks (sub-pixel and negative offsets, layers partly or wholly off
// the page, opacities 0, 0.5, 1 and beyond, transparent pixels, 1×1 layers,
// layers without a raster) give the CPU compositor's bytes.
TEST_F(GpuComposite, RandomStacksMatchTheCpuCompositor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const uint32_t page_w = 1 + random() % 300, page_h = 1 + random() % 200;
    std::vector<paint::Layer> layers;
    const uint32_t count = 1 + random() % 6;
    for (uint32_t i = 0; i < count; ++i) {
      const bool tiny = random() % 5 == 0;
      const uint32_t w = tiny ? 1 : 1 + random() % 140, h = tiny ? 1 : 1 + random() % 100;
      const int64_t x = static_cast<int64_t>(random() % (page_w + 80)) - 60;
      const int64_t y = static_cast<int64_t>(random() % (page_h + 80)) - 60;
      paint::Layer layer = paint::Layer::from_canvas(random_raster(random, w, h), x, y);
      if (random() % 9 == 0) layer.canvas.reset();
      layer.x = pick_from(random, {0.0f, 0.5f, 2.5f, -0.5f, 0.49f, -1.7f, 3.2f, nan});
      layer.y = pick_from(random, {0.0f, 0.5f, -2.5f, -0.5f, 1.51f, nan});
      layer.opacity = pick_from(random, {0.0f, 0.5f, 1.0f, 1.0f, 0.1f, 0.73f, 1.5f, -0.2f, nan});
      layers.push_back(std::move(layer));
    }
    // At least one drawable layer, so that the frame is drawn.
    if (!layers.front().canvas) layers.front().canvas = paint::Canvas::new_white(1, 1);
    const LayerStack stack{layers, page_w, page_h};
    std::optional<paint::Canvas> gpu = compositor().composite(stack);
    ASSERT_TRUE(gpu) << "seed " << seed;
    const paint::Canvas cpu = cpu_composite(stack);
    ASSERT_EQ(gpu->width, cpu.width);
    ASSERT_EQ(gpu->height, cpu.height);
    EXPECT_EQ(gpu->pixels, cpu.pixels) << "seed " << seed;
  }
}

TEST_F(GpuComposite, HalfOpacityOverWhite) {
  paint::Canvas source = paint::Canvas::new_transparent(1, 1);
  source.pixels = {200, 100, 50, 255};
  std::vector<paint::Layer> layers{paint::Layer::from_canvas(source, 0, 0)};
  layers[0].opacity = 0.5f;
  std::optional<paint::Canvas> page = compositor().composite({layers, 1, 1});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pixels, (std::vector<uint8_t>{228, 178, 153, 255}));
}

// Sub-pixel offsets round half away from zero: 0.5, 2.5 and −0.5 move a layer
// by 1, 3 and −1 pixels.
TEST_F(GpuComposite, SubPixelOffsetsRoundHalfAwayFromZero) {
  for (auto [offset, column] : {std::pair{0.5f, 3}, {2.5f, 5}, {-0.5f, 1}, {0.0f, 2}}) {
    paint::Canvas dot = paint::Canvas::new_transparent(1, 1);
    dot.pixels = {0, 0, 0, 255};
    std::vector<paint::Layer> layers{paint::Layer::from_canvas(dot, 2, 0)};
    layers[0].x = offset;
    std::optional<paint::Canvas> page = compositor().composite({layers, 8, 1});
    ASSERT_TRUE(page);
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(page->pixels[x * 4], x == column ? 0 : 255) << "offset " << offset << " column " << x;
  }
}

// Into a target larger than the page, in both target byte orders: the page
// bytes (blue first for bgra8unorm) and transparent black beyond the page.
TEST_F(GpuComposite, DrawLayersFillsTheTargetInItsByteOrder) {
  paint::Canvas source = paint::Canvas::new_transparent(2, 1);
  source.pixels = {10, 20, 30, 255, 40, 50, 60, 255};
  std::vector<paint::Layer> layers{paint::Layer::from_canvas(source, 0, 0)};
  for (TextureFormat format : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm}) {
    auto target = device().create_texture("target", 3, 2, format,
                                          texture_usage::RenderAttachment | texture_usage::CopySrc);
    auto view = device().create_view(target);
    ASSERT_TRUE(target && view);
    ASSERT_TRUE(compositor().draw_layers({layers, 2, 1}, view, format));
    std::optional<paint::Canvas> back = read_back_texture(device(), target, 3, 2);
    ASSERT_TRUE(back);
    const std::vector<uint8_t> want = format == TextureFormat::Rgba8Unorm
                                          ? std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                          : std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(back->pixels, want);
  }
}

// Frames that cannot be drawn answer false (or none) and the caller stays on the CPU.
TEST_F(GpuComposite, UndrawableFramesAreNotDrawn) {
  auto target = device().create_texture("target", 4, 4, TextureFormat::Rgba8Unorm,
                                        texture_usage::RenderAttachment | texture_usage::CopySrc);
  auto view = device().create_view(target);
  ASSERT_TRUE(view);
  std::vector<paint::Layer> none(2);  // layers without a raster
  EXPECT_FALSE(compositor().draw_layers({none, 4, 4}, view, TextureFormat::Rgba8Unorm));
  std::vector<paint::Layer> one{paint::Layer::from_canvas(paint::Canvas::new_white(2, 2), 0, 0)};
  EXPECT_FALSE(compositor().draw_layers({one, 0, 4}, view, TextureFormat::Rgba8Unorm));
  // A format other than the target's, or not a render format.
  EXPECT_FALSE(compositor().draw_layers({one, 4, 4}, view, TextureFormat::Bgra8Unorm));
  // A page above the 128 MiB storage binding.
  EXPECT_FALSE(compositor().draw_layers({one, 6000, 6000}, view, TextureFormat::Rgba8Unorm));
  // A page wider than a texture cannot be read back through one.
  EXPECT_FALSE(compositor().composite({one, 2049, 1}));
  // A layer more than 65,535 workgroups wide.
  std::vector<paint::Layer> wide{paint::Layer::from_canvas(paint::Canvas::new_white(524281, 1), 0, 0)};
  EXPECT_FALSE(compositor().composite({wide, 16, 16}));
  // A layer far off the page in 64 bits must not wrap onto it in 32.
  std::vector<paint::Layer> far{paint::Layer::from_canvas(paint::Canvas::new_transparent(1, 1), 0, 0)};
  far[0].canvas->pixels = {0, 0, 0, 255};
  far[0].offset_x = int64_t{1} << 32;
  std::optional<paint::Canvas> page = compositor().composite({far, 2, 1});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pixels, (std::vector<uint8_t>(8, 255)));
  EXPECT_TRUE(compositor().usable());
}

}  // namespace
}  // namespace gpu
