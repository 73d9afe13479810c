// The machine-code tier for hot recursive functions: one set-up plus the
// compilation of one function (the set-up is repeated for every compiled
// function: a generator module with all 36 helpers imported), for fib and
// for a body with bit operators and their helper paths; and fib(27) run as
// machine code from its compiled entry.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/bytecode.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/loop_ir.h"
#include "jit_native/runtime/native_runtime.h"
#include "jit_native_entry/native_entry.h"

namespace {

constexpr const char* kNativeFibSource = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }";
constexpr const char* kNativeBitsSource =
    "function g(a, b) { return a < 0 ? ((a | 0) + (b >>> 0) + (a << 3) + (b % 7) + ~a) : g(a - 1, b ^ a); }";

std::optional<js::JitFunction> translate_for_native_bench(const char* source, std::string_view name) {
  std::optional<js::JitFunction> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Vm vm;
    auto program = js::parse_program(source);
    if (!program) return;
    (void)vm.compiler.compile_program(*program, false, false);
    for (const js::Op& op : vm.compiler.code->ops)
      if (op.op == js::OpCode::MakeFunction && op.fn()->name && op.fn()->name->text == name)
        out = js::jit_translate_function(vm.compiler.code->ops, *op.fn(), true, false);
  });
  return out;
}

void compile_native_each_time(benchmark::State& state, const char* source, const char* name, size_t params) {
  std::optional<js::JitFunction> fn = translate_for_native_bench(source, name);
  if (!fn) return state.SkipWithError("not translated");
  for (auto _ : state) {
    std::optional<js::NativeEntry> e =
        js::jit_native_compile_entry(fn->ops.data(), fn->ops.size(), params, fn->free, name);
    if (!e) return state.SkipWithError("not compiled");
    benchmark::DoNotOptimize(e->code);
  }
}

// The set-up alone: a module with the 36 helpers imported, dropped unused.
void BM_NativeSetupOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<js::NativeModule> m = js::jit_native_setup();
    if (!m) return state.SkipWithError("no set-up");
    benchmark::DoNotOptimize(m->module.get());
  }
}

void BM_NativeSetupAndCompileFib(benchmark::State& state) { compile_native_each_time(state, kNativeFibSource, "fib", 1); }
void BM_NativeSetupAndCompileBitOps(benchmark::State& state) { compile_native_each_time(state, kNativeBitsSource, "g", 2); }

void BM_NativeFib27(benchmark::State& state) {
  std::optional<js::JitFunction> fn = translate_for_native_bench(kNativeFibSource, "fib");
  if (!fn) return state.SkipWithError("not translated");
  std::optional<js::NativeEntry> e = js::jit_native_compile_entry(fn->ops.data(), fn->ops.size(), 1, fn->free, "fib");
  if (!e) return state.SkipWithError("not compiled");
  for (auto _ : state) {
    double n = 27, free = 0;
    int64_t budget[2] = {js::kNativeSelfCallBudget, js::kNativeUnlimitedSteps};
    int32_t status = 1;
    benchmark::DoNotOptimize(e->code(&n, &free, 0, budget, &status));
  }
}

BENCHMARK(BM_NativeSetupOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeSetupAndCompileFib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeSetupAndCompileBitOps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeFib27)->Unit(benchmark::kMillisecond);

}  // namespace
