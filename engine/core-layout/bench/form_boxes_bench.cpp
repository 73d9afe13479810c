// Box generation over a form page (inputs, meters, selects, images) and over
// a select list box of 100,000 options.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/box_tree.h"

namespace {

std::string form_page() {
  std::string html = "<form>";
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    html += "<p><label>Field " + n + " <input name=f" + n + " placeholder='Value " + n + "'></label>"
            "<input type=checkbox" + (i % 2 ? " checked" : "") + "><input type=range value=" + n +
            " max=1000><input type=date value=2024-03-09><meter value=0." + n + "></meter>"
            "<select><option>a<option selected>b</select><img alt='Picture " + n + "'>"
            "<span>\"Inline <b class=abs>pinned</b> text</span></p>\n";
  }
  return html + "</form>";
}

void run_box_tree(benchmark::State& state, const std::string& html, std::string_view css) {
  const dom::Document doc = html::parse_document(html);
  const css::StyleTable styles = css::style_document(doc, css, 1280);
  for (auto _ : state) {
    layout::LayoutBox root = layout::build_box_tree(doc, styles);
    benchmark::DoNotOptimize(root);
  }
}

void BM_BuildBoxTreeFormPage(benchmark::State& state) {
  run_box_tree(state, form_page(), ".abs{position:absolute;top:0}p::first-letter{color:red}");
}
BENCHMARK(BM_BuildBoxTreeFormPage)->Unit(benchmark::kMillisecond);

void BM_BuildBoxTreeLongListBox(benchmark::State& state) {
  std::string html = "<select multiple size=4294967295>";
  for (int i = 0; i < 100000; ++i) html += "<option>option " + std::to_string(i);
  run_box_tree(state, html + "</select>", "");
}
BENCHMARK(BM_BuildBoxTreeLongListBox)->Unit(benchmark::kMillisecond);

}  // namespace
