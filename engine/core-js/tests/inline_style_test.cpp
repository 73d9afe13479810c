// An element's inline style as page scripts see it: the attribute rewrite
// of one property, the reads of values, priorities, names and indices, and
// the conversion of script names to CSS names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/inline_style.h"
#include "page_console.h"

namespace inline_style_test {

using js_test::first_console_line;

struct Rewrite {
  const char* before;  // the style attribute; nullptr: none
  const char* name;
  const char* value;
  const char* after;
};

// set_inline_style_property on an element with the given attribute.
std::string rewrite(const Rewrite& c) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(""));
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    node = d->create_element("div");
    if (c.before) d->set_attribute(node, "style", c.before);
  }
  js::set_inline_style_property(doc, node, c.name, c.value);
  auto d = doc->borrow();
  return std::string(d->get_attribute(node, "style").value_or("(absent)"));
}

TEST(InlineStyle, AttributeRewriteTable) {
  const Rewrite cases[] = {
      {"color:red;width:1px", "color", "blue", "color: blue; width: 1px;"},
      {"color: red", "height", "2px", "color: red; height: 2px;"},
      {nullptr, "color", "red", "color: red;"},
      // Every duplicate is replaced in place, in any ASCII case.
      {"color: red; width: 1px; COLOR: blue", "color", "green", "color: green; width: 1px; color: green;"},
      {"color: red; width: 1px; color: blue", "color", "  ", "width: 1px;"},
      {"color: red", "color", "", ""},
      // Removing what is not there writes nothing, not even an empty attribute.
      {nullptr, "color", "", "(absent)"},
      {"color:red", "width", "", "color:red"},
      {"color: red !important", "color", "blue !important", "color: blue !important;"},
      // Custom properties match byte for byte.
      {"--Main: 1; --main: 2", "--main", "3", "--Main: 1; --main: 3;"},
      // A semicolon inside a string or brackets is part of the value.
      {"content: \"a;b\"; width: 1px", "width", "2px", "content: \"a;b\"; width: 2px;"},
      {"background: url(a;b); color: red", "color", "blue", "background: url(a;b); color: blue;"},
      // Pieces without a colon or a name go; an unclosed quote is closed.
      {"junk; color: red;; : x", "width", "1px", "color: red; width: 1px;"},
      {"font-family: \"Open", "color", "red", "font-family: \"Open\"; color: red;"},
      {"color: red", "content", "\"a\\", "color: red; content: \"a\";"},
      {"color: red", "width", "calc(1px + (2px", "color: red; width: calc(1px + (2px));"},
      // A value with a bare semicolon, or a name that would not read back, changes nothing.
      {"color: red", "color", "blue; width: 1px", "color: red"},
      {"color: red", "wid th", "1px", "color: red"},
      {"color: red", "a:b", "1px", "color: red"},
      {"color: red", "", "1px", "color: red"},
      // Property names are kept in lower case, custom ones as written.
      {"COLOR: red; --Main: 1", "Width", "1px", "color: red; --Main: 1; width: 1px;"},
  };
  for (const Rewrite& c : cases)
    EXPECT_EQ(rewrite(c), c.after) << (c.before ? c.before : "(absent)") << " / " << c.name << " = " << c.value;
}

TEST(InlineStyle, CamelToKebabTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"backgroundColor", "background-color"}, {"background-color", "background-color"},
      {"borderTopLeftRadius", "border-top-left-radius"}, {"WebkitTransform", "-webkit-transform"},
      {"MozAppearance", "-moz-appearance"}, {"--customName", "--custom-name"}, {"color", "color"},
      {"cssFloat", "css-float"}, {"zIndex", "z-index"}, {"\u00e9l\u00c9ment", "\u00e9l\u00c9ment"},
  };
  for (const auto& [camel, kebab] : cases) EXPECT_EQ(js::camel_to_kebab(camel), kebab) << camel;
}

TEST(InlineStyle, NamesAndDeclarations) {
  EXPECT_EQ(js::style_property_names("a: 1; B: 2; a: 3; novalue; : x; --c: 4"),
            (std::vector<std::string>{"a", "b", "a", "--c"}));
  const std::vector<std::pair<std::string, std::string>> want = {{"content", "\"x;y\""}, {"width", "f(1;2)"}};
  EXPECT_EQ(js::style_declarations(" content : \"x;y\" ;width:f(1;2"), want);
}

TEST(InlineStyle, ScriptReadsAndWrites) {
  const std::string page = "<!DOCTYPE html><div id=d style=\"color: red; COLOR: blue; width: 1px\"></div><p id=p>";
  const std::string pre = "var d = document.getElementById('d'), s = d.style, p = document.getElementById('p');\n";
  struct Case {
    const char* script;
    const char* want;
  };
  const Case cases[] = {
      // The later of two declarations of one property wins, an important one over a normal one.
      {"console.log(s.color, s.getPropertyValue('COLOR'), s.width)", "blue blue 1px"},
      {"d.setAttribute('style', 'color: red !IMPORTANT; color: blue'); "
       "console.log(s.color, s.getPropertyPriority('color'), s.getPropertyPriority('width'))",
       "red important "},
      {"console.log(s.length, s.item(0), s.item(1), s[2], JSON.stringify([s.item(3), s.item(-1), s.item(NaN), s[9]]))",
       "3 color color width [\"\",\"\",\"\",\"\"]"},
      {"s.backgroundColor = 'red'; console.log(d.getAttribute('style'))",
       "color: red; color: blue; width: 1px; background-color: red;"},
      // Methods take CSS names in any ASCII case, not camel-case ones.
      {"s['background-color'] = 'red'; console.log(s.backgroundColor, s.getPropertyValue('BACKGROUND-color'), "
       "s.getPropertyValue('backgroundColor') === '')",
       "red red true"},
      {"s.cssFloat = 'left'; console.log(s.cssFloat, s.float, d.getAttribute('style'))",
       "left left color: red; color: blue; width: 1px; float: left;"},
      {"console.log(s.removeProperty('color'), d.getAttribute('style'))", "blue width: 1px;"},
      {"s.setProperty('--Main', '1', 'IMPORTANT'); s.setProperty('Height', '2px', 'other');"
       "console.log(s.getPropertyValue('--Main'), s.getPropertyValue('--main') === '', s.getPropertyPriority('--Main'), "
       "s.height === '')",
       "1 true important true"},
      {"s.setProperty('HEIGHT', '2px'); console.log(d.getAttribute('style'))",
       "color: red; color: blue; width: 1px; height: 2px;"},
      {"s.cssText = 'a:1;;B : 2 ;junk;--X:3'; console.log(d.getAttribute('style'), '|', s.cssText)",
       "a: 1; b: 2; --X: 3; | a: 1; b: 2; --X: 3;"},
      {"s.color = null; console.log(JSON.stringify(d.getAttribute('style')))", "\"width: 1px;\""},
      // Other names are ordinary properties; known ones are in the object.
      {"s.myData = 5; console.log(s.myData, d.getAttribute('style').includes('my'), 'color' in s, 'fontSize' in s, "
       "'myOther' in s)",
       "5 false true true false"},
      {"p.style.color = 'red'; p.style.removeProperty('color'); console.log(JSON.stringify(p.getAttribute('style')))",
       "\"\""},
      {"console.log(d.style === s, typeof s.setProperty)", "true function"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_console_line(page, pre + c.script), c.want) << c.script;
  }
}

}  // namespace inline_style_test
