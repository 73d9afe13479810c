// Parsing and compilation speed on a large real style sheet (Bootstrap,
// fetched at build time).
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "css/font_face.h"
#include "css/media_query.h"
#include "css/rule_index.h"
#include "css/stylesheet.h"

namespace {

// Reads each sheet at most once per process and hands out a pointer into static storage, which
// stays valid between benchmarks. Two slots serve two names: whatever is not "bootstrap.css" uses
// slot 1, so a third sheet would need a slot of its own.
const std::string* load_sheet(const char* name) {
  static std::string texts[2];
  static bool loaded[2];
  int slot = std::string_view(name) == "bootstrap.css" ? 0 : 1;
  if (!loaded[slot]) {
    auto text = base::read_file(std::string(OMBRIX_CSS_BENCH_DATA) + "/" + name);
    // A failed read is stored as empty text and still marked loaded, so it is not tried again. An
    // empty file is therefore reported as missing too.
    texts[slot] = text ? *text : std::string();
    loaded[slot] = true;
  }
  return texts[slot].empty() ? nullptr : &texts[slot];
}

// Runs fn on the sheet once per iteration, with the file already in memory, and reports bytes per
// second. Fn must pass its result to DoNotOptimize itself, since nothing is returned here that
// would keep the work alive.
template <class Fn>
void run_on_sheet(benchmark::State& state, const char* name, Fn fn) {
  const std::string* sheet = load_sheet(name);
  if (sheet == nullptr) {
    state.SkipWithError("benchmark sheet missing: build the ombrix_css_bench_data target with the registry reachable");
    return;
  }
  for (auto _ : state) fn(*sheet);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sheet->size()));
}

void BM_ParseBootstrap(benchmark::State& state) {
  run_on_sheet(state, "bootstrap.css",
               [](const std::string& s) { benchmark::DoNotOptimize(css::parse_stylesheet(s, 1280)); });
}
BENCHMARK(BM_ParseBootstrap);

// The minified text has fewer bytes for the same rules, so compare its time per run with the
// benchmark above as well as its throughput.
void BM_ParseBootstrapMinified(benchmark::State& state) {
  run_on_sheet(state, "bootstrap.min.css",
               [](const std::string& s) { benchmark::DoNotOptimize(css::parse_stylesheet(s, 1280)); });
}
BENCHMARK(BM_ParseBootstrapMinified);

// What a cascade does before its first element: the user-agent sheet and the
// page's sheet parsed, every selector compiled and filed in the rule index.
void BM_CompileSheetsBootstrap(benchmark::State& state) {
  run_on_sheet(state, "bootstrap.css", [](const std::string& s) {
    benchmark::DoNotOptimize(css::compile_sheets(s, 1280, false, false, "", {}));
  });
}
BENCHMARK(BM_CompileSheetsBootstrap)->Unit(benchmark::kMillisecond);

// Scans the whole sheet for font faces, so the cost is mostly that of passing over other rules.
void BM_FontFaceScan(benchmark::State& state) {
  run_on_sheet(state, "bootstrap.css", [](const std::string& s) { benchmark::DoNotOptimize(css::parse_font_face(s)); });
}
BENCHMARK(BM_FontFaceScan);

// Needs no sheet, so it runs even when the data is missing. The comma means "or" in CSS, and 1000
// lies between 768 and 1200 less one em (1184 at 16px), so the first half can already decide the
// answer.
void BM_MediaQuery(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(css::media_query_matches(
        "screen and (min-width: 768px) and (max-width: calc(1200px - 1em)), print and (orientation: landscape)",
        1000));
}
BENCHMARK(BM_MediaQuery);

}  // namespace
