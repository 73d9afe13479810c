// Geometry and links of a laid-out 1 MB article at 1280 px (Alice's
// Adventures in Wonderland, paragraphs with emphasis and links), and of
// 1,000-deep trees, where the walk that grows box-less ancestors stays
// bounded. Both are linear in boxes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "html/parser.h"
#include "layout/box_walk.h"
#include "layout/driver.h"
#include "layout/geometry.h"
#include "layout/links.h"
#include "layout/text_measure.h"

namespace {

size_t geometry_bench_boxes(const layout::LayoutBox& root) {
  size_t n = 0;
  layout::for_each_box(root, [&](const layout::LayoutBox&) { ++n; });
  return n;
}

// About `bytes` of article: the book's paragraphs, every seventh word
// emphasised and every eleventh a link, repeated.
std::string alice_article(size_t bytes) {
  auto text = base::read_file(std::string(OMBRIX_TESTDATA_DIR) + "/brotli/alice29.txt");
  const std::string book = text ? *text : std::string("Alice was beginning to get very tired.\n\n");
  std::string html = "<!DOCTYPE html><html><body><article>";
  size_t word_number = 0;
  while (html.size() < bytes) {
    size_t at = 0;
    while (at < book.size() && html.size() < bytes) {
      size_t end = book.find("\n\n", at);
      if (end == std::string::npos) end = book.size();
      std::string_view para(book.data() + at, end - at);
      at = end + 2;
      html += "<p>";
      size_t w = 0;
      while (w < para.size()) {
        while (w < para.size() && (para[w] == ' ' || para[w] == '\n' || para[w] == '\r')) ++w;
        size_t e = w;
        while (e < para.size() && para[e] != ' ' && para[e] != '\n' && para[e] != '\r') ++e;
        if (e == w) break;
        std::string word;
        for (char c : para.substr(w, e - w)) {
          if (c == '<')
            word += "&lt;";
          else if (c == '&')
            word += "&amp;";
          else
            word += c;
        }
        ++word_number;
        if (word_number % 11 == 0)
          html += "<a href=\"chapter-" + std::to_string(word_number % 12) + ".html#w\">" + word + "</a> ";
        else if (word_number % 7 == 0)
          html += "<em>" + word + "</em> ";
        else
          html += word + ' ';
        w = e;
      }
      html += "</p>\n";
    }
  }
  return html + "</article></body></html>";
}

void BM_GeometryAndLinksOfArticle(benchmark::State& state) {
  static const std::string html = alice_article(1 << 20);
  const dom::Document doc = html::parse_document(html);
  const layout::ApproxTextMeasure m;
  auto laid = layout::style_and_layout(doc, "p{margin:1em 0;line-height:1.4}em{font-style:italic}", 1280, m);
  if (!laid) {
    state.SkipWithError(laid.error().c_str());
    return;
  }
  const url::Url page = *url::parse("https://books.test/alice/index.html");
  size_t links = 0;
  for (auto _ : state) {
    layout::GeometryMap map = layout::collect_geometry(laid->root, laid->styles);
    auto list = layout::collect_resolved_links(laid->root, doc, page);
    links = list.size();
    benchmark::DoNotOptimize(map);
    benchmark::DoNotOptimize(list);
  }
  state.counters["links"] = static_cast<double>(links);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(geometry_bench_boxes(laid->root)));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
  state.SetLabel("items are boxes; layout excluded");
}
BENCHMARK(BM_GeometryAndLinksOfArticle)->Unit(benchmark::kMillisecond);

// 1,000 nested elements around one box: argument 0 nests divs (each has its
// own box), 1 nests display: contents spans (each grown from below), with a
// link around all of them.
void BM_GeometryOfDeepTree(benchmark::State& state) {
  const bool contents = state.range(0) == 1;
  dom::Document doc = html::parse_document("<body><a href=deep.html></a></body>");
  dom::NodeId at = 0;
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  for (dom::NodeId n : all)
    if (doc.tag(n) == "a") at = n;
  for (int i = 0; i < 1000; ++i) {
    dom::NodeId c = doc.create_element(contents ? "span" : "div");
    (void)doc.append_child(at, c);
    at = c;
  }
  (void)doc.append_child(at, doc.create_element("p"));
  const layout::ApproxTextMeasure m;
  auto laid = layout::style_and_layout(doc, "span{display:contents} p{height:10px}", 1280, m);
  if (!laid) {
    state.SkipWithError(laid.error().c_str());
    return;
  }
  for (auto _ : state) {
    layout::GeometryMap map = layout::collect_geometry(laid->root, laid->styles);
    auto links = layout::collect_links(laid->root, doc);
    benchmark::DoNotOptimize(map);
    benchmark::DoNotOptimize(links);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetLabel("items are nesting levels");
}
BENCHMARK(BM_GeometryOfDeepTree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
