// Page scripts against the page document, the scripts compare_dom.sh also
// times under node with linkedom and jsdom: 10,000 list items with text
// (bench/scripts/dom_list.js), 10,000 createElement and appendChild calls
// (dom_append.js), 100,000 attribute assignments across 1,000 elements
// (dom_attributes.js), 10,000 listeners on one node heard by 1,000
// dispatches (dom_listeners.js), and 100,000 dispatches through a 20-deep
// tree with a capture and a bubble listener per level (dom_deep_dispatch.js),
// 100,000 inline-style writes and reads on one element
// (dom_inline_style.js), 1,000 getComputedStyle reads on a 5,000-element
// page (dom_computed_style.js), 100,000 classList toggles
// (dom_class_toggles.js) and 100,000 MutationObserver records delivered to one
// callback (dom_mutation_records.js). Each iteration parses a fresh page and
// runs the script through the page entry.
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

// One kernel per iteration on a fresh page; `min_nodes` tells a script that
// ran from one that failed.
void run_kernel(benchmark::State& state, const char* kernel, size_t min_nodes) {
  const std::vector<js::PageScript> scripts = {{std::nullopt, read_kernel(kernel)}};
  if (scripts[0].text.empty()) {
    state.SkipWithError("a bench/scripts kernel is missing");
    return;
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      benchmark::DoNotOptimize(vm.get());
      if (doc->borrow()->size() < min_nodes) state.SkipWithError("the script did not build its nodes");
    }
  });
}

void BM_BuildListItems(benchmark::State& state) { run_kernel(state, "dom_list.js", 20000); }
BENCHMARK(BM_BuildListItems)->Unit(benchmark::kMillisecond);

void BM_AppendElements(benchmark::State& state) { run_kernel(state, "dom_append.js", 10000); }
BENCHMARK(BM_AppendElements)->Unit(benchmark::kMillisecond);

void BM_AttributeAssignments(benchmark::State& state) { run_kernel(state, "dom_attributes.js", 1000); }
BENCHMARK(BM_AttributeAssignments)->Unit(benchmark::kMillisecond);

void BM_ListenerDispatch(benchmark::State& state) { run_kernel(state, "dom_listeners.js", 5); }
BENCHMARK(BM_ListenerDispatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeepTreeDispatch(benchmark::State& state) { run_kernel(state, "dom_deep_dispatch.js", 20); }
BENCHMARK(BM_DeepTreeDispatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InlineStyleWritesReads(benchmark::State& state) { run_kernel(state, "dom_inline_style.js", 3); }
BENCHMARK(BM_InlineStyleWritesReads)->Unit(benchmark::kMillisecond);

void BM_ComputedStyleReads(benchmark::State& state) { run_kernel(state, "dom_computed_style.js", 5000); }
BENCHMARK(BM_ComputedStyleReads)->Unit(benchmark::kMillisecond);

void BM_ClassListToggles(benchmark::State& state) { run_kernel(state, "dom_class_toggles.js", 100); }
BENCHMARK(BM_ClassListToggles)->Unit(benchmark::kMillisecond);

// The records reach the callback at the page entry's microtask checkpoint,
// within the run; the body's data-records attribute shows they all came.
void BM_MutationRecordsDelivered(benchmark::State& state) {
  const std::vector<js::PageScript> scripts = {{std::nullopt, read_kernel("dom_mutation_records.js")}};
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      benchmark::DoNotOptimize(vm.get());
      std::optional<std::string> count;
      {
        auto d = doc->borrow();
        for (size_t n = 0; n < d->size() && !count; ++n)
          if (d->tag(n) == "body")
            if (std::optional<std::string_view> v = d->get_attribute(n, "data-records")) count = std::string(*v);
      }
      if (count != "100000") state.SkipWithError("the records were not all delivered");
    }
  });
}
BENCHMARK(BM_MutationRecordsDelivered)->Unit(benchmark::kMillisecond);

}  // namespace dom_bench
