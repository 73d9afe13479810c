// libFuzzer target: any text is a page. Its inline scripts run through the
// page entry under a low step limit, each element with an onclick
// attribute is clicked (its handler compiled on its own), and the event
// loop is pumped twice; then the page ends and the thread's page records
// are emptied for the next input. It ends with a document, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;
constexpr size_t kMaxScripts = 64;
constexpr size_t kMaxClicks = 64;

struct PageParts {
  std::vector<js::PageScript> scripts;
  std::vector<size_t> clickable;
};

PageParts page_parts(const dom::Document& doc) {
  PageParts parts;
  for (size_t n = 0; n < doc.size(); ++n) {
    if (!doc.node(n).is_element()) continue;
    if (doc.tag(n) == "script" && !doc.has_attribute(n, "src") && parts.scripts.size() < kMaxScripts)
      parts.scripts.push_back({std::nullopt, js::script_text_of(doc, n)});
    if (doc.has_attribute(n, "onclick") && parts.clickable.size() < kMaxClicks) parts.clickable.push_back(n);
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(text));
    PageParts parts;
    {
      auto d = doc->borrow();
      parts = page_parts(*d);
    }
    js::PageRunOptions options;
    options.step_limit = 20000;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, parts.scripts, options);
    for (size_t node : parts.clickable) {
      bool present = false;
      {
        auto d = doc->borrow();
        present = d->contains(node) && d->node(node).is_element();
      }
      if (present) (void)js::deliver_click(*vm, doc, node);
    }
    js::pump_event_loop(*vm, doc);
    js::pump_event_loop(*vm, doc);
    {
      auto d = doc->borrow();
      (void)js::serialize_html(*d, d->root());
    }
    js::end_page(std::move(vm));
    (void)js::take_console_lines();
  });
  return 0;
}
