#pragma once
// One timed layout of a fresh copy of a built box tree at 1280 px: the copy and
// the memo resets stay outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "layout/block_layout.h"
#include "layout/flex_probe.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout_bench {

// `memo_entries` 0 leaves the intrinsic and flex-probe memos as they are.
inline void lay_out_fresh_copy(benchmark::State& state, const layout::LayoutBox& tree, const css::StyleTable& styles,
                               const layout::TextMeasure& measure, std::uint32_t memo_entries = 0) {
  state.PauseTiming();
  layout::LayoutBox root = tree;
  if (memo_entries != 0) {
    layout::reset_intrinsic_memo(memo_entries);
    layout::reset_flex_probe_memo(memo_entries);
  }
  state.ResumeTiming();
  layout::layout_block(root, 0, 0, 1280, 16, styles, measure, std::nullopt, {});
  benchmark::DoNotOptimize(root.height);
}

}  // namespace layout_bench
