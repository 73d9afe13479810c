#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "gpu_test_device.h"

namespace gpu {
namespace {

class GpuBlur : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pipeline_ = create_blur_pipeline(compositor());
    ASSERT_TRUE(pipeline_);
  }
  std::optional<BlurPipeline> pipeline_;
};

paint::Canvas random_canvas(std::mt19937& random, uint32_t w, uint32_t h) {
  paint::Canvas c = paint::Canvas::new_transparent(w, h);
  for (size_t i = 0; i < c.pixels.size(); i += 4) {
    for (int k = 0; k < 3; ++k) c.pixels[i + k] = static_cast<uint8_t>(random());
    const uint32_t pick = random() % 6;
    c.pixels[i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
  }
  // A transparent band: windows without alpha carry their pixel's colour.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < std::min(w, 9u); ++x) c.pixels[c.byte_offset(x, y) + 3] = 0;
  return c;
}

// Random canvases and radii up to 64 (the rounding of fractional, negative
// and NaN radii included) give the CPU blur's bytes.
TEST_F(GpuBlur, RandomCanvasesMatchTheCpuBlur) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  uint32_t seed = 0;
  for (float radius : {0.4f, 1.0f, 2.5f, 3.0f, 7.0f, 16.0f, 33.0f, 64.0f, 64.4f, -5.0f, nan}) {
    std::mt19937 random(++seed);
    const uint32_t w = 1 + random() % 90, h = 1 + random() % 60;
    const paint::Canvas original = random_canvas(random, w, h);
    paint::Canvas cpu = original, gpu = original;
    cpu.blur(radius);
    ASSERT_TRUE(compositor().blur(*pipeline_, gpu, radius)) << "radius " << radius;
    EXPECT_EQ(gpu.pixels, cpu.pixels) << "radius " << radius << " on " << w << "x" << h;
  }
}

TEST_F(GpuBlur, ThreeByOneRow) {
  paint::Canvas row = paint::Canvas::new_transparent(3, 1);
  row.pixels = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
  ASSERT_TRUE(compositor().blur(*pipeline_, row, 1.0f));
  EXPECT_EQ(row.pixels, (std::vector<uint8_t>{150, 0, 103, 207, 127, 0, 127, 169, 90, 0, 163, 132}));
  // Transparent pixels keep their colour bytes; a fresh pipeline gives the same.
  paint::Canvas clear = paint::Canvas::new_transparent(5, 4);
  for (size_t i = 0; i < clear.pixels.size(); i += 4) clear.pixels[i] = 10, clear.pixels[i + 1] = 20, clear.pixels[i + 2] = 30;
  const std::vector<uint8_t> before = clear.pixels;
  ASSERT_TRUE(compositor().blur_with_new_pipeline(clear, 3.0f));
  EXPECT_EQ(clear.pixels, before);
}

// Radii that round above 64, canvases beyond the 128 MiB binding or the
// 65,535-workgroup dispatch are declined and left untouched.
TEST_F(GpuBlur, BeyondTheLimitsIsDeclined) {
  std::mt19937 random(99);
  paint::Canvas small = random_canvas(random, 20, 10);
  const std::vector<uint8_t> before = small.pixels;
  EXPECT_FALSE(compositor().blur(*pipeline_, small, 65.0f));
  EXPECT_FALSE(compositor().blur(*pipeline_, small, 64.5f));
  EXPECT_FALSE(compositor().blur(*pipeline_, small, std::numeric_limits<float>::infinity()));
  EXPECT_EQ(small.pixels, before);

  paint::Canvas wide = paint::Canvas::new_transparent(524281, 1);
  EXPECT_FALSE(compositor().blur(*pipeline_, wide, 2.0f));
  // 33,554,433 pixels: one more than a 128 MiB storage binding holds.
  paint::Canvas big;
  big.width = 8193;
  big.height = 4096;
  big.pixels.assign(size_t{big.width} * big.height * 4, 7);
  EXPECT_FALSE(compositor().blur(*pipeline_, big, 2.0f));
  EXPECT_EQ(big.pixels[12345], 7);
  EXPECT_TRUE(compositor().usable());
}

}  // namespace
}  // namespace gpu
