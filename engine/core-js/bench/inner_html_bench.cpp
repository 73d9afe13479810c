// The innerHTML round trip on a document of about 1 MB: the markup is
// assigned to a body's innerHTML (fragment parse and copy into the page) and
// read back (serialisation). compare_inner_html.sh times the same round
// trip under node with linkedom and jsdom on the same markup, which
// inner_html_reference.js builds with the same rule as article_markup below.
#include <benchmark/benchmark.h>

#include <string>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"

namespace inner_html_bench {

// Sections of headings, paragraphs with entities and links, lists, a table
// and a comment, repeated until the text reaches `bytes`.
std::string article_markup(size_t bytes) {
  std::string out;
  for (size_t i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    out += "<section class=\"s\"><h2 id=\"h" + n + "\">Title " + n +
           "</h2><p>Text &amp; more <a href=\"/x?" + n +
           "&amp;y\">link</a> <b>bold</b> <i>it</i>\u00a0end</p><ul><li>one</li><li>two</li></ul>"
           "<table><tbody><tr><td>" + n + "</td><td>x</td></tr></tbody></table><!-- c" + n + " --></section>";
  }
  return out;
}

void BM_InnerHtmlRoundTrip(benchmark::State& state) {
  const std::string markup = article_markup(size_t{1} << 20);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><body>"));
      size_t body = 0;
      {
        auto d = doc->borrow();
        body = d->node(*html::document_element(*d)).children.back();
      }
      if (js::set_inner_html(doc, body, markup).thrown) state.SkipWithError("the assignment threw");
      std::string back;
      {
        auto d = doc->borrow();
        back = js::serialize_children(*d, body);
      }
      if (back.size() < markup.size() / 2) state.SkipWithError("the markup did not come back");
      benchmark::DoNotOptimize(back.data());
      js::reset_page_bindings();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(markup.size()));
  });
}
BENCHMARK(BM_InnerHtmlRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace inner_html_bench
