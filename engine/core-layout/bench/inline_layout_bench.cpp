// Inline layout: nested shrink-to-fit boxes (the max-content memo keeps
// them linear in depth) and a 1 MB article of paragraphs at three widths.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/block_layout.h"
#include "layout/box_tree.h"
#include "layout/driver.h"
#include "layout/text_measure.h"
#include "allocation_counter.h"
#include "article_page.h"
#include "memo_entries.h"

namespace {

// Alternating inline-blocks and floats nested `depth` deep, each holding a few words.
std::string nested_shrink_to_fit(int depth) {
  std::string html = "<div>";
  for (int i = 0; i < depth; ++i) html += i % 2 ? "<div class=f>words here " : "<span class=ib>more words ";
  for (int i = depth; i-- > 0;) html += i % 2 ? "</div>" : "</span>";
  return html + "</div>";
}

void BM_NestedShrinkToFit(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const dom::Document doc = html::parse_document(nested_shrink_to_fit(depth));
  const css::StyleTable styles =
      css::style_document(doc, ".ib{display:inline-block;padding:2px}.f{float:left;margin:1px}", 1280);
  const layout::LayoutBox tree = layout::build_box_tree(doc, styles);
  const std::uint32_t entries = layout_bench::memo_entries(tree);
  const layout::ApproxTextMeasure m;
  std::uint64_t hits = 0, misses = 0;
  for (auto _ : state) {
    state.PauseTiming();
    layout::LayoutBox root = tree;
    layout::reset_intrinsic_memo(entries);
    state.ResumeTiming();
    layout::layout_block(root, 0, 0, 1280, 16, styles, m, std::nullopt, {});
    benchmark::DoNotOptimize(root.height);
    const auto [h, mi] = layout::intrinsic_memo_counts();
    hits += h;
    misses += mi;
  }
  state.counters["memo_hit_rate"] =
      hits + misses ? static_cast<double>(hits) / static_cast<double>(hits + misses) : 0.0;
}
BENCHMARK(BM_NestedShrinkToFit)->Arg(5)->Arg(10)->Arg(15)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_LayOutArticle(benchmark::State& state) {
  static const std::string html = layout_bench::mixed_paragraph_article();
  const dom::Document doc = html::parse_document(html);
  const float width = static_cast<float>(state.range(0));
  const css::StyleTable styles = css::style_document(doc, layout_bench::kArticleSheet, width);
  const layout::ApproxTextMeasure m;
  const std::uint64_t allocated_before = layout_bench::bytes_allocated_on_thread();
  for (auto _ : state) {
    auto laid = layout::layout_document(doc, styles, width, m);
    benchmark::DoNotOptimize(laid);
  }
  state.counters["allocated_MB"] =
      static_cast<double>(layout_bench::bytes_allocated_on_thread() - allocated_before) / 1e6 /
      static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
  state.SetLabel("styling excluded");
}
BENCHMARK(BM_LayOutArticle)->Arg(320)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace
