// Flex containers nested 5 to 30 deep, row and column alternating, with a
// line of text at every level. With the probe and max-content memos on, each
// level is measured a bounded number of times, so the time grows about
// linearly with the depth. The counters give the memo hit rates.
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

std::string nested_flex_page(int depth) {
  std::string html = "<body>";
  for (int level = 0; level < depth; ++level)
    html += std::string("<div class=") + (level % 2 == 0 ? "r" : "c") + "><span>level " +
            std::to_string(level) + " text</span>";
  for (int level = 0; level < depth; ++level) html += "</div>";
  return html;
}

double rate(std::pair<std::uint64_t, std::uint64_t> counts) {
  const double all = static_cast<double>(counts.first + counts.second);
  return all > 0 ? static_cast<double>(counts.first) / all : 0.0;
}

void BM_NestedFlexContainers(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const dom::Document doc = html::parse_document(nested_flex_page(depth));
  const css::StyleTable styles = css::style_document(
      doc, "div{display:flex;padding:2px;margin:1px}.r{flex-direction:row}.c{flex-direction:column}", 1280);
  const layout::LayoutBox tree = layout::build_box_tree(doc, styles);
  const std::uint32_t entries = layout_bench::memo_entries(tree);
  const layout::ApproxTextMeasure m;
  double probe_rate = 0, intrinsic_rate = 0;
  for (auto _ : state) {
    layout_bench::lay_out_fresh_copy(state, tree, styles, m, entries);
    state.PauseTiming();
    probe_rate = rate(layout::flex_probe_memo_counts());
    intrinsic_rate = rate(layout::intrinsic_memo_counts());
    state.ResumeTiming();
  }
  state.counters["probe_hit_rate"] = probe_rate;
  state.counters["intrinsic_hit_rate"] = intrinsic_rate;
}
BENCHMARK(BM_NestedFlexContainers)->Arg(5)->Arg(10)->Arg(15)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
