// instanceof and in on an object made by `new` on a plain function, 10^6
// rounds of each in a fresh realm (the loop alone alongside, to subtract).
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/vm.h"

namespace {

void run_relational_script(benchmark::State& state, const char* source) {
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::EvalResult r = js::eval_in_fresh_realm(source, options);
      benchmark::DoNotOptimize(r.ok);
      if (!r.ok) state.SkipWithError(r.error.c_str());
    }
  });
}

void BM_InstanceOfAndIn(benchmark::State& state) {
  run_relational_script(state,
                        "function F() { this.a = 1; } F.prototype.m = 2; var o = new F(), n = 0;"
                        "for (var i = 0; i < 1000000; i++) { if (o instanceof F) n++; if ('a' in o) n++; if ('m' in o) n++; } n");
}
BENCHMARK(BM_InstanceOfAndIn)->Unit(benchmark::kMillisecond);

void BM_InstanceOfAndInLoopAlone(benchmark::State& state) {
  run_relational_script(state,
                        "function F() { this.a = 1; } F.prototype.m = 2; var o = new F(), n = 0;"
                        "for (var i = 0; i < 1000000; i++) { if (o) n++; if (o) n++; if (o) n++; } n");
}
BENCHMARK(BM_InstanceOfAndInLoopAlone)->Unit(benchmark::kMillisecond);

}  // namespace
