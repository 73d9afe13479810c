// libFuzzer target: any text is parsed, compiled and run in a fresh realm
// under a small step limit, once plain and once under the harness mode's
// globals ($262 without createRealm, and a print that writes nothing); it
// ends with a value or an error, never a crash, and the realm leaves nothing
// behind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/thread.h"
#include "js/test_host.h"
#include "js/vm.h"

namespace {

js::Completion quiet_print(const js::Value&, const js::Value*, size_t) { return js::Completion::normal(js::Value()); }

void run_once(std::string_view text, bool harness_globals) {
  js::EvalOptions options;
  options.step_limit = 20000;
  std::optional<js::TestHost> host;
  if (harness_globals) {
    host.emplace(quiet_print, false);
    options.extra_globals = [&host](js::Vm& vm) { host->install(vm); };
  }
  js::EvalResult r = js::eval_in_fresh_realm(text, options);
  if (!r.ok && r.error.empty()) __builtin_trap();
  (void)js::take_console_lines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    run_once(text, false);
    run_once(text, true);
  });
  return 0;
}
