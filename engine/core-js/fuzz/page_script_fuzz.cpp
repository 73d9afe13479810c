// libFuzzer target: any text runs as the inline script of a small fixed page
// under a low step limit, through the page entry and the DOM bindings; the
// page is then dumped. It ends with a document, never a crash, and the
// thread's page records are emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace {

constexpr std::string_view kFuzzPage =
    "<!DOCTYPE html><html><head><title>t</title><style>p{width:10px}</style></head><body>"
    "<div id=a class='x y'><p>one</p><p id=b>two &amp; three</p><!--c--></div><ul id=l></ul>"
    "<template><i>t</i></template><form><input name=q></form></body></html>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(kFuzzPage));
    const std::vector<js::PageScript> scripts = {{std::nullopt, std::move(text)}};
    js::PageRunOptions options;
    options.step_limit = 20000;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    {
      auto d = doc->borrow();
      if (js::serialize_html(*d, d->root()).empty()) __builtin_trap();
    }
    js::end_page(std::move(vm));
    (void)js::take_console_lines();
  });
  return 0;
}
