// Floats among text: 500 paragraphs at 1280 px, each opening with a block of
// one of seven widths floated left or right, then a few lines of words; the
// same page with the blocks in flow is the reference. A line asks only the
// floats that reach it for its width, so the floated page stays near the
// cost of the plain one.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/block_layout.h"
#include "layout/box_tree.h"
#include "layout/text_measure.h"
#include "fresh_layout.h"

namespace {

std::string paragraphs_with_floats(int count) {
  static constexpr const char* kWords[] = {"float", "beside", "the", "lines", "of", "text", "wrap", "around",
                                           "boxes", "a", "privacy", "engine"};
  std::string html = "<article>";
  unsigned seed = 11;
  for (int p = 0; p < count; ++p) {
    html += "<p><b class=w" + std::to_string(p % 7) + (p % 3 ? " " : " r") + "></b>";
    for (int w = 0; w < 40; ++w) {
      seed = seed * 1103515245u + 12345u;
      html += kWords[(seed >> 16) % 12];
      html += ' ';
    }
    html += "</p>";
  }
  return html + "</article>";
}

void run_page(benchmark::State& state, const char* sheet) {
  const dom::Document doc = html::parse_document(paragraphs_with_floats(static_cast<int>(state.range(0))));
  const css::StyleTable styles = css::style_document(doc, sheet, 1280);
  const layout::LayoutBox tree = layout::build_box_tree(doc, styles);
  const layout::ApproxTextMeasure m;
  for (auto _ : state) layout_bench::lay_out_fresh_copy(state, tree, styles, m);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("items are paragraphs");
}

constexpr const char* kBlocks =
    "p{margin:4px 0}b{display:block;height:60px;margin:2px}.w0{width:80px}.w1{width:120px;height:90px}"
    ".w2{width:160px}.w3{width:200px;height:30px}.w4{width:240px}.w5{width:280px;height:120px}.w6{width:320px}";

void BM_ParagraphsWithFloats(benchmark::State& state) {
  run_page(state, (std::string(kBlocks) + "b{float:left}.r{float:right}").c_str());
}
BENCHMARK(BM_ParagraphsWithFloats)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ParagraphsWithoutFloats(benchmark::State& state) { run_page(state, kBlocks); }
BENCHMARK(BM_ParagraphsWithoutFloats)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
