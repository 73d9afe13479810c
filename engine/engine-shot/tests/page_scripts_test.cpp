// The page's script list: which script elements run, in which order, and
// the OMBRIX_NO_JS switch; and the relayout callback's boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace page_scripts_test {

std::vector<std::string> script_texts(std::string_view html) {
  const dom::Document doc = html::parse_document(html);
  std::vector<std::string> texts;
  for (const shot::PageScript& s : shot::collect_scripts(doc, {})) {
    EXPECT_FALSE(s.url.has_value());
    texts.push_back(s.text);
  }
  return texts;
}

TEST(PageScriptList, KindsAndOrder) {
  struct Case {
    const char* html;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"<script>a()</script><p><script>b()</script></p>", {"a()", "b()"}},
      // defer holds for an external script only: an inline one runs in its turn.
      {"<script defer>late()</script><script>early()</script>", {"late()", "early()"}},
      {"<script type=''>e()</script><script type=' TEXT/JavaScript '>t()</script>"
       "<script type=application/ecmascript>x()</script>",
       {"e()", "t()", "x()"}},
      {"<script type=application/json>{}</script><script type='text/javascript; charset=utf-8'>c()</script>"
       "<script type=' Module '>m()</script>",
       {}},
      {"<script src='  '>blank_src()</script><script src=x.js>external()</script>", {"blank_src()"}},
      {"<script>  \n </script><script>if (</script><script async nomodule>k()</script>", {"k()"}},
  };
  for (const Case& c : cases) EXPECT_EQ(script_texts(c.html), c.want) << c.html;
}

TEST(PageScriptList, NoJsSwitchEmptiesTheList) {
  for (const char* value : {"", "0", "1"}) {
    setenv("OMBRIX_NO_JS", value, 1);
    EXPECT_TRUE(script_texts("<script>a()</script>").empty()) << "'" << value << "'";
  }
  unsetenv("OMBRIX_NO_JS");
  EXPECT_EQ(script_texts("<script>a()</script>").size(), 1u);
}

TEST(PageScriptList, RelayoutHandsTheCurrentPagesBoxesToScripts) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    const dom::SharedDocument doc =
        dom::make_shared_document(html::parse_document("<style>body{margin:0}</style><div id=a>x</div>"));
    size_t div = 0;
    {
      auto d = doc->borrow();
      std::vector<size_t> all;
      d->descendants(d->root(), all);
      for (size_t n : all)
        if (d->get_attribute(n, "id") == "a") div = n;
    }
    js::set_layout_snapshot({});
    shot::set_current_page(doc, "#a{width:120px;height:30px}", 400);
    // Nothing happens while the document is being changed.
    {
      auto writing = doc->borrow_mut();
      shot::relayout_for_script();
    }
    js::set_layout_callback(nullptr);
    EXPECT_EQ(js::ensure_layout(div).width, 0.0f);
    shot::relayout_for_script();
    const js::NodeBox box = js::ensure_layout(div);
    EXPECT_EQ(box.width, 120.0f);
    EXPECT_EQ(box.height, 30.0f);
  });
}

// Geometry and computed style read by a page script through the real layout:
// a percentage width against the page, em margins, box-sizing and the
// content box a ResizeObserver reports (the values Debian's chromium prints
// for the same page in a 500 px wide window).
TEST(PageScriptList, ScriptsReadTheRealLayoutsGeometryAndComputedStyle) {
  const char* html =
      "<style>body{margin:0}#a{width:50%;padding:10px;box-sizing:border-box;margin-left:2em;font-size:10px;"
      "height:3em}</style><div id=a>x</div>";
  const char* script =
      "const a = document.getElementById('a'); const r = a.getBoundingClientRect(); const cs = getComputedStyle(a);"
      "console.log(r.left, r.width, r.height, a.clientWidth, a.offsetWidth, cs.width, cs.marginLeft, cs.paddingTop);"
      "new ResizeObserver(es => console.log('resize', es[0].contentRect.width, es[0].contentRect.height)).observe(a);";
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    const dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    shot::set_current_page(doc, "", 500);
    js::set_viewport_size(500, 300);
    js::set_layout_callback(shot::relayout_for_script);
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts{{std::nullopt, script}};
    js::end_page(js::run_page_scripts(doc, scripts));
    js::set_console_sink(nullptr);
    js::set_layout_callback(nullptr);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "20 250 30 250 250 250px 20px 10px");
  EXPECT_EQ(lines[1], "resize 230 10");
}

}  // namespace page_scripts_test
