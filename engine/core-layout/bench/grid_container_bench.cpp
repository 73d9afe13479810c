// Grid containers at 1280: a 100 × 100 grid of text cells and 2,000
// auto-placed items, some spanning two columns. Placement is linear in the
// items times their spans, so the time per item (the items_per_second
// counter, inverted) stays about flat as the grid grows.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/block_layout.h"
#include "layout/box_tree.h"
#include "layout/flex_probe.h"
#include "layout/text_measure.h"
#include "fresh_layout.h"
#include "memo_entries.h"

namespace {

void lay_out_grid_page(benchmark::State& state, const std::string& html, const std::string& sheet,
                       std::int64_t items) {
  const dom::Document doc = html::parse_document(html);
  const css::StyleTable styles = css::style_document(doc, sheet, 1280);
  const layout::LayoutBox tree = layout::build_box_tree(doc, styles);
  const std::uint32_t entries = layout_bench::memo_entries(tree);
  const layout::ApproxTextMeasure m;
  for (auto _ : state) layout_bench::lay_out_fresh_copy(state, tree, styles, m, entries);
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_GridOfTextCells(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::string html = "<body><div class=g>";
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) html += "<div>cell " + std::to_string(r) + " " + std::to_string(c) + "</div>";
  html += "</div>";
  lay_out_grid_page(state, html,
                    ".g{display:grid;grid-template-columns:repeat(" + std::to_string(side) + ",1fr);gap:1px}",
                    std::int64_t{side} * side);
}
BENCHMARK(BM_GridOfTextCells)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_AutoPlacedGrid(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  std::string html = "<body><div class=g>";
  for (int i = 0; i < items; ++i)
    html += i % 7 == 0 ? "<div class=w>wide item</div>" : i % 11 == 0 ? "<div class=t>tall</div>" : "<div>item</div>";
  html += "</div>";
  lay_out_grid_page(state, html,
                    ".g{display:grid;grid-template-columns:repeat(12,minmax(40px,1fr));grid-auto-flow:row dense;"
                    "grid-auto-rows:minmax(20px,auto);gap:4px}.w{grid-column:span 2}.t{grid-row:span 2}",
                    items);
}
BENCHMARK(BM_AutoPlacedGrid)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
