// The GPU display-list driver against paint::rasterize on the same list: 500
// boxes, gradients and box shadows over a 1280×2048 page. Each GPU frame is
// the white clear, the batched shape passes and one readback; the counter
// "submissions" is the queue submissions per list.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench_compositor.h"
#include "gpu/display_list_raster.h"
#include "gpu/gpu_compositor.h"
#include "paint/rasterize.h"

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 2048;

// Gives each corner the same horizontal and vertical radius.
paint::Radii circular(float r) {
  paint::Radii radii;
  for (paint::Point& p : radii.c) p = {r, r};
  return radii;
}

// Built on first use from a fixed seed, so both benchmarks draw the same 500 items.
const paint::DisplayList& mixed_list() {
  static const paint::DisplayList list = [] {
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto byte = [&] { return static_cast<uint8_t>(random()); };
    paint::DisplayList made;
    for (int i = 0; i < 500; ++i) {
      // Braces evaluate from left to right, which fixes the order of the random draws. Boxes may
      // overhang: x can reach 1080 and the width 240, so a right edge near 1320 passes the 1280
      // page.
      const paint::Rect r{uniform(0, kWidth - 200), uniform(0, kHeight - 150), uniform(20, 240), uniform(16, 180)};
      // Every fourth colour is translucent, with alpha 160. The box shadows use their own fixed
      // colour in place of this one.
      const paint::Color c{byte(), byte(), byte(), static_cast<uint8_t>(i % 4 == 0 ? 160 : 255)};
      // The kinds take turns, which gives 100 items of each, interleaved in the list and not
      // grouped by kind.
      switch (i % 5) {
        case 0:
          made.push_back(paint::SolidRect{r, c});
          break;
        case 1:
          made.push_back(paint::RoundRect{r, c, circular(uniform(2, 16))});
          break;
        case 2:
          made.push_back(paint::LinearGradient{r, uniform(0, 360), {{0, c}, {1, {byte(), byte(), byte(), 255}}}, {}});
          break;
        case 3:
          made.push_back(paint::RadialGradient{
              r, {{0, c}, {1, {byte(), byte(), byte(), 255}}}, circular(6), {0.5f, 0.5f}, {0.5f, 0.5f}});
          break;
        default:
          made.push_back(
              paint::BoxShadow{r, {0, 0, 0, 120}, circular(uniform(0, 10)), uniform(2, 12), false, std::nullopt});
      }
    }
    return made;
  }();
  return list;
}

void BM_Raster500ItemsGpu(benchmark::State& state) {
  gpu::GpuCompositor* compositor = bench_compositor();
  if (!compositor) return state.SkipWithError("no Vulkan device");
  uint64_t submissions = 0;
  for (auto _ : state) {
    // Made anew for each frame, so the figure read below belongs to one list.
    gpu::RasterStats stats;
    std::optional<paint::Canvas> frame =
        gpu::rasterize_display_list(*compositor, mixed_list(), {}, kWidth, kHeight, &stats);
    if (!frame) return state.SkipWithError("declined");
    // Overwritten and not summed: the counter reports the last frame, not a total over the
    // iterations.
    submissions = stats.submissions;
    benchmark::DoNotOptimize(frame->pixels.data());
  }
  state.counters["submissions"] = static_cast<double>(submissions);
}
// Real time includes the wait for the device and the readback, which CPU time could miss.
BENCHMARK(BM_Raster500ItemsGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Raster500ItemsCpu(benchmark::State& state) {
  for (auto _ : state) {
    // Draws the same list at the same size, with an empty last argument since the list has no
    // text.
    paint::Canvas frame = paint::rasterize(mixed_list(), kWidth, kHeight, {});
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_Raster500ItemsCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
