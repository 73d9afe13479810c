// Hot loops as machine code: the lowering plus the compilation of one loop
// of about 40 ops (acceptance passes, kind inference, generator set-up with
// every helper imported, emission, register allocation and the executable
// mapping), and the loop kernels of bench/scripts with the machine-code tier.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/bytecode.h"
#include "js/jit.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/loop_ir.h"
#include "jit_native_loop/native_loop.h"

namespace {

// Times the machine-code loop tier in two ways. For compilation alone, the source below is parsed
// and compiled to bytecode on a stack of the engine's size, its loop is found and translated once
// before timing starts, and the clock then covers repeated calls of jit_native_compile_loop on
// that one translation. For whole kernels, the script text is read once and evaluated from text in
// each iteration, so the time covers everything the evaluation does, not the loop alone.
constexpr const char* kNativeLoopSource =
    "var a = [1, 2, 3], t = 0, s = 0, i = 0, n = 3;"
    " while (i < n) { s += a[i] * 2 + (i & 3) - (s >>> 4); t = Math.max(t, a[i]) + Math.sqrt(i); i++; }";

std::optional<js::TranslatedLoop> translate_for_loop_bench() {
  std::optional<js::TranslatedLoop> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Vm vm;
    auto program = js::parse_program(kNativeLoopSource);
    if (!program) return;
    (void)vm.compiler.compile_program(*program, false, false);
    const std::vector<js::Op>& ops = vm.compiler.code->ops;
    // A loop shows in the bytecode as a Jump whose target n lies below its own index p: a Jump at
    // 60 with n 20 closes a loop that starts at 20. When a translation yields nothing, out stays
    // empty and the scan goes on to the next backward jump.
    for (uint64_t p = 0; p < ops.size() && !out; ++p)
      if (ops[p].op == js::OpCode::Jump && ops[p].n < p) out = js::jit_translate_loop(ops, ops[p].n, p);
  });
  return out;
}

void BM_NativeLoopLowerAndCompile(benchmark::State& state) {
  std::optional<js::TranslatedLoop> loop = translate_for_loop_bench();
  if (!loop) return state.SkipWithError("not translated");
  for (auto _ : state) {
    std::optional<js::CompiledLoop> c = js::jit_native_compile_loop(loop->ops, loop->regs.size(), loop->math_names,
                                                                     {}, {}, loop->prop_names);
    if (!c) return state.SkipWithError("not compiled");
    benchmark::DoNotOptimize(c->entry);
  }
  state.counters["ops"] = static_cast<double>(loop->ops.size());
}
BENCHMARK(BM_NativeLoopLowerAndCompile)->Unit(benchmark::kMicrosecond);

void run_native_kernel(benchmark::State& state, const char* name) {
  auto text = base::read_file(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name + ".js");
  if (!text) return state.SkipWithError("kernel script not found");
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
BENCHMARK_CAPTURE(run_native_kernel, float_dot, "float_dot")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_native_kernel, nested_loops, "nested_loops")->Unit(benchmark::kMillisecond);

}  // namespace
