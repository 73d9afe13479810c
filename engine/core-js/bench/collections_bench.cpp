// Map and Set through scripts in a fresh realm: set and get over 100,000
// number keys, and a Set membership loop over string keys (the loops of
// scripts/map_set.js, which compare_interpreters.sh times against duk and mujs).
#include <benchmark/benchmark.h>

#include "script_bench.h"

namespace {

void BM_MapSetGet(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var m = new Map(), s = 0; for (var i = 0; i < 100000; i++) m.set(i, i * 2);"
                               "for (var i = 0; i < 100000; i++) s += m.get(i); s");
}
BENCHMARK(BM_MapSetGet)->Unit(benchmark::kMillisecond);

void BM_SetMembership(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var t = new Set(), hits = 0; for (var i = 0; i < 100000; i++) t.add('k' + i);"
                               "for (var i = 0; i < 200000; i++) if (t.has('k' + i)) hits++; hits");
}
BENCHMARK(BM_SetMembership)->Unit(benchmark::kMillisecond);

}  // namespace
