// The style table script reads (getComputedStyle and friends) is kept across
// an attribute change that no rule can see and styled again after one that
// a rule can: the colour read after the change must be the one a full
// restyle gives in every case.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dom/page_styles.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "parser_test_util.h"

namespace page_styles_test {

struct Case {
  const char* sheet;
  const char* change;  // script run on the element e
  const char* color;   // e's colour read after the change
  bool restyled;
};

TEST(PageStyles, AttributeChangesRestyleOnlyWhereARuleCanSeeThem) {
  const Case cases[] = {
      // Names no rule mentions: the table stays.
      {".a{color:red}", "e.setAttribute('data-n', '3')", "rgb(0, 128, 0)", false},
      {".a{color:red}", "e.setAttribute('aria-label', 'x')", "rgb(0, 128, 0)", false},
      {".a{color:red}", "e.className = 'g zq'", "rgb(0, 128, 0)", false},
      {".a{color:red}", "e.classList.add('zz')", "rgb(0, 128, 0)", false},
      {".a{color:red}", "e.id = 'other'", "rgb(0, 128, 0)", false},
      {".a{color:red}", "e.removeAttribute('data-k')", "rgb(0, 128, 0)", false},
      // A class token or id a selector names, added or taken away.
      {".a{color:red}", "e.className = 'g a'", "rgb(255, 0, 0)", true},
      {".g{color:blue}", "e.className = 'zq'", "rgb(0, 128, 0)", true},
      {"#x{color:red}", "e.id = 'x'", "rgb(255, 0, 0)", true},
      {"#e{color:red}", "e.id = 'y'", "rgb(0, 128, 0)", true},
      {".A{color:red}", "e.className = 'g A'", "rgb(255, 0, 0)", true},
      // Attribute selectors and attr() name the attribute itself.
      {"[data-n]{color:red}", "e.setAttribute('data-n', '1')", "rgb(255, 0, 0)", true},
      {"[data-k='v']{color:red}", "e.dataset.k = 'v'", "rgb(255, 0, 0)", true},
      {"[class~=a]{color:red}", "e.className = 'a'", "rgb(255, 0, 0)", true},
      {"[aria-busy=true]{color:red}", "e.setAttribute('aria-busy', 'true')", "rgb(255, 0, 0)", true},
      {"#e::after{content:attr(data-k)}", "e.setAttribute('data-k', 'z')", "rgb(0, 128, 0)", true},
      // An escape may spell any name.
      {".\\61{color:red}", "e.className = 'a'", "rgb(255, 0, 0)", true},
      // The style attribute, and attributes the cascade reads itself.
      {".a{color:red}", "e.setAttribute('style', 'color: blue')", "rgb(0, 0, 255)", true},
      {".a{color:red}", "e.hidden = true", "rgb(0, 128, 0)", true},
      {".a{color:red}", "e.setAttribute('dir', 'rtl')", "rgb(0, 128, 0)", true},
      {".a{color:red}", "e.setAttribute('lang', 'fr')", "rgb(0, 128, 0)", true},
  };
  for (const Case& c : cases) {
    js_test::on_engine_stack([&] {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document(
          std::string("<head><style>div{color:green} ") + c.sheet +
          "</style></head><body><div id=e class='g' data-k=q>x</div>"));
      std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, {});
      js::Completion first = js::compile_and_run(
          *vm, "var e = document.getElementById('e'); getComputedStyle(e).color", js::Env::new_root());
      ASSERT_FALSE(first.thrown) << c.change;
      const uint64_t before = js::page_stylings();
      js::Completion after = js::compile_and_run(
          *vm, std::string(c.change) + "; getComputedStyle(e).color", js::Env::new_root());
      EXPECT_EQ(after.value.to_string(), c.color) << c.sheet << " / " << c.change;
      EXPECT_EQ(js::page_stylings() != before, c.restyled) << c.sheet << " / " << c.change;
      vm.reset();
    });
  }
}

// A kept table follows the document's later changes: a tree change or a
// second, visible attribute change after an invisible one restyles.
TEST(PageStyles, AKeptTableStillFollowsLaterChanges) {
  js_test::on_engine_stack([] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(
        "<head><style>.a{color:red} p{color:blue}</style></head><body><div id=e>x</div>"));
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, {});
    js::Completion c = js::compile_and_run(
        *vm,
        "var e = document.getElementById('e'); var seen = [getComputedStyle(e).color];"
        "e.setAttribute('data-x', '1'); seen.push(getComputedStyle(e).color);"
        "e.setAttribute('data-y', '1'); e.className = 'a'; seen.push(getComputedStyle(e).color);"
        "var p = document.createElement('p'); e.appendChild(p); p.setAttribute('data-z', '1');"
        "seen.push(getComputedStyle(p).color); seen.join('|')",
        js::Env::new_root());
    EXPECT_EQ(c.value.to_string(), "rgb(0, 0, 0)|rgb(0, 0, 0)|rgb(255, 0, 0)|rgb(0, 0, 255)");
    vm.reset();
  });
}

}  // namespace page_styles_test
