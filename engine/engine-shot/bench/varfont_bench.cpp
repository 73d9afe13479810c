// Instancing Inter (Debian's fonts-inter-variable) at wght 700, uncached and
// through the instance cache; fontTools' instancer is the speed reference
// (timed outside, on the same machine).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "shot/varfont.h"

namespace {

// Reads the font once and keeps it for the whole process, so no iteration pays for file access. It
// is empty when the file can't be read, which both benchmarks check before their loops.
const std::vector<uint8_t>& inter_bytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// A named object because the calls pass it as a one-element span, which needs an address.
const shot::AxisRequest kBoldRequest{"wght", 700};

void BM_InstanceInterBold(benchmark::State& state) {
  if (inter_bytes().empty()) {
    state.SkipWithError("fonts-inter-variable is not installed");
    return;
  }
  for (auto _ : state) {
    auto instance = shot::instance_variable_font(inter_bytes(), std::span(&kBoldRequest, 1));
    benchmark::DoNotOptimize(instance);
  }
}
BENCHMARK(BM_InstanceInterBold)->Unit(benchmark::kMillisecond);

void BM_InstanceInterBoldCached(benchmark::State& state) {
  if (inter_bytes().empty()) {
    state.SkipWithError("fonts-inter-variable is not installed");
    return;
  }
  // Fills the cache entry before timing starts, so the loop measures lookups alone. The key must
  // be the same string in both calls, or the first timed call would do the instancing.
  shot::instance_variable_font_cached("Inter:700", inter_bytes(), std::span(&kBoldRequest, 1));
  for (auto _ : state) {
    auto instance = shot::instance_variable_font_cached("Inter:700", inter_bytes(), std::span(&kBoldRequest, 1));
    benchmark::DoNotOptimize(instance);
  }
}
BENCHMARK(BM_InstanceInterBoldCached)->Unit(benchmark::kMicrosecond);

}  // namespace
