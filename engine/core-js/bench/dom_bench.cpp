// Page scripts against the page document: a script builds 10,000 list items
// with text and appends them (bench/scripts/dom_list.js, the script that
// compare_dom.sh also times under node with linkedom and jsdom). Each
// iteration parses a fresh page and runs the script through the page entry.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_bench {

std::string read_kernel(const char* name) {
  std::ifstream in(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_BuildListItems(benchmark::State& state) {
  const std::vector<js::PageScript> scripts = {{std::nullopt, read_kernel("dom_list.js")}};
  if (scripts[0].text.empty()) {
    state.SkipWithError("bench/scripts/dom_list.js is missing");
    return;
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      benchmark::DoNotOptimize(vm.get());
      if (doc->borrow()->size() < 20000) state.SkipWithError("the script did not build the list");
    }
  });
}
BENCHMARK(BM_BuildListItems)->Unit(benchmark::kMillisecond);

}  // namespace dom_bench
