// URLSearchParams parse and toString of 100,000 pairs, 10,000 Headers
// appends and 100,000 Headers append/get pairs through scripts in a fresh realm (the loops of
// fetch_objects/timing.js, which compare_fetch_objects.sh times against
// node --jitless's built-in URLSearchParams and Headers; the goal is within
// twice node's time).
#include <benchmark/benchmark.h>

#include <string>

#include "script_bench.h"

namespace {

constexpr const char* kQuery =
    "var parts = []; for (var i = 0; i < 100000; i++) parts.push('k' + i + '=v%20' + i); var q = parts.join('&');";

void BM_SearchParamsParsePairs(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state, (std::string(kQuery) + "new URLSearchParams(q).size").c_str());
}
BENCHMARK(BM_SearchParamsParsePairs)->Unit(benchmark::kMillisecond);

void BM_SearchParamsRoundTrip(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state, (std::string(kQuery) + "new URLSearchParams(q).toString().length").c_str());
}
BENCHMARK(BM_SearchParamsRoundTrip)->Unit(benchmark::kMillisecond);

void BM_HeadersAppend(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var h = new Headers(); for (var i = 0; i < 10000; i++) h.append('x-h' + i, 'value ' + i);"
                               "h.get('x-h9999')");
}
BENCHMARK(BM_HeadersAppend)->Unit(benchmark::kMillisecond);

// 100,000 append/get pairs, a fresh Headers object every 100 names.
void BM_HeadersAppendGetPairs(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var h, n = 0; for (var i = 0; i < 100000; i++) { if (i % 100 === 0) h = new Headers();"
                               "h.append('x-h' + (i % 100), 'v' + i); n += h.get('x-h' + (i % 100)).length; } n");
}
BENCHMARK(BM_HeadersAppendGetPairs)->Unit(benchmark::kMillisecond);

}  // namespace
