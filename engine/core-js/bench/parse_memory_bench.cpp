// Peak heap of parsing each large real library, in bytes per source byte
// (the highest of the sources and their total).
#include <benchmark/benchmark.h>

#include "../../core-html/bench/heap_meter.h"
#include "bench_sources.h"
#include "js/parser.h"

namespace {

// Measures, for each library on its own, how far the heap rises above its level just before the
// parse. The inner scope destroys the result before the next library takes its base, so no syntax
// tree is counted against another source.
void BM_ParsePeakMemory(benchmark::State& state) {
  const auto& all = js_bench::sources();
  if (all.empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  double worst = 0;
  long total_peak = 0;
  for (auto _ : state) {
    for (const auto& s : all) {
      long base = heap_meter::start();
      {
        auto r = js::parse_program(s.text);
        if (!r) state.SkipWithError((s.name + ": " + r.error()).c_str());
        benchmark::DoNotOptimize(r);
      }
      long peak = heap_meter::peak_above(base);
      heap_meter::stop();
      total_peak += peak;
      worst = std::max(worst, static_cast<double>(peak) / static_cast<double>(s.text.size()));
    }
  }
  state.counters["worst_bytes_per_source_byte"] = worst;
  // Weighted by size, unlike the worst ratio: peaks of 500 and 900 bytes for sources of 100 and
  // 300 bytes give a worst of 5 and a mean of 3.5.
  state.counters["mean_bytes_per_source_byte"] =
      static_cast<double>(total_peak) / static_cast<double>(js_bench::total_bytes());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * js_bench::total_bytes()));
}
// total_peak adds up over iterations but is divided by one pass's bytes, so the mean needs exactly
// one iteration.
BENCHMARK(BM_ParsePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
