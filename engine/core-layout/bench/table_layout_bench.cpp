// Table layout of 1,000 rows of 10 text cells: every cell is measured once
// per width pass and laid out once, so the time grows with the cell count.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "layout/table.h"
#include "layout/text_measure.h"

namespace {

layout::LayoutBox text_table(std::size_t rows, std::size_t columns, css::StyleTable& styles) {
  layout::LayoutBox table;
  table.tag = "table";
  table.node = 1;
  table.width = 800;
  styles[1].props["border-spacing"] = "2px";
  const char* words[] = {"cell", "a longer cell text", "12", "wrapping words in a cell"};
  for (std::size_t r = 0; r < rows; ++r) {
    layout::LayoutBox row;
    row.tag = "tr";
    for (std::size_t c = 0; c < columns; ++c) {
      layout::LayoutBox cell;
      cell.tag = "td";
      layout::LayoutBox run;
      run.kind = layout::BoxKind::Inline;
      run.text = words[(r + c) % 4];
      cell.children.push_back(std::move(run));
      row.children.push_back(std::move(cell));
    }
    table.children.push_back(std::move(row));
  }
  return table;
}

void BM_TableLayout(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  css::StyleTable styles;
  const layout::LayoutBox original = text_table(rows, 10, styles);
  layout::ApproxTextMeasure measure;
  for (auto _ : state) {
    // Copying and dropping the tree is not table layout: both stay out of the timing.
    state.PauseTiming();
    auto table = std::make_unique<layout::LayoutBox>(original);
    state.ResumeTiming();
    layout::layout_table(*table, 16, styles, measure);
    benchmark::DoNotOptimize(table->height);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(rows * 10));
}
BENCHMARK(BM_TableLayout)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
