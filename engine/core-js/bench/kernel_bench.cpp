// The interpreter kernels of bench/scripts (the files compare_interpreters.sh
// times against other interpreters), each compiled and run in-process in a
// fresh realm per iteration, to track regressions without process start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/vm.h"

namespace {

void run_kernel(benchmark::State& state, const char* name) {
  auto text = base::read_file(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name + ".js");
  if (!text) {
    state.SkipWithError("kernel script not found");
    return;
  }
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(*text, options);
      benchmark::DoNotOptimize(r.result.ok);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
    }
  });
}

void BM_KernelFib(benchmark::State& state) { run_kernel(state, "fib"); }
BENCHMARK(BM_KernelFib)->Unit(benchmark::kMillisecond);

void BM_KernelLoop(benchmark::State& state) { run_kernel(state, "loop"); }
BENCHMARK(BM_KernelLoop)->Unit(benchmark::kMillisecond);

void BM_KernelProps(benchmark::State& state) { run_kernel(state, "props"); }
BENCHMARK(BM_KernelProps)->Unit(benchmark::kMillisecond);

void BM_KernelStrings(benchmark::State& state) { run_kernel(state, "strings"); }
BENCHMARK(BM_KernelStrings)->Unit(benchmark::kMillisecond);

}  // namespace
