// Flex layout of a wrapping row (its cost per item should not depend on the
// number of items) and of one line whose maximum sizes freeze over many passes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/cascade.h"
#include "layout/flex.h"
#include "layout/layout_box.h"

namespace {

struct FlexBench {
  css::StyleTable styles;
  layout::LayoutBox container;
  std::vector<float> preferred, min_content, extra, cross;
};

FlexBench wrapping_row(std::size_t n) {
  FlexBench b;
  b.container.node = 1;
  b.container.width = 1000;
  auto& cs = b.styles[1].props;
  cs["flex-wrap"] = "wrap";
  cs["gap"] = "4px 6px";
  cs["justify-content"] = "space-between";
  for (std::size_t i = 0; i < n; ++i) {
    layout::LayoutBox child;
    child.node = 2 + i;
    auto& p = b.styles[2 + i].props;
    p["flex"] = i % 3 == 0 ? "1 1 auto" : "0 1 auto";
    if (i % 5 == 0) p["min-width"] = "20px";
    b.container.children.push_back(std::move(child));
    b.preferred.push_back(30.0f + static_cast<float>((i * 37) % 90));
    b.min_content.push_back(10);
    b.extra.push_back(4);
    b.cross.push_back(16.0f + static_cast<float>(i % 4));
  }
  return b;
}

void BM_FlexWrappingRow(benchmark::State& state) {
  FlexBench b = wrapping_row(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    layout::layout_flex(b.container, b.styles, b.preferred, b.min_content, b.extra, b.cross, 18);
    benchmark::DoNotOptimize(b.container.children.back().x);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlexWrappingRow)->Arg(100)->Arg(10000);

// 1,000 growing items with maximum sizes 1..1000 px in a row just short of
// their sum: each pass freezes the items whose maximum the share passed.
void BM_FlexFreezingLine(benchmark::State& state) {
  FlexBench b;
  const std::size_t n = 1000;
  b.container.width = 500000;
  for (std::size_t i = 0; i < n; ++i) {
    layout::LayoutBox child;
    child.node = 2 + i;
    auto& p = b.styles[2 + i].props;
    p["flex-grow"] = "1";
    p["max-width"] = std::to_string(i + 1) + "px";
    b.container.children.push_back(std::move(child));
    b.preferred.push_back(0);
  }
  for (auto _ : state) {
    layout::layout_flex(b.container, b.styles, b.preferred, {}, {}, {}, 18);
    benchmark::DoNotOptimize(b.container.children.back().width);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}
BENCHMARK(BM_FlexFreezingLine);

}  // namespace
