// Box generation over a 1 MB article of 5,000 paragraphs.
#include <benchmark/benchmark.h>

#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/box_tree.h"

namespace {

// The padding aims at a running total of 200 bytes per paragraph, so 5,000 paragraphs come to
// about 1,000,000 bytes. A paragraph that overshoots leaves less padding for the next. Classes run
// from p0 to p6, so the .p3 rule reaches one paragraph in seven.
std::string article() {
  std::string html = "<article>";
  for (int i = 0; i < 5000; ++i) {
    html += "<p class=p" + std::to_string(i % 7) + ">Paragraph " + std::to_string(i) +
            " holds <b>bold</b>, <i>italic</i> and <a href=#>linked</a> words ";
    while (html.size() < static_cast<size_t>(i + 1) * 200) html += "and more running text ";
    html += "</p>\n";
  }
  return html + "</article>";
}

// Counts the box itself and all its descendants, so a leaf gives 1.
size_t count_boxes(const layout::LayoutBox& box) {
  size_t n = 1;
  for (const layout::LayoutBox& child : box.children) n += count_boxes(child);
  return n;
}

void BM_BuildBoxTreeArticle(benchmark::State& state) {
  const dom::Document doc = html::parse_document(article());
  const css::StyleTable styles = css::style_document(doc, "p{margin:1em 0}.p3{white-space:pre-wrap}b{font-weight:bold}", 1280);
  size_t boxes = 0;
  for (auto _ : state) {
    layout::LayoutBox root = layout::build_box_tree(doc, styles);
    boxes = root.box_id ? count_boxes(root) : 0;
    benchmark::DoNotOptimize(root);
  }
  // The document and styles do not change between passes, so the last pass's count holds for each.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes));
  state.counters["boxes"] = static_cast<double>(boxes);
  state.SetLabel("items are boxes");
}
BENCHMARK(BM_BuildBoxTreeArticle)->Unit(benchmark::kMillisecond);

}  // namespace
