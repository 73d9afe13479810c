// Suspension and resumption: 10^6 generator resumptions through next(), a
// for-of loop over a generator, and 10^5 async resumptions from the job
// queue, each in a fresh realm (parse, compile, run, drain).
// bench/compare_suspension.sh times the same scripts under node --jitless.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/vm.h"

namespace {

void run_script(benchmark::State& state, const char* source, const char* want) {
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::EvalResult r = js::eval_in_fresh_realm(source, options);
      if (!r.ok) state.SkipWithError(r.error.c_str());
      else if (r.value.to_string() != want) state.SkipWithError(("wrong result " + r.value.to_string()).c_str());
    }
  });
}

void BM_GeneratorResumptions(benchmark::State& state) {
  run_script(state,
             "function* count() { let i = 0; while (true) yield i++; }"
             "const it = count(); let s = 0; for (let i = 0; i < 1e6; i++) s += it.next().value; s",
             "499999500000");
}
BENCHMARK(BM_GeneratorResumptions)->Unit(benchmark::kMillisecond);

void BM_GeneratorForOf(benchmark::State& state) {
  run_script(state,
             "function* upTo(n) { for (let i = 0; i < n; i++) yield i; }"
             "let s = 0; for (const v of upTo(1e6)) s += v; s",
             "499999500000");
}
BENCHMARK(BM_GeneratorForOf)->Unit(benchmark::kMillisecond);

// The result is read through a global the last job writes, after two waits
// in place (one drain runs at most 100,000 jobs).
void BM_AsyncResumptions(benchmark::State& state) {
  run_script(state,
             "var out = 0; async function sum() { let s = 0; for (let i = 0; i < 1e5; i++) s += await Promise.resolve(i);"
             " return s; }"
             "sum().then(v => out = v); await new Promise(r => r()); await new Promise(r => r()); out",
             "4999950000");
}
BENCHMARK(BM_AsyncResumptions)->Unit(benchmark::kMillisecond);

}  // namespace
