#pragma once
// A script run with the JIT on or off for the running thread: its console
// lines and outcome, and what the loop tiers and the hot-function tier did
// meanwhile.
#include <string>

#include "base/thread.h"
#include "js/jit.h"
#include "js/vm.h"

namespace js_test {

struct JitScriptRun {
  std::string out;
  js::LoopJitStats stats;
  js::FunctionJitStats calls;
};

inline JitScriptRun run_jit_script(const std::string& source, bool jit,
                                   uint64_t step_limit = js::kDefaultStepLimit) {
  JitScriptRun run;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_thread_jit_off(!jit);
    js::loop_jit_stats() = {};
    js::function_jit_stats() = {};
    js::EvalOptions options;
    options.step_limit = step_limit;
    js::ConsoleEvalResult r = js::eval_with_console(source, options);
    for (const std::string& line : r.lines) run.out += line + "\n";
    run.out += r.result.ok ? "=> " + r.result.value.to_string() : r.result.error;
    run.stats = js::loop_jit_stats();
    run.calls = js::function_jit_stats();
    js::set_thread_jit_off(false);
  });
  return run;
}

}  // namespace js_test
