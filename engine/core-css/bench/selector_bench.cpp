// querySelectorAll-style matching: a few hundred selectors over a page of
// 10,000 elements.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/file.h"
#include "css/selector.h"
#include "css/stylesheet.h"
#include "dom/document.h"
#include "bench_page.h"

namespace {

// Fills in random shapes until there are 300 selectors. The fixed seed yields the same list on
// each call, and duplicates are kept.
std::vector<std::string> generated_selectors() {
  std::vector<std::string> out;
  std::mt19937 rng(11);
  // Placeholders: %t is a tag and %c a class from the page's tables, %n a number below 10,000.
  // Each is drawn separately, so ".%c %t" may become ".card li" and "%t + %t" may name two
  // different tags.
  const char* shapes[] = {"%t", ".%c", "%t.%c", "%t > .%c", ".%c %t", "%t + %t", "%t ~ .%c", ".%c:first-child",
                          "%t:nth-child(2n+1)", ":is(.%c, %t) > %t", ":not(.%c)", "%t:has(> .%c)", "[href]",
                          "%t[class~=%c]", "#id%n", ".%c.%c"};
  while (out.size() < 300) {
    std::string s = shapes[rng() % std::size(shapes)], r;
    for (size_t i = 0; i < s.size(); ++i) {
      // The bounds test lets the increment below read the placeholder letter without running past
      // the end. A letter other than t, c or n would vanish from the output.
      if (s[i] == '%' && i + 1 < s.size()) {
        char k = s[++i];
        if (k == 't') r += kTags[rng() % std::size(kTags)];
        if (k == 'c') r += kClasses[rng() % std::size(kClasses)];
        // The page gives an id to about one element in 20, so most of these id selectors match
        // nothing and time the miss.
        if (k == 'n') r += std::to_string(rng() % 10000);
      } else {
        r += s[i];
      }
    }
    out.push_back(r);
  }
  return out;
}

// The page is fetched before the timed loop, so building it is not measured. Each selector goes in
// as text on every pass, so whatever collect_matching does with that text is part of the figure.
// An item is one selector against one element: 300 selectors over 10,000 elements count as
// 3,000,000 per iteration.
void run_queries(benchmark::State& state, const std::vector<std::string>& selectors) {
  const BenchPage& p = bench_page();
  size_t matched = 0;
  for (auto _ : state) {
    for (const std::string& s : selectors) matched += css::collect_matching(p.elements, p.doc, s).size();
  }
  benchmark::DoNotOptimize(matched);
  state.counters["selectors"] = static_cast<double>(selectors.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * selectors.size() * p.elements.size()));
}

void BM_QuerySelectorAllGenerated(benchmark::State& state) { run_queries(state, generated_selectors()); }
BENCHMARK(BM_QuerySelectorAllGenerated)->Unit(benchmark::kMillisecond);

// The first few hundred selectors of Bootstrap's sheet.
void BM_QuerySelectorAllBootstrap(benchmark::State& state) {
  auto text = base::read_file(std::string(OMBRIX_CSS_BENCH_DATA) + "/bootstrap.css");
  if (!text) {
    state.SkipWithError("benchmark sheet missing");
    return;
  }
  std::vector<std::string> selectors;
  // Takes selectors in the order the parser returns them. The size test stops the pushes at 400
  // though the loops run on, and all of this happens before timing starts.
  for (const css::StyleRule& rule : css::parse_stylesheet(*text, 1280))
    for (const std::string& s : rule.selectors)
      if (selectors.size() < 400) selectors.push_back(s);
  run_queries(state, selectors);
}
BENCHMARK(BM_QuerySelectorAllBootstrap)->Unit(benchmark::kMillisecond);

}  // namespace
