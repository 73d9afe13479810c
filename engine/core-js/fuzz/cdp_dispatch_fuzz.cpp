// libFuzzer target: each input line is one DevTools protocol request to the
// dispatcher of a small page's debugger-session realm (random JSON and method
// names). Every line gets one reply line and nothing crashes; a stop never
// waits (the pause clock runs out at once) and the realm is dropped after the
// input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/debugger_engine.h"
#include "js/devtools_session.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace {

constexpr std::string_view kCdpFuzzPage =
    "<!DOCTYPE html><html><body><p id=a class=x>one <b>two</b></p><ul><li>i</li></ul>"
    "</body></html>";
constexpr std::string_view kCdpFuzzScript = "function f(n) { var m = n + 1; return m; } var p = Promise.resolve(1);";

struct ImmediateClock final : js::DebuggerClock {
  bool wait_timed_out(std::condition_variable&, std::unique_lock<std::mutex>&, std::chrono::milliseconds) override {
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static ImmediateClock clock;
  js::debugger_set_clock(&clock);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(kCdpFuzzPage));
    size_t replies = 0;
    js::DevtoolsSession session([&replies](std::string_view line) {
      if (line.empty() || line.front() != '{') __builtin_trap();
      ++replies;
    });
    const std::vector<js::PageScript> scripts = {{std::nullopt, std::string(kCdpFuzzScript)}};
    js::PageRunOptions options = session.page_options(false);
    options.step_limit = 20000;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    size_t requests = 0;
    for (size_t at = 0; at <= input.size();) {
      size_t end = input.find('\n', at);
      if (end == std::string_view::npos) end = input.size();
      session.handle(*vm, input.substr(at, end - at));
      ++requests;
      at = end + 1;
    }
    if (replies != requests) __builtin_trap();
    // The page's own bindings (globalThis.__cdp among them) go before the
    // realm, whose collection then finds the prelude's cycles unheld.
    session.release();
    js::end_page(std::move(vm));
    (void)js::take_console_lines();
    js::debugger_clear_breakpoints();
    js::debugger_set_enabled(false);
  });
  js::debugger_set_clock(nullptr);
  return 0;
}
