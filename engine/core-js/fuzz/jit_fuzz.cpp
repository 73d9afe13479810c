// libFuzzer target: any text runs twice in one process under a small step
// limit, first with the JIT off for the thread, then with every loop tiering
// up at its first arrival (into machine code where the native tier takes the
// loop, unless OMBRIX_NO_NATIVE_JIT is "1"); the console lines and the outcome must agree
// (unless a run ran out of steps, where the two may stop at different
// points, or the text reads the clock or the random source). Never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/thread.h"
#include "js/jit.h"
#include "js/vm.h"

namespace {

struct Outcome {
  std::string text;
  bool out_of_steps = false;
};

Outcome run_once(std::string_view source, bool jit) {
  js::set_thread_jit_off(!jit);
  js::EvalOptions options;
  options.step_limit = 20000;
  js::ConsoleEvalResult r = js::eval_with_console(source, options);
  if (!r.result.ok && r.result.error.empty()) __builtin_trap();
  Outcome out;
  for (const std::string& line : r.lines) out.text += line + "\n";
  out.text += r.result.ok ? r.result.value.to_string() : r.result.error;
  out.out_of_steps = r.result.error.find("execution step limit exceeded") != std::string::npos;
  js::set_thread_jit_off(false);
  return out;
}

bool nondeterministic(std::string_view source) {
  for (std::string_view word : {"random", "Date", "performance", "now"})
    if (source.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Read once per process, before the first tier-up.
  static const bool eager = setenv("OMBRIX_JIT_EAGER", "1", 1) == 0;
  (void)eager;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    Outcome off = run_once(text, false);
    Outcome on = run_once(text, true);
    if (off.out_of_steps || on.out_of_steps || nondeterministic(text)) return;
    if (off.text != on.text) __builtin_trap();
  });
  return 0;
}
