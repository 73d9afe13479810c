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

namespace {

constexpr const char* kTags[] = {"div", "section", "ul", "li", "a", "span", "p", "button", "input", "nav"};
constexpr const char* kClasses[] = {"row", "col", "btn", "btn-primary", "nav-item", "card", "active", "d-flex",
                                    "text-muted", "container", "list-group", "badge", "form-control", "show"};

struct Page {
  dom::Document doc;
  std::vector<dom::NodeId> elements;
};

const Page& page() {
  static const Page p = [] {
    Page page;
    std::mt19937 rng(7);
    dom::NodeId html = page.doc.create_element("html");
    (void)page.doc.append_child(0, html);
    std::vector<dom::NodeId> open = {html};
    page.elements.push_back(html);
    while (page.elements.size() < 10000) {
      dom::NodeId parent = open[rng() % open.size()];
      dom::NodeId el = page.doc.create_element(kTags[rng() % std::size(kTags)]);
      std::string cls;
      for (unsigned k = rng() % 4; k > 0; --k) cls += std::string(kClasses[rng() % std::size(kClasses)]) + " ";
      if (!cls.empty()) page.doc.set_attribute(el, "class", cls);
      if (rng() % 20 == 0) page.doc.set_attribute(el, "id", "id" + std::to_string(page.elements.size()));
      if (rng() % 10 == 0) page.doc.set_attribute(el, "href", "/x");
      (void)page.doc.append_child(parent, el);
      page.elements.push_back(el);
      if (open.size() < 400) open.push_back(el);
    }
    return page;
  }();
  return p;
}

std::vector<std::string> generated_selectors() {
  std::vector<std::string> out;
  std::mt19937 rng(11);
  const char* shapes[] = {"%t", ".%c", "%t.%c", "%t > .%c", ".%c %t", "%t + %t", "%t ~ .%c", ".%c:first-child",
                          "%t:nth-child(2n+1)", ":is(.%c, %t) > %t", ":not(.%c)", "%t:has(> .%c)", "[href]",
                          "%t[class~=%c]", "#id%n", ".%c.%c"};
  while (out.size() < 300) {
    std::string s = shapes[rng() % std::size(shapes)], r;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '%' && i + 1 < s.size()) {
        char k = s[++i];
        if (k == 't') r += kTags[rng() % std::size(kTags)];
        if (k == 'c') r += kClasses[rng() % std::size(kClasses)];
        if (k == 'n') r += std::to_string(rng() % 10000);
      } else {
        r += s[i];
      }
    }
    out.push_back(r);
  }
  return out;
}

void run_queries(benchmark::State& state, const std::vector<std::string>& selectors) {
  const Page& p = page();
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
  for (const css::StyleRule& rule : css::parse_stylesheet(*text, 1280))
    for (const std::string& s : rule.selectors)
      if (selectors.size() < 400) selectors.push_back(s);
  run_queries(state, selectors);
}
BENCHMARK(BM_QuerySelectorAllBootstrap)->Unit(benchmark::kMillisecond);

}  // namespace
