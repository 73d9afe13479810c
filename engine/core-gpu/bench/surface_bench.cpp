// The surface presenter's display-list path against paint::rasterize on the
// same 300-item page at 1024×768: boxes, gradients, shadows, text runs,
// images and clip, transform and filter wrappers. Frames come from offscreen
// textures in place of a window's swap chain, so the figure is the draw
// work alone, each frame waited for until the device has finished it. The counter "readbacks" is the host readbacks per frame: the
// frame's own and one per layer wrapper; "submissions" the queue submissions
// of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "device/frame_source.h"
#include "gpu/gpu_surface.h"
#include "paint/rasterize.h"

namespace {

constexpr uint32_t kPageWidth = 1024, kPageHeight = 768;

// Offscreen frames of the configured size.
class OffscreenFrames final : public gpu::FrameSource {
 public:
  // Keeps only a reference, so the device has to outlive this object.
  explicit OffscreenFrames(gpu::Device& device) : device_(device) {}
  std::pair<uint32_t, uint32_t> window_size() override { return {kPageWidth, kPageHeight}; }
  // A single format is offered, so the surface has no choice to make.
  std::vector<gpu::TextureFormat> formats() override { return {gpu::TextureFormat::Bgra8Unorm}; }
  // Sets the size alone and leaves the other settings at their defaults.
  std::optional<gpu::SurfaceConfig> default_config(uint32_t width, uint32_t height) override {
    gpu::SurfaceConfig c;
    c.width = width, c.height = height;
    return c;
  }
  // Makes one texture of the configured size and drops the earlier one, if there was any.
  void configure(const gpu::SurfaceConfig& config) override {
    frame_ = device_.create_texture("bench-frame", config.width, config.height, config.format,
                                    gpu::texture_usage::RenderAttachment);
  }
  void unconfigure() override { frame_.reset(); }
  // Hands out the same texture every time and always reports a frame as ready, so no wait for a
  // display enters the timing. It is null before configure and after unconfigure.
  gpu::AcquiredFrame acquire() override { return {gpu::FrameStatus::Frame, frame_, 0}; }
  // Nothing to show: the drawn texture just stays for the next acquire.
  void present(gpu::AcquiredFrame&) override {}

