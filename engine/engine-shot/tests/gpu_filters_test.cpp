/*
 * Checks when blurs go to a GPU compositor and when they stay on the CPU, using a double that
 * counts its calls. The fixture installs the double's maker; enable_gpu_filters then hooks it into
 * Canvas::blur for the calling thread. Counters and failure switches are process-wide atomics,
 * reset before each test, while the hook and compositor belong to a thread, so bodies run on new
 * threads to start without either.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "shot/gpu_compositor.h"
#include "shot/gpu_filters.h"

namespace shot {
namespace {

// A compositor double that blurs on the CPU (the rasteriser's own passes) and
// counts what it is asked; it fails its first `failing_makes` creations and,
// while `failing_blurs` is set, every blur.
std::atomic<int> makes_tried{0};
std::atomic<int> failing_makes{0};
std::atomic<int> blurs_done{0};
std::atomic<bool> failing_blurs{false};

class CpuBlurDouble : public GpuCompositor {
 public:
  bool create_blur_pipeline() override { return true; }
  bool blur(paint::Canvas& canvas, float radius) override {
    // Refuses before touching a pixel, so the CPU blur that follows starts from the unblurred
    // image.
    if (failing_blurs) return false;
    ++blurs_done;
    const int32_t r = std::max(1, static_cast<int32_t>(std::lround(radius)));
    // Three box blurs in a row approximate a Gaussian.
    for (int i = 0; i < 3; ++i) {
      canvas.box_blur_pass(r, true);
      canvas.box_blur_pass(r, false);
    }
    return true;
  }
  std::string adapter_name() const override { return "Test Adapter"; }
  std::string backend_name() const override { return "cpu-double"; }
};

std::unique_ptr<GpuCompositor> make_cpu_blur_double() {
  ++makes_tried;
  // A null result stands for a failed creation, and the attempt has already been counted.
  if (failing_makes > 0) {
    --failing_makes;
    return nullptr;
  }
  return std::make_unique<CpuBlurDouble>();
}

paint::Canvas striped(uint32_t w, uint32_t h) {
  paint::Canvas c = paint::Canvas::new_white(w, h);
  for (uint32_t x = 0; x < w; x += 8) c.fill_rect(static_cast<float>(x), 0, 3, static_cast<float>(h), 0xff0000ffu);
  return c;
}

class GpuFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    makes_tried = 0;
    failing_makes = 0;
    blurs_done = 0;
    failing_blurs = false;
    unsetenv("OMBRIX_NO_GPU");
    set_gpu_compositor_maker(make_cpu_blur_double);
  }
  void TearDown() override {
    set_gpu_compositor_maker(nullptr);
    unsetenv("OMBRIX_NO_GPU");
  }
  // Each body runs on a new thread: compositors and hooks are per thread.
  template <class F>
  void on_fresh_thread(F body) {
    // Joining here lets the test read the counters and change the environment with no body still
    // running.
    std::thread(body).join();
  }
};

TEST_F(GpuFilters, NoCompositorMeansCpuBlurs) {
  set_gpu_compositor_maker(nullptr);
  on_fresh_thread([] {
    EXPECT_FALSE(enable_gpu_filters());
    EXPECT_FALSE(gpu_adapter_info());
    EXPECT_EQ(paint::gpu_blur_hook(), nullptr);
    paint::Canvas big = striped(1000, 500);
    // Two things share this name: paint::gpu_blur_hook() returns the installed hook, while this
    // call runs the hook function itself, which reports false to leave the blur to the CPU.
    EXPECT_FALSE(gpu_blur_hook(big, 4));
  });
}

TEST_F(GpuFilters, OnlyLargeBlursGoToTheCompositor) {
  on_fresh_thread([] {
    EXPECT_FALSE(gpu_adapter_info());
    ASSERT_TRUE(enable_gpu_filters());
    EXPECT_EQ(gpu_adapter_info(), "Test Adapter (cpu-double)");
    // 999 × 500 is 499,500 pixels and stays on the CPU; 1000 × 500 is 500,000 and is sent to the
    // compositor.
    paint::Canvas small = striped(999, 500);
    small.blur(4);
    EXPECT_EQ(blurs_done, 0);
    paint::Canvas large = striped(1000, 500);
    large.blur(4);
    EXPECT_EQ(blurs_done, 1);
    EXPECT_EQ(makes_tried, 1);  // made once, reused
    large.blur(2);
    EXPECT_EQ(makes_tried, 1);
    // Other threads keep blurring on the CPU.
    std::thread([] {
      paint::Canvas other = striped(1000, 500);
      other.blur(4);
    }).join();
    EXPECT_EQ(blurs_done, 2);
  });
}

TEST_F(GpuFilters, AFailedCreationIsTriedAgain) {
  failing_makes = 2;
  on_fresh_thread([] {
    EXPECT_FALSE(ensure_gpu());
    paint::Canvas large = striped(1000, 500);
    EXPECT_FALSE(gpu_blur_hook(large, 3));
    // Attempts one and two were ensure_gpu and the hook. gpu_adapter_info makes no attempt, so the
    // next hook call is the third and succeeds.
    EXPECT_EQ(makes_tried, 2);
    EXPECT_FALSE(gpu_adapter_info());
    EXPECT_TRUE(gpu_blur_hook(large, 3));
    EXPECT_EQ(makes_tried, 3);
    EXPECT_TRUE(ensure_gpu());
    EXPECT_EQ(makes_tried, 3);
  });
}

TEST_F(GpuFilters, AFailedGpuBlurFallsBackToTheCpuBlur) {
  failing_blurs = true;
  on_fresh_thread([] {
    ASSERT_TRUE(enable_gpu_filters());
    paint::Canvas through_hook = striped(1000, 500);
    through_hook.blur(5);
    // Without the hook the second canvas is blurred by the CPU alone, giving the reference.
    paint::set_gpu_blur_hook(nullptr);
    paint::Canvas on_cpu = striped(1000, 500);
    on_cpu.blur(5);
    EXPECT_EQ(through_hook.pixels, on_cpu.pixels);
    // Rules out that both canvases match merely because neither was blurred.
    EXPECT_NE(on_cpu.pixels, striped(1000, 500).pixels);
  });
}

TEST_F(GpuFilters, NoGpuSwitchTurnsFiltersOffUnlessZero) {
  for (const char* value : {"1", "false", ""}) {
    setenv("OMBRIX_NO_GPU", value, 1);
    on_fresh_thread([value] {
      EXPECT_FALSE(enable_gpu_filters()) << '"' << value << '"';
      EXPECT_FALSE(gpu_adapter_info());
      EXPECT_EQ(paint::gpu_blur_hook(), nullptr);
    });
  }
  // The switch is checked before the maker is called, so no creation was even tried.
  EXPECT_EQ(makes_tried, 0);
  setenv("OMBRIX_NO_GPU", "0", 1);
  on_fresh_thread([] { EXPECT_TRUE(enable_gpu_filters()); });
  setenv("OMBRIX_NO_GPU", "\xff\xfe", 1);  // not UTF-8: counts as unset
  on_fresh_thread([] { EXPECT_TRUE(enable_gpu_filters()); });
}

}  // namespace
}  // namespace shot
