// What one navigation costs the script engine: the page-start reset, the
// realm and its preludes for a page without scripts, and the same with 200
// small inline scripts, beside duk running those scripts as one file (its
// process start is its realm and its reset).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace page_run_bench {

constexpr int kInlineScripts = 200;

std::vector<js::PageScript> small_scripts() {
  std::vector<js::PageScript> scripts;
  for (int i = 0; i < kInlineScripts; ++i) {
    const std::string n = std::to_string(i);
    scripts.push_back({std::nullopt, "var v" + n + " = [" + n + ", " + n + " * 2].map(function (x) { return x + 1; });"
                                     " if (typeof total === 'undefined') total = 0; total += v" + n + "[1];"});
  }
  return scripts;
}

void run_pages(benchmark::State& state, const std::vector<js::PageScript>& scripts) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
      benchmark::DoNotOptimize(vm.get());
      js::end_page(std::move(vm));
      if (!js::take_console_lines().empty()) state.SkipWithError("a script failed");
    }
  });
}

void BM_EmptyPageNavigation(benchmark::State& state) { run_pages(state, {}); }
BENCHMARK(BM_EmptyPageNavigation)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredInlineScripts(benchmark::State& state) { run_pages(state, small_scripts()); }
BENCHMARK(BM_TwoHundredInlineScripts)->Unit(benchmark::kMicrosecond);

// duk over the 200 scripts in one file, one process per iteration.
void BM_DukTwoHundredScriptsConcatenated(benchmark::State& state) {
  if (std::system("command -v duk >/dev/null 2>&1") != 0) {
    state.SkipWithError("duk is not installed");
    return;
  }
  const std::string path = "/tmp/ombrix_page_run_bench_" + std::to_string(::getpid()) + ".js";
  {
    std::ofstream out(path);
    for (const js::PageScript& s : small_scripts()) out << s.text << '\n';
  }
  const std::string command = "duk " + path + " >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("duk failed");
  std::remove(path.c_str());
}
BENCHMARK(BM_DukTwoHundredScriptsConcatenated)->Unit(benchmark::kMicrosecond);

}  // namespace page_run_bench
