// The GPU compositor against the CPU on the same inputs: eight 1920×1080
// layers composited over a white page, and a blur of radius 16 over a
// 1024×1024 canvas. The compositor and its pipelines are made once; each GPU
// frame is one submission and one readback into reused buffers.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_compositor.h"
#include "gpu/gpu_compositor.h"
#include "paint/layers.h"

namespace {

// Fills a canvas with noise that depends only on the seed, so the GPU and CPU runs of a benchmark
// work on equal pixels.
paint::Canvas translucent_canvas(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  paint::Canvas c = paint::Canvas::new_transparent(w, h);
  for (size_t i = 0; i < c.pixels.size(); i += 4) {
    const uint32_t v = random();
    c.pixels[i] = static_cast<uint8_t>(v);
    c.pixels[i + 1] = static_cast<uint8_t>(v >> 8);
    c.pixels[i + 2] = static_cast<uint8_t>(v >> 16);
    // The shift binds tighter than the or, so the top byte gets bit 0x40 set: 0x00 becomes 64 and
    // 0x80 becomes 192. No pixel is fully transparent.
    c.pixels[i + 3] = static_cast<uint8_t>(v >> 24 | 0x40);
  }
  return c;
}

// Built on first use and then shared, so both composite benchmarks read the same layers and the
// noise is made once.
const std::vector<paint::Layer>& eight_layers() {
  static const std::vector<paint::Layer> layers = [] {
    std::vector<paint::Layer> made;
    for (uint32_t i = 0; i < 8; ++i) {
      // Offsets run from x -20, y 0 for the first layer to x 29, y 21 for the last, so layers
      // overhang the page and have to be cut to it.
      paint::Layer layer = paint::Layer::from_canvas(translucent_canvas(1920, 1080, i + 1), int64_t{i} * 7 - 20, i * 3);
      layer.opacity = 0.9f;
      made.push_back(std::move(layer));
    }
    return made;
  }();
  return layers;
}

void BM_CompositeEightLayersGpu(benchmark::State& state) {
  gpu::GpuCompositor* compositor = bench_compositor();
  if (!compositor) return state.SkipWithError("no Vulkan device");
  const gpu::LayerStack stack{eight_layers(), 1920, 1080};
  for (auto _ : state) {
    std::optional<paint::Canvas> page = compositor->composite(stack);
    if (!page) return state.SkipWithError("not drawn");
    benchmark::DoNotOptimize(page->pixels.data());
  }
}
// Wall time is what counts here, as CPU time would leave out the wait for the device.
BENCHMARK(BM_CompositeEightLayersGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompositeEightLayersCpu(benchmark::State& state) {
  const std::vector<paint::Layer>& layers = eight_layers();
  for (auto _ : state) {
    // The fresh white page is part of the timed work.
    paint::Canvas page = paint::Canvas::new_white(1920, 1080);
    for (const paint::Layer& layer : layers) {
      // The position comes from the GPU side's own function, so both benchmarks place a layer
      // alike.
      const gpu::PagePosition at = gpu::layer_page_position(layer);
      page.blit(*layer.canvas, at.x, at.y, layer.opacity, layer.opaque);
    }
    benchmark::DoNotOptimize(page.pixels.data());
  }
}
BENCHMARK(BM_CompositeEightLayersCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurRadius16Gpu(benchmark::State& state) {
  gpu::GpuCompositor* compositor = bench_compositor();
  if (!compositor) return state.SkipWithError("no Vulkan device");
  // Static because the library may call this function several times while it settles on an
  // iteration count; the pipeline is then made once, outside the timed loop.
  static const std::optional<gpu::BlurPipeline> pipeline = gpu::create_blur_pipeline(*compositor);
  if (!pipeline) return state.SkipWithError("no blur pipeline");
  paint::Canvas canvas = translucent_canvas(1024, 1024, 42);
  for (auto _ : state) {
    // Blurs in place, so each round works on the result of the one before. The size and radius,
    // and not the pixels' first content, stay the same.
    if (!compositor->blur(*pipeline, canvas, 16.0f)) return state.SkipWithError("declined");
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
}
BENCHMARK(BM_BlurRadius16Gpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurRadius16Cpu(benchmark::State& state) {
  paint::Canvas canvas = translucent_canvas(1024, 1024, 42);
  for (auto _ : state) {
    canvas.blur(16.0f);
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
}
BENCHMARK(BM_BlurRadius16Cpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
