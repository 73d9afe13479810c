// The display list of a page of N boxes: sections of 100 children (text
// runs of the section, inline elements with outlines, positioned boxes with
// z-indices, faded and blended groups). The time per box should stay flat
// from 1,000 to 100,000 boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/build_display_list.h"

namespace {

struct BoxPage {
  layout::LayoutBox root;
  css::StyleTable styles;
};

BoxPage box_page(int boxes) {
  BoxPage page;
  page.root.tag = "#document";
  page.root.width = 800;
  page.root.height = 600;
  layout::NodeId next = 1;
  int made = 1;
  while (made < boxes) {
    layout::LayoutBox section;
    const layout::NodeId section_node = next++;
    section.node = section_node;
    section.width = 800;
    section.height = 100;
    auto& section_style = page.styles[section_node].props;
    section_style["color"] = "#333";
    section_style["opacity"] = section_node % 3 == 0 ? "0.8" : "1";
    if (section_node % 7 == 0) section_style["mix-blend-mode"] = "multiply";
    ++made;
    for (int i = 0; i < 100 && made < boxes; ++i, ++made) {
      layout::LayoutBox child;
      child.x = static_cast<float>(i * 8);
      child.width = 8;
      child.height = 18;
      if (i % 4 == 0) {
        child.node = section_node;
        child.text = "word";
      } else {
        child.node = next++;
        auto& style = page.styles[*child.node].props;
        style["outline"] = "1px solid red";
        if (i % 10 == 1) {
          style["position"] = "relative";
          style["z-index"] = std::to_string(i % 3 - 1);
        }
        if (i % 2) child.text = "link";
      }
      section.children.push_back(std::move(child));
    }
    page.root.children.push_back(std::move(section));
  }
  return page;
}

void BM_BuildDisplayList(benchmark::State& state) {
  const BoxPage page = box_page(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(paint::build_display_list(page.root, page.styles));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildDisplayList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