 private:
  gpu::Device& device_;
  std::shared_ptr<gpu::Texture> frame_;
};

struct BenchSurface {
  std::shared_ptr<gpu::Device> device;
  std::unique_ptr<gpu::GpuSurface> surface;
};

BenchSurface* bench_surface() {
  // Made once and never deleted, so the device and surface last until the process ends.
  static BenchSurface* made = [] {
    auto* s = new BenchSurface();
    s->device = gpu::Device::open();
    // The frame source refers to the device held in the same struct, so that reference stays good
    // for as long as the surface is used. Without a device the surface stays null.
    if (s->device) s->surface = gpu::GpuSurface::create_on(s->device, std::make_unique<OffscreenFrames>(*s->device));
    return s;
  }();
  // A failed setup is remembered, so later calls answer null again without a new attempt.
  return made->surface ? made : nullptr;
}

const std::vector<paint::FontFace>& faces() {
  static const std::vector<paint::FontFace> made = [] {
    std::vector<paint::FontFace> v;
    // If the font file cannot be loaded the list stays empty, and both benchmarks are still given
    // the same faces.
    if (auto f = paint::FontFace::from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
      v.push_back(std::move(*f));
    return v;
  }();
  return made;
}

paint::Radii round_radii(float r) {
  paint::Radii radii;
  for (paint::Point& p : radii.c) p = {r, r};
  return radii;
}

// Built once from a fixed seed and shared by both benchmarks, so building it falls in the first
// caller's time only.
const paint::DisplayList& page() {
  static const paint::DisplayList list = [] {
    std::mt19937 random(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto byte = [&] { return static_cast<uint8_t>(random()); };
    auto rect = [&](float w, float h) {
      // Rounds the corner down to whole pixels; the upper bound takes off the item's size, so each
      // rectangle lies within the page.
      return paint::Rect{std::floor(uniform(0, kPageWidth - w)), std::floor(uniform(0, kPageHeight - h)), w, h};
    };
    paint::DisplayList made;
    for (int i = 0; i < 300; ++i) {
      const paint::Color c{byte(), byte(), byte(), 255};
      // Each run of 20 items has the same mix, and 300 items make 15 runs: 120 rounded boxes, 30
      // gradients, 15 shadows, 90 texts, 15 images and 30 wrappers.
      const int kind = i % 20;
      if (kind < 8) {
        made.push_back(paint::RoundRect{rect(uniform(20, 200), uniform(16, 120)), c, round_radii(uniform(0, 10))});
      } else if (kind < 10) {
        made.push_back(paint::LinearGradient{rect(160, 60), uniform(0, 360), {{0, c}, {1, {0, 0, 0, 255}}}, {}});
      } else if (kind == 10) {
        made.push_back(paint::BoxShadow{rect(120, 80), {0, 0, 0, 120}, round_radii(6), 8, false, std::nullopt});
      } else if (kind < 17) {
        paint::Text text;
        text.rect = rect(300, 16);
        text.text = "The quick brown fox jumps over the lazy dog";
        text.size = 14;
        text.color = {20, 20, 20, 255};
        made.push_back(text);
      } else if (kind == 17) {
        paint::Image image;
        image.width = image.height = 32;
        // Every byte of an image has one value taken from i, cut to eight bits: item 17 gives 17
        // and item 297 gives 41. The 32-pixel square is drawn at 64, so it is also scaled.
        image.rgba = paint::PixelBuffer(std::vector<uint8_t>(32 * 32 * 4, static_cast<uint8_t>(i)));
        image.rect = rect(64, 64);
        made.push_back(image);
      } else {
        const paint::Rect r = rect(200, 120);
        const paint::DisplayList children = {paint::SolidRect{r, c},
                                             paint::RoundRect{{r.x + 20, r.y + 20, 80, 50}, {0, 0, 200, 200}, {}}};
        // Kinds 18 and 19 fall on 18, 19, 38, 39, 58 and 59 within each 60 items. The first three
        // become a rounded clip, a sepia filter and a transform, and the rest plain clips: 5, 5, 5
        // and 15 over the page.
        if (i % 60 == 18) made.push_back(paint::Clipped{children, {r.x + 10, r.y + 10, 150, 90}, round_radii(12), {}});
        else if (i % 60 == 19)
          made.push_back(paint::Filtered{children, {paint::FilterOp::make(paint::FilterKind::Sepia, 1)}});
        else if (i % 60 == 38) made.push_back(paint::Transformed{children, {0.9f, 0.1f, -0.1f, 0.9f, 30, 10}});
        else made.push_back(paint::Clipped{children, r, {}, {}});
      }
    }
    return made;
  }();
  return list;
}

void BM_PresentDisplayList300Items(benchmark::State& state) {
  BenchSurface* s = bench_surface();
  if (!s) return state.SkipWithError("no Vulkan device");
  uint64_t readbacks = 0, submissions = 0;
  for (auto _ : state) {
    // The device's counts keep running, so both are noted before the frame and subtracted after
    // it.
    const uint64_t before = s->device->map_reads(), submitted = s->device->submissions();
    base::Result<bool> drawn = s->surface->present_display_list(page(), faces(), kPageWidth, kPageHeight);
    // Both an error and a plain false end the run, as neither leaves a drawn frame to time.
    if (!drawn || !*drawn) return state.SkipWithError("not drawn");
    // A frame is done when the device has drawn it, not when it was recorded.
    if (!s->device->wait_idle()) return state.SkipWithError("device lost");
    // Keeps the last frame's figures, not a sum; the first frame's may differ if it has to set
    // things up.
    readbacks = s->device->map_reads() - before;
    submissions = s->device->submissions() - submitted;
  }
  state.counters["readbacks"] = static_cast<double>(readbacks);
  state.counters["submissions"] = static_cast<double>(submissions);
}
BENCHMARK(BM_PresentDisplayList300Items)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rasterize300ItemsCpu(benchmark::State& state) {
  for (auto _ : state) {
    // Same page, size and faces as the surface benchmark, so the two times can be set side by
    // side.
    paint::Canvas frame = paint::rasterize(page(), kPageWidth, kPageHeight, faces());
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_Rasterize300ItemsCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
