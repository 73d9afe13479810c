// Member reads through proxies, 200,000 a run in a fresh realm: through a
// handler with no traps (each read misses the trap on the handler, then the
// target answers) and through a script get trap that reads the target.
#include "script_bench.h"

namespace {

void BM_ProxyReadsWithoutTraps(benchmark::State& state) {
  js_bench::run_in_fresh_realm(
      state, "var p = new Proxy({a: 1, b: 2}, {}), s = 0; for (var i = 0; i < 100000; i++) s += p.a + p.b; s");
}
BENCHMARK(BM_ProxyReadsWithoutTraps)->Unit(benchmark::kMillisecond);

void BM_ProxyReadsThroughAGetTrap(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var p = new Proxy({a: 1, b: 2}, {get(t, k) { return t[k]; }}), s = 0;"
                               "for (var i = 0; i < 100000; i++) s += p.a + p.b; s");
}
BENCHMARK(BM_ProxyReadsThroughAGetTrap)->Unit(benchmark::kMillisecond);

}  // namespace
