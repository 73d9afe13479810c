// The cascade of a 10,000-element page with Bootstrap's sheet: cold (sheets
// compiled every run) and with the per-thread sheet cache warm; and of a
// page of Bootstrap's own components as `ombrix-cli styles` styles it (one
// run, the sheet compiled for it, the table not released), and with the
// table's release timed too, as a program that goes on after styling pays
// it; with the bytes its style records hold.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "base/file.h"
#include "bench_page.h"
#include "bootstrap_page.h"
#include "css/style_document.h"
#include "html/parser.h"

namespace {

void run_cascade(benchmark::State& state, bool cold) {
  auto sheet = base::read_file(std::string(OMBRIX_CSS_BENCH_DATA) + "/bootstrap.css");
  if (!sheet) {
    state.SkipWithError("benchmark sheet missing");
    return;
  }
  const BenchPage& page = bench_page();
  if (cold) setenv("OMBRIX_NO_SHEET_CACHE", "1", 1);
  size_t styled = 0;
  for (auto _ : state) styled += css::style_document(page.doc, *sheet, 1280).size();
  if (cold) unsetenv("OMBRIX_NO_SHEET_CACHE");
  benchmark::DoNotOptimize(styled);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * page.elements.size()));
}

void BM_CascadeCold(benchmark::State& state) { run_cascade(state, true); }
BENCHMARK(BM_CascadeCold)->Unit(benchmark::kMillisecond);

void BM_CascadeWarmSheetCache(benchmark::State& state) { run_cascade(state, false); }
BENCHMARK(BM_CascadeWarmSheetCache)->Unit(benchmark::kMillisecond);

// About 15,000 elements: 150 blocks of the components.
void BM_CascadeBootstrapComponents(benchmark::State& state) {
  auto sheet = base::read_file(std::string(OMBRIX_CSS_BENCH_DATA) + "/bootstrap.css");
  if (!sheet) {
    state.SkipWithError("benchmark sheet missing");
    return;
  }
  const dom::Document doc = html::parse_document(bootstrap_components_page(150));
  size_t elements = 0;
  for (dom::NodeId id = 0; id < doc.size(); ++id)
    if (doc.node(id).is_element()) ++elements;
  const bool cold = state.range(0) != 0;
  const bool released = state.range(1) != 0;
  if (cold) setenv("OMBRIX_NO_SHEET_CACHE", "1", 1);
  size_t bytes = 0, styles = 0;
  for (auto _ : state) {
    css::StyleTable table = css::style_document(doc, *sheet, 1280);
    state.PauseTiming();
    bytes = 0;
    for (const auto& [key, style] : table) bytes += sizeof(style) + style.props.heap_bytes();
    styles = table.size();
    // `ombrix-cli styles` ends the process once its output is written,
    // without releasing the table: there its release is not part of the
    // figure. Released, the table goes at the end of the timed body.
    if (!released) table.clear();
    state.ResumeTiming();
  }
  if (cold) unsetenv("OMBRIX_NO_SHEET_CACHE");
  // Seconds per element (printed with its SI prefix: "4.2u" is 4.2 µs).
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(elements),
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["style_bytes_per_element"] = static_cast<double>(bytes) / static_cast<double>(styles);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
}
BENCHMARK(BM_CascadeBootstrapComponents)
    ->ArgNames({"cold", "released"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// The classic exponential custom-property chain: each property doubles the last.
void BM_ExponentialVarChain(benchmark::State& state) {
  std::string sheet = ".x { --v0: xxxxxxxxxxxxxxxx";
  for (int i = 1; i <= 40; ++i)
    sheet += "; --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + ")";
  sheet += "; width: var(--v40) }";
  dom::Document doc;
  dom::NodeId html = doc.create_element("html");
  (void)doc.append_child(0, html);
  dom::NodeId div = doc.create_element("div");
  doc.set_attribute(div, "class", "x");
  (void)doc.append_child(html, div);
  for (auto _ : state) benchmark::DoNotOptimize(css::style_document(doc, sheet, 1280).size());
}
BENCHMARK(BM_ExponentialVarChain)->Unit(benchmark::kMillisecond);

}  // namespace
