#pragma once
// One benchmark iteration per run of a script in a fresh realm (parse,
// compile, run) without a step limit, on an engine-sized stack.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/vm.h"

namespace js_bench {

inline void run_in_fresh_realm(benchmark::State& state, const char* source) {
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

}  // namespace js_bench
