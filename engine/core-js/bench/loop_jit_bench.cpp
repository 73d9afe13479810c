// The loop kernels of bench/scripts with the loop JIT on (the machine-code
// tier where it takes a loop, else the baseline tier) and with the JIT off
// for the running thread (the interpreter alone): the tiers must be no
// slower than the interpreter they replace.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/jit.h"
#include "js/vm.h"

namespace {

void run_loop_kernel(benchmark::State& state, const char* name, bool jit) {
  auto text = base::read_file(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name + ".js");
  if (!text) {
    state.SkipWithError("kernel script not found");
    return;
  }
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_thread_jit_off(!jit);
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(*text, options);
      benchmark::DoNotOptimize(r.result.ok);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
    }
    js::set_thread_jit_off(false);
  });
}

void BM_LoopKernelBaseline(benchmark::State& state, const char* name) { run_loop_kernel(state, name, true); }
void BM_LoopKernelInterpreter(benchmark::State& state, const char* name) { run_loop_kernel(state, name, false); }

BENCHMARK_CAPTURE(BM_LoopKernelBaseline, loop, "loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelInterpreter, loop, "loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelBaseline, props, "props")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelInterpreter, props, "props")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelBaseline, array_sum, "array_sum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelInterpreter, array_sum, "array_sum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelBaseline, class_fields, "class_fields")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelBaseline, private_fields, "private_fields")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopKernelInterpreter, private_fields, "private_fields")->Unit(benchmark::kMillisecond);

}  // namespace
