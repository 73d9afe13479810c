// Selector queries and live collections over a page of 10,000 elements:
// 1,000 querySelectorAll calls (bench/scripts/dom_queries.js) and a loop
// over getElementsByTagName's members (bench/scripts/dom_tag_loop.js), whose
// kept members make it one tree walk. compare_queries.sh times the same
// scripts under node --jitless with jsdom and linkedom on the same page,
// which query_reference.js builds with the rule of query_page_markup.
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

namespace query_collections_bench {

std::string read_kernel(const char* name) {
  std::ifstream in(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// 5,000 divs of classes c0 to c9 in turn, each holding one span.
std::string query_page_markup() {
  std::string out = "<!DOCTYPE html><body>";
  for (int i = 0; i < 5000; ++i) out += "<div class=\"c" + std::to_string(i % 10) + "\"><span>t</span></div>";
  return out;
}

// The page is parsed once; each iteration runs the script over it (the
// scripts only read the tree).
void run_over_query_page(benchmark::State& state, const char* kernel) {
  const std::vector<js::PageScript> scripts = {{std::nullopt, read_kernel(kernel)}};
  if (scripts[0].text.empty()) {
    state.SkipWithError("the benchmark script is missing");
    return;
  }
  const std::string markup = query_page_markup();
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(markup));
    for (auto _ : state) {
      std::string error;
      js::set_console_sink([&](uint8_t, std::string_view line) {
        if (line.starts_with("Uncaught")) error = line;
      });
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      js::set_console_sink(nullptr);
      benchmark::DoNotOptimize(vm.get());
      if (!error.empty()) state.SkipWithError(error.c_str());
    }
  });
}

void BM_QuerySelectorAll1k(benchmark::State& state) { run_over_query_page(state, "dom_queries.js"); }
BENCHMARK(BM_QuerySelectorAll1k)->Unit(benchmark::kMillisecond);

void BM_TagNameCollectionLoop(benchmark::State& state) { run_over_query_page(state, "dom_tag_loop.js"); }
BENCHMARK(BM_TagNameCollectionLoop)->Unit(benchmark::kMillisecond);

}  // namespace query_collections_bench
