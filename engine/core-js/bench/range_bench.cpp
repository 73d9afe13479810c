// Ranges in page scripts: bench/scripts/range_text.js builds a 10,000-node
// document and sets and reads back 10,000 ranges across it (the script
// compare_ranges.sh also times under node with jsdom). Each iteration parses
// a fresh page and runs the script through the page entry.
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

namespace range_bench {

std::string read_range_kernel() {
  std::ifstream in(std::string(OMBRIX_JS_KERNEL_DIR) + "/range_text.js");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_RangeSetAndText(benchmark::State& state) {
  const std::vector<js::PageScript> scripts = {{std::nullopt, read_range_kernel()}};
  if (scripts[0].text.empty()) {
    state.SkipWithError("bench/scripts/range_text.js is missing");
    return;
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      std::vector<std::string> lines;
      js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
      js::end_page(js::run_page_scripts(doc, scripts));
      js::set_console_sink(nullptr);
      if (!lines.empty()) state.SkipWithError(lines.front().c_str());
    }
  });
}
BENCHMARK(BM_RangeSetAndText)->Unit(benchmark::kMillisecond);

}  // namespace range_bench
