// libFuzzer target: any text runs as the script of a small fixed page under
// a low step limit, through the node tree methods; afterwards every node's
// children must be valid ids whose parent link names that node, and no
// parent chain may loop.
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
    "<!DOCTYPE html><html><head><title>t</title></head><body>"
    "<div id=a><p id=b>one</p><p id=c>two<b id=d>three</b></p><!--e--></div><ul id=f><li id=g></li></ul>"
    "<template id=h><i>t</i></template></body></html>";

// The script starts with every element bound by its id.
constexpr std::string_view kPrelude =
    "var a = document.getElementById('a'), b = document.getElementById('b'), c = document.getElementById('c'),"
    " d = document.getElementById('d'), f = document.getElementById('f'), g = document.getElementById('g'),"
    " h = document.getElementById('h'), t = document.createTextNode('x'), k = document.createComment('y'),"
    " r = document.createDocumentFragment();\n";

void check_tree(const dom::Document& doc) {
  const size_t n = doc.size();
  for (size_t id = 0; id < n; ++id) {
    for (size_t child : doc.node(id).children) {
      if (!doc.contains(child) || doc.parent(child) != std::optional<size_t>(id)) __builtin_trap();
    }
    // A parent chain longer than the node count has a loop.
    size_t steps = 0;
    for (std::optional<size_t> up = doc.parent(id); up; up = doc.parent(*up))
      if (++steps > n) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(kPrelude);
  text.append(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(kFuzzPage));
    const std::vector<js::PageScript> scripts = {{std::nullopt, std::move(text)}};
    js::PageRunOptions options;
    options.step_limit = 20000;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    {
      auto d = doc->borrow();
      check_tree(*d);
    }
    js::end_page(std::move(vm));
    (void)js::take_console_lines();
  });
  return 0;
}
