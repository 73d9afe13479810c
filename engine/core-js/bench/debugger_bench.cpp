// The interpreter kernels of bench/scripts (those compare_interpreters.sh
// times) with the debugger disarmed and armed with one breakpoint that never
// hits (on a function the kernel never calls): the armed run passes the pause
// point before every instruction, and should stay within 1.3x of disarmed.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/debugger_engine.h"
#include "js/vm.h"

namespace {

// A function the kernel never calls, on lines past the kernel's own.
constexpr const char* kNeverCalled = "\nfunction debuggerBenchNeverCalled() {\n  return 0;\n}\n";

void run_debugger_kernel(benchmark::State& state, const char* name, bool armed) {
  auto text = base::read_file(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name + ".js");
  if (!text) {
    state.SkipWithError("kernel script not found");
    return;
  }
  const std::string source = *text + kNeverCalled;
  uint32_t line = 1;
  for (char c : *text) line += c == '\n';
  const uint32_t breakpoint_line = line + 2;  // the return statement
  js::EvalOptions options;
  options.step_limit = 0;
  if (armed) {
    options.extra_globals = [&source, breakpoint_line](js::Vm& vm) {
      js::install_debugger_engine();
      js::debugger_begin_realm();
      js::debugger_clear_breakpoints();
      js::debugger_note_script(vm.compiler.code->lines, source);
      js::debugger_add_breakpoint(breakpoint_line);
      if (!js::debugger_thread_state().has_breakpoint_positions) std::abort();
    };
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(source, options);
      benchmark::DoNotOptimize(r.result.ok);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
    }
    js::debugger_clear_breakpoints();
    js::debugger_begin_realm();
  });
}

#define DEBUGGER_KERNEL(name)                                                                           \
  void BM_DebuggerDisarmed_##name(benchmark::State& state) { run_debugger_kernel(state, #name, false); } \
  void BM_DebuggerArmed_##name(benchmark::State& state) { run_debugger_kernel(state, #name, true); }    \
  BENCHMARK(BM_DebuggerDisarmed_##name)->Unit(benchmark::kMillisecond);                                 \
  BENCHMARK(BM_DebuggerArmed_##name)->Unit(benchmark::kMillisecond);

DEBUGGER_KERNEL(fib)
DEBUGGER_KERNEL(loop)
DEBUGGER_KERNEL(props)
DEBUGGER_KERNEL(strings)
DEBUGGER_KERNEL(relational)
DEBUGGER_KERNEL(coerce)

}  // namespace
