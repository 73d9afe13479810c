// The canvas blur at 1920 × 1080 against the textbook box blur (a sliding
// window, three horizontal and three vertical passes over a copy), and the
// peak memory of ten nested filtered layers over a full page.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include "paint/rasterize.h"

namespace {

constexpr uint32_t kBlurW = 1920, kBlurH = 1080;

paint::Canvas noisy_canvas() {
  paint::Canvas c = paint::Canvas::new_transparent(kBlurW, kBlurH);
  uint32_t state = 12345;
  for (uint8_t& b : c.pixels) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return c;
}

// One sliding-window pass over a copy: alpha-weighted colour sums, edge pixels repeated.
void textbook_pass(std::vector<uint8_t>& px, uint32_t w, uint32_t h, int r, bool horizontal) {
  const std::vector<uint8_t> src = px;
  const int n = static_cast<int>(horizontal ? w : h), lines = static_cast<int>(horizontal ? h : w);
  const size_t step = horizontal ? 4 : size_t{w} * 4, line_step = horizontal ? size_t{w} * 4 : 4;
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = src.data() + line * line_step;
    uint8_t* out = px.data() + line * line_step;
    uint64_t a = 0, s0 = 0, s1 = 0, s2 = 0;
    auto at = [&](int k) { return in + std::clamp(k, 0, n - 1) * step; };
    for (int k = -r; k <= r; ++k) {
      const uint8_t* p = at(k);
      a += p[3], s0 += uint64_t{p[0]} * p[3], s1 += uint64_t{p[1]} * p[3], s2 += uint64_t{p[2]} * p[3];
    }
    for (int m = 0; m < n; ++m) {
      uint8_t* o = out + m * step;
      if (a > 0) o[0] = uint8_t(s0 / a), o[1] = uint8_t(s1 / a), o[2] = uint8_t(s2 / a);
      o[3] = static_cast<uint8_t>(a / (2 * r + 1));
      const uint8_t* gone = at(m - r);
      const uint8_t* come = at(m + r + 1);
      a += come[3], s0 += uint64_t{come[0]} * come[3], s1 += uint64_t{come[1]} * come[3], s2 += uint64_t{come[2]} * come[3];
      a -= gone[3], s0 -= uint64_t{gone[0]} * gone[3], s1 -= uint64_t{gone[1]} * gone[3], s2 -= uint64_t{gone[2]} * gone[3];
    }
  }
}

void BM_CanvasBlur(benchmark::State& state) {
  const paint::Canvas start = noisy_canvas();
  paint::Canvas c = start;
  for (auto _ : state) {
    state.PauseTiming();
    c.pixels = start.pixels;
    state.ResumeTiming();
    c.blur(static_cast<float>(state.range(0)));
    benchmark::ClobberMemory();
  }
}

void BM_TextbookBlur(benchmark::State& state) {
  const paint::Canvas start = noisy_canvas();
  std::vector<uint8_t> px = start.pixels;
  const int r = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    px = start.pixels;
    state.ResumeTiming();
    for (int pass = 0; pass < 3; ++pass) {
      textbook_pass(px, kBlurW, kBlurH, r, true);
      textbook_pass(px, kBlurW, kBlurH, r, false);
    }
    benchmark::ClobberMemory();
  }
}

// Ten Filtered items, each holding the next, around a full-page rect at
// 1280 × 8000: the layers are cut to what reaches the canvas, so the peak
// stays near ten canvases rather than growing with the page's own boxes.
void BM_TenNestedFilteredPeakMemory(benchmark::State& state) {
  constexpr uint32_t w = 1280, h = 8000;
  paint::DisplayList list{paint::SolidRect{paint::Rect{-5000, -5000, w + 10000.0f, h + 10000.0f}, paint::Color{20, 90, 200, 255}}};
  for (int i = 0; i < 10; ++i)
    list = paint::DisplayList{paint::Filtered{std::move(list), {paint::FilterOp::make(paint::FilterKind::Grayscale, 0.5f)}}};
  for (auto _ : state) benchmark::DoNotOptimize(paint::rasterize(list, w, h, {}).pixels.data());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["canvas_MiB"] = w * double(h) * 4 / (1024.0 * 1024.0);
}

BENCHMARK(BM_CanvasBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenNestedFilteredPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
