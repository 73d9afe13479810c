// The page colour reader runs for every colour property of every box: a mix
// of the common short forms must read without touching the heap. Each
// benchmark reports heap allocations per text read ("allocs").
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <span>
#include <string_view>

#include "paint/color_parse.h"

namespace {
std::atomic<long> color_bench_allocations{0};
}  // namespace

// Counts every allocation of the benchmark process. GCC cannot see that the
// replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  color_bench_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::array<std::string_view, 12> kCommonColors{
    "#fff",
    "#1a73e8",
    "#00000080",
    "red",
    "  Transparent ",
    "cornflowerblue",
    "rgb(255, 255, 255)",
    "rgba(0, 0, 0, 0.54)",
    "rgb(32 33 36 / 50%)",
    "hsl(210, 50%, 40%)",
    "hsla(120deg 100% 25% / 0.8)",
    "light-dark(#ffffff, rgb(32, 33, 36))",
};

void read_texts(benchmark::State& state, std::span<const std::string_view> texts) {
  long before = color_bench_allocations.load();
  for (auto _ : state) {
    for (std::string_view text : texts) benchmark::DoNotOptimize(paint::parse_css_color(text));
  }
  long reads = static_cast<long>(state.iterations() * texts.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(color_bench_allocations.load() - before) /
                                                static_cast<double>(reads ? reads : 1));
  state.SetItemsProcessed(reads);
}

void BM_CommonColorMix(benchmark::State& state) { read_texts(state, kCommonColors); }
BENCHMARK(BM_CommonColorMix);

void BM_ColorFunctions(benchmark::State& state) {
  static constexpr std::array<std::string_view, 4> kFunctions{
      "oklch(0.7 0.1 180)", "lab(50% 20 -30 / 0.5)", "color-mix(in oklab, red 30%, blue)", "rgb(from #336699 b g r)"};
  read_texts(state, kFunctions);
}
BENCHMARK(BM_ColorFunctions);

}  // namespace
