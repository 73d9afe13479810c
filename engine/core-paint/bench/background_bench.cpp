// One box whose background lists N layers (gradients or url() references):
// the time per layer should stay flat from 100 to 10,000 layers. And the
// dashes of a rounded border, whose count the perimeter sets.
#include <benchmark/benchmark.h>

#include <string>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/build_display_list.h"
#include "paint/dash_border.h"

namespace {

void BM_BackgroundLayers(benchmark::State& state) {
  const bool gradients = state.range(1) != 0;
  std::string value;
  for (int i = 0; i < state.range(0); ++i) {
    if (i) value += ", ";
    value += gradients ? "linear-gradient(45deg, red 10%, rgba(0, 0, 255, 0.5))" : "url(tile.png)";
  }
  css::StyleTable styles;
  styles[1].props["background"] = value;
  styles[1].props["border-radius"] = "8px";
  layout::LayoutBox box;
  box.node = 1;
  box.width = 300;
  box.height = 200;
  for (float& b : box.border) b = 2;
  for (auto _ : state) benchmark::DoNotOptimize(paint::build_display_list(box, styles));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BackgroundLayers)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_DashBorder(benchmark::State& state) {
  paint::Radii radii;
  radii.c.fill({12, 12});
  const float side = static_cast<float>(state.range(0));
  std::size_t items = 0;
  for (auto _ : state) {
    const paint::DisplayList list = paint::dash_border({0, 0, side, side}, 2, radii, {0, 0, 0, 255}, false);
    items += list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(items));
}
BENCHMARK(BM_DashBorder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
