// The WebGL drawing buffer's copies: a clear plus the readback of a whole
// 1280 x 720 buffer into a caller's array, beside a plain memcpy of the same
// bytes (the readback should stay within twice its time), and the painter's
// canvas list of four such canvases (fresh, and into a list the caller
// keeps), and the pictures the painting road takes of them, each canvas
// redrawn before every paint while the last paint's pictures are still held,
// beside a memcpy of those bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace {

constexpr int32_t kBenchWidth = 1280, kBenchHeight = 720;
constexpr size_t kBenchBytes = size_t{kBenchWidth} * kBenchHeight * 4;

void BM_ClearAndReadPixels1280x720(benchmark::State& state) {
  js::gl_reset_contexts();
  const uint32_t id = js::gl_context_for_canvas(kBenchWidth, kBenchHeight, 0, 1);
  js::gl_clear_color(id, 0.2f, 0.4f, 0.6f, 1.0f);
  std::vector<uint8_t> out(kBenchBytes);
  for (auto _ : state) {
    js::gl_clear(id, js::kGlColorBufferBit);
    benchmark::DoNotOptimize(js::gl_read_pixels_into(id, 0, 0, kBenchWidth, kBenchHeight, out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes));
}
BENCHMARK(BM_ClearAndReadPixels1280x720)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels1280x720(benchmark::State& state) {
  js::gl_reset_contexts();
  const uint32_t id = js::gl_context_for_canvas(kBenchWidth, kBenchHeight, 0, 1);
  std::vector<uint8_t> out(kBenchBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(js::gl_read_pixels_into(id, 0, 0, kBenchWidth, kBenchHeight, out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes));
}
BENCHMARK(BM_ReadPixels1280x720)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOf1280x720(benchmark::State& state) {
  std::vector<uint8_t> from(kBenchBytes, 1), out(kBenchBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), from.data(), kBenchBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes));
}
BENCHMARK(BM_MemcpyOf1280x720)->Unit(benchmark::kMicrosecond);

void BM_CanvasListOfFour1280x720(benchmark::State& state) {
  js::gl_reset_contexts();
  for (uint64_t canvas = 1; canvas <= 4; ++canvas) js::gl_context_for_canvas(kBenchWidth, kBenchHeight, 0, canvas);
  for (auto _ : state) benchmark::DoNotOptimize(js::webgl_canvas_list());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes * 4));
}
BENCHMARK(BM_CanvasListOfFour1280x720)->Unit(benchmark::kMicrosecond);

// The painter's list kept between paints: the copies go into its vectors.
void BM_CanvasListIntoOfFour1280x720(benchmark::State& state) {
  js::gl_reset_contexts();
  for (uint64_t canvas = 1; canvas <= 4; ++canvas) js::gl_context_for_canvas(kBenchWidth, kBenchHeight, 0, canvas);
  std::vector<js::GlCanvasImage> images;
  for (auto _ : state) {
    js::webgl_canvas_list_into(images);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes * 4));
}
BENCHMARK(BM_CanvasListIntoOfFour1280x720)->Unit(benchmark::kMicrosecond);

// What a page that redraws its canvases every frame costs each paint: the
// pictures go into the contexts' kept buffers the painter has let go of.
void BM_CanvasPicturesOfFourRedrawn1280x720(benchmark::State& state) {
  js::gl_reset_contexts();
  std::vector<uint32_t> ids;
  for (uint64_t canvas = 1; canvas <= 4; ++canvas)
    ids.push_back(js::gl_context_for_canvas(kBenchWidth, kBenchHeight, 0, canvas));
  std::vector<js::GlCanvasPicture> shown;  // the last paint's, as a session holds them
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t id : ids) js::gl_clear(id, js::kGlColorBufferBit);
    state.ResumeTiming();
    std::vector<js::GlCanvasPicture> next = js::webgl_canvas_pictures(0);
    shown = std::move(next);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes * 4));
}
BENCHMARK(BM_CanvasPicturesOfFourRedrawn1280x720)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfFour1280x720(benchmark::State& state) {
  std::vector<uint8_t> from(kBenchBytes * 4, 1), out(kBenchBytes * 4);
  for (auto _ : state) {
    std::memcpy(out.data(), from.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBenchBytes * 4));
}
BENCHMARK(BM_MemcpyOfFour1280x720)->Unit(benchmark::kMicrosecond);

}  // namespace
