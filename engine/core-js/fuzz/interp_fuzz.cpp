// libFuzzer target: any text is parsed, compiled and run in a fresh realm
// under a small step limit; it ends with a value or an error, never a crash,
// and the realm leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/thread.h"
#include "js/vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = 20000;
    js::EvalResult r = js::eval_in_fresh_realm(text, options);
    if (!r.ok && r.error.empty()) __builtin_trap();
    (void)js::take_console_lines();
  });
  return 0;
}
