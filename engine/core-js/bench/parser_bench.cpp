// Lexing and parsing speed over large real libraries. The sources are fetched
// into the build folder by engine/core-js/bench/fetch_bench_sources.sh (they
// are not kept in the repository); OMBRIX_JS_BENCH_DIR names another folder.
#include <benchmark/benchmark.h>

#include "bench_sources.h"
#include "js/parser.h"
#include "js/token.h"

namespace {

using js_bench::sources;
using js_bench::total_bytes;

void BM_Tokenize(benchmark::State& state) {
  if (sources().empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  for (auto _ : state)
    for (const auto& s : sources()) benchmark::DoNotOptimize(js::tokenize(s.text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes()));
}

void BM_Parse(benchmark::State& state) {
  if (sources().empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  for (auto _ : state) {
    for (const auto& s : sources()) {
      auto r = js::parse_program(s.text);
      if (!r) state.SkipWithError((s.name + ": " + r.error()).c_str());
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes()));
}

}  // namespace

BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
