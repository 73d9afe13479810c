// Calls through the JIT's function tiers against the interpreter alone (the
// JIT off for the running thread): fib(27), whose calls the hot-function tier
// runs, and a loop calling a small numeric helper 10^6 times, which the
// baseline loop tier runs with the helper inline. The tiers must be faster.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/jit.h"
#include "js/vm.h"

namespace {

constexpr const char* kFib = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(27)";
constexpr const char* kHelper =
    "function helper(x, y) { return (x * 3 + y) % 1000; }"
    " var s = 0; for (var i = 0; i < 1000000; i++) s = s + helper(i, s); s";

void run_calls(benchmark::State& state, const char* source, bool jit) {
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_thread_jit_off(!jit);
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(source, options);
      benchmark::DoNotOptimize(r.result.ok);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
    }
    js::set_thread_jit_off(false);
  });
}

void BM_FunctionTierFib27(benchmark::State& state) { run_calls(state, kFib, true); }
void BM_InterpreterFib27(benchmark::State& state) { run_calls(state, kFib, false); }
void BM_FunctionTierHelperCalls(benchmark::State& state) { run_calls(state, kHelper, true); }
void BM_InterpreterHelperCalls(benchmark::State& state) { run_calls(state, kHelper, false); }

BENCHMARK(BM_FunctionTierFib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterFib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionTierHelperCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpreterHelperCalls)->Unit(benchmark::kMillisecond);

}  // namespace
