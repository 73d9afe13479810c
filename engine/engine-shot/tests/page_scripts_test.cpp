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
      {"<script defer>late()</script><script>early()</script>", {"early()", "late()"}},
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

}  // namespace page_scripts_test
