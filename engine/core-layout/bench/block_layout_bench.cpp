// Block layout of 10,000 divs (no text) at 1280 px: nested groups of
// siblings with margins, paddings and borders. Laying out is linear in boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "dom/document.h"
#include "layout/block_layout.h"
#include "layout/box_tree.h"
#include "layout/text_measure.h"
#include "fresh_layout.h"

namespace {

// `groups` groups of one div nesting nine levels, each level with a sibling.
dom::Document nested_and_sibling_divs(int groups) {
  dom::Document doc;
  dom::NodeId html = doc.create_element("html");
  dom::NodeId body = doc.create_element("body");
  (void)doc.append_child(doc.root(), html);
  (void)doc.append_child(html, body);
  for (int g = 0; g < groups; ++g) {
    dom::NodeId parent = body;
    for (int level = 0; level < 5; ++level) {
      dom::NodeId inner = doc.create_element("div");
      dom::NodeId sibling = doc.create_element("div");
      (void)doc.append_child(parent, inner);
      (void)doc.append_child(parent, sibling);
      parent = inner;
    }
  }
  return doc;
}

void BM_LayoutNestedAndSiblingDivs(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  const dom::Document doc = nested_and_sibling_divs(groups);
  const css::StyleTable styles = css::style_document(
      doc, "div{margin:4px 2px;padding:1px 3%;border:1px solid}div div{height:auto;min-height:2px}", 1280);
  const layout::LayoutBox tree = layout::build_box_tree(doc, styles);
  const layout::ApproxTextMeasure m;
  for (auto _ : state) layout_bench::lay_out_fresh_copy(state, tree, styles, m);
  state.SetItemsProcessed(state.iterations() * groups * 10);
  state.SetLabel("items are boxes");
}
BENCHMARK(BM_LayoutNestedAndSiblingDivs)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
