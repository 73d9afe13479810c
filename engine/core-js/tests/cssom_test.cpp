// The style element's sheet: the top-level rule splitter, insertRule,
// deleteRule and addRule indexes, the text written back, and a later script
// write of the element's text that the rule list follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/cssom.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace cssom_test {

TEST(CssRuleSplitter, StatementsBlocksCommentsAndStrings) {
  struct Case {
    const char* text;
    std::vector<std::string> rules;
  };
  const Case cases[] = {
      {"a{color:red}b{color:blue}", {"a{color:red}", "b{color:blue}"}},
      {"a { x: 1 } /* gone */ @import \"x;y.css\";\n@media print { p { y: 2 } q { z: 3 } }",
       {"a { x: 1 }", "@import \"x;y.css\";", "@media print { p { y: 2 } q { z: 3 } }"}},
      {"p::before { content: '}' ; }", {"p::before { content: '}' ; }"}},
      {"a/b { c: d }", {"a/b { c: d }"}},
      {"  \n ", {}},
      {"a { b: c } /* unterminated", {"a { b: c }"}},
      {"tail without end", {"tail without end"}},
      {"/*/ x */ a{}", {"a{}"}},
      {"p { x: \"unclosed", {"p { x: \"unclosed"}},
  };
  for (const Case& c : cases) EXPECT_EQ(js::split_css_rules(c.text), c.rules) << c.text;
}

// The console lines of one script run on a page holding <style id=s>.
std::vector<std::string> run_page(const std::string& style, const std::string& script) {
  std::vector<std::string> lines;
  // The lambda writes to lines by reference, so the run has to be over before the return below
  // reads it.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc =
        dom::make_shared_document(html::parse_document("<style id=s>" + style + "</style>"));
    // Each case script is appended to this prelude and can use el and rules() without declaring
    // them.
    std::vector<js::PageScript> scripts{{std::nullopt, "const el = document.getElementById('s');"
                                                       "function rules() { return Array.from(el.sheet.cssRules, r => r.cssText).join('|'); }" +
                                                           script}};
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    js::PageRunOptions options;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    // The sink refers to the local lines, so it is removed before the function returns. The vm is
    // then destroyed inside the lambda, while the document it ran on is still in scope.
    js::set_console_sink(nullptr);
    vm.reset();
  });
  return lines;
}

TEST(CssStyleSheet, InsertDeleteAndAddRuleIndexes) {
  struct Case {
    const char* name;
    const char* style;
    const char* script;
    std::vector<std::string> want;
  };
  // Changed text is written back as the rules joined by newlines, which is why deleting rule 0
  // also loses the comment between the rules, while the out-of-range delete keeps it. With two
  // rules, 99 clamps to 2 and -5 to 0, and insertRule returns the index used. Two reads of
  // el.sheet give different objects, so a change has to be visible through a sheet object read
  // later.
  const Case cases[] = {
      {"insert at 0 rewrites the text", "a{}", "console.log(el.sheet.insertRule('b{}', 0)); console.log(JSON.stringify(el.textContent), rules())",
       {"0", "\"b{}\\na{}\" b{}|a{}"}},
      {"insert without an index appends", "a{} b{}", "console.log(el.sheet.insertRule('c{}'), rules())", {"2 a{}|b{}|c{}"}},
      {"index 99 and -5 clamp", "a{} b{}",
       "console.log(el.sheet.insertRule('x{}', 99), el.sheet.insertRule('y{}', -5), rules())", {"2 0 y{}|a{}|b{}|x{}"}},
      {"deleteRule out of range leaves the text, 0.9 deletes rule 0", "a{} /* c */ b{}",
       "el.sheet.deleteRule(5); console.log(JSON.stringify(el.textContent)); el.sheet.deleteRule(0.9);"
       "console.log(JSON.stringify(el.textContent), rules())",
       {"\"a{} /* c */ b{}\"", "\"b{}\" b{}"}},
      {"addRule builds the rule and answers -1", "",
       "console.log(el.sheet.addRule('p', 'color: red'), el.sheet.addRule(), rules())",
       {"-1 -1 p { color: red }|undefined { undefined }"}},
      {"a non-sheet this throws", "a{}",
       "try { el.sheet.insertRule.call({}, 'x{}'); } catch (e) { console.log(e.name, e.message); }"
       "console.log(Array.isArray(el.sheet.cssRules), el.sheet === el.sheet)",
       {"TypeError not a CSSStyleSheet", "true false"}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_page(c.style, c.script), c.want) << c.name;
}

// After the first insert the text would split into three rules, a{}, b{} and c{}, but the list
// still shows two because the inserted string stays one rule. Writing textContent gives the two
// rules d{} and e{}, so the insert at index 1 lands between them.
TEST(CssStyleSheet, ScriptTextWrittenAfterAChangeIsKept) {
  // A rule text the splitter would cut differently survives while the text
  // is the one the change wrote; a later write of the text is split afresh.
  EXPECT_EQ(run_page("a{}",
                     "el.sheet.insertRule('b{} c{}', 1); console.log(rules());"
                     "el.textContent = 'd{} e{}'; console.log(rules(), JSON.stringify(el.textContent));"
                     "el.sheet.insertRule('f{}', 1); console.log(JSON.stringify(el.textContent));"),
            (std::vector<std::string>{"a{}|b{} c{}", "d{}|e{} \"d{} e{}\"", "\"d{}\\nf{}\\ne{}\""}));
}

}  // namespace cssom_test
