#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "css/cascade.h"
#include "css/char_widths.h"
#include "css/container_query.h"
#include "css/counter_styles.h"
#include "css/pseudo_class.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "css/style_settings.h"
#include "css/value_validity.h"
#include "tree_builder.h"

namespace {

using dom::NodeId;

std::string prop(const css::StyleTable& t, uint64_t key, std::string_view name) {
  auto it = t.find(key);
  if (it == t.end()) return "<no style>";
  auto v = it->second.get(name);
  return v ? std::string(*v) : "<none>";
}

// A property value the cascade gives a node.
struct PropCase {
  NodeId node;
  const char* property;
  const char* value;
};

void expect_props(const css::StyleTable& t, std::span<const PropCase> cases) {
  for (const PropCase& c : cases) EXPECT_EQ(prop(t, c.node, c.property), c.value) << c.node << " " << c.property;
}

struct Page : css_test::TreeBuilder {
  NodeId html = add(0, "html");
  NodeId head = add(html, "head");
  NodeId body = add(html, "body");
  void style(std::string_view css) {
    NodeId s = add(head, "style");
    text(s, css);
  }
  css::StyleTable run(float width = 1000) {
    std::string sheet;
    css::style_text_under(doc, 0, sheet);
    return css::style_document(doc, sheet, width);
  }
};

TEST(RuleIndex, UserAgentSheetAndBuckets) {
  auto sheets = css::compile_sheets("", 1000, false, false, "", {});
  EXPECT_EQ(sheets.rules->size(), 75u);
  EXPECT_EQ(css::compile_sheets("", 1000, true, true, "", {}).rules->size(), 80u);
  sheets = css::compile_sheets("a, .b { x: 1 } div#main.x { y: 1 } DIV { z: 1 } * , [t], :hover { w: 1 } p::before { c: 1 } ::marker { m: 1 }",
                               1000, false, false, "", {});
  const css::RuleIndex& index = *sheets.index;
  ASSERT_TRUE(index.tags.contains("a"));
  EXPECT_EQ(index.tags.at("a").back().selector, 0u);
  EXPECT_EQ(index.classes.at("b").back().selector, 1u);
  EXPECT_TRUE(index.ids.contains("main"));
  EXPECT_FALSE(index.classes.contains("x"));
  EXPECT_TRUE(index.tags.contains("div"));
  ASSERT_GE(index.pseudo.size(), 2u);
  const css::PseudoEntry& before = index.pseudo[index.pseudo.size() - 2];
  EXPECT_EQ(before.base, "p");
  EXPECT_EQ(before.kind, css::kBefore);
  EXPECT_EQ(index.pseudo.back().base, "*");
  EXPECT_EQ(index.pseudo_universal.back(), index.pseudo.size() - 1);
}

TEST(RuleIndex, AncestorHashes) {
  using Hashes = std::vector<uint64_t>;
  auto sorted = [](Hashes h) {
    std::sort(h.begin(), h.end());
    return h;
  };
  EXPECT_EQ(css::ancestor_hashes("ul > li a"), sorted({css::ancestor_hash(0, "ul"), css::ancestor_hash(0, "li")}));
  EXPECT_EQ(css::ancestor_hashes("h1 + p span"), Hashes{css::ancestor_hash(0, "p")});
  EXPECT_EQ(css::ancestor_hashes(".Foo:hover span"), Hashes{css::ancestor_hash(1, "foo")});
  EXPECT_FALSE(css::is_identifier(""));
  EXPECT_TRUE(css::is_identifier("my-el_x1"));
  EXPECT_FALSE(css::is_identifier("a.b"));
}

// The index reads each selector's bucket and ancestor hashes from its
// compiled form; they must be what the text-level readers give. Each row is
// one selector; the sheet files it alone and the entry is looked for in the
// bucket rule_bucket_key names, with the hashes ancestor_hashes gives.
TEST(RuleIndex, CompiledSelectorsFileAsTheirTexts) {
  const char* const selectors[] = {
      "ul > li a", "h1 + p span", ".Foo:hover span", "div#Main.x", "a.Btn.primary", "DIV", "*", "[type=text]",
      ":hover", "*.x", "my-widget", "my-widget.x", "div:not(.a .b)", "#", ".", "div >", "a>b~c+d", ".a .b>.c",
      "nav .x\\:y", "div:is(.a, .b) > p", ":is(ul, ol) ul li", ".a\\.b", "\\31 23 .c", "a[title='x > y'] b",
      "section   article\xc2\xa0p", ".n:nth-child(2n+1) ~ .m", "form :is(input)", "p:has(> img)", "a:is(.x"};
  for (const char* selector : selectors) {
    std::string sheet = std::string(selector) + " { color: red }";
    auto sheets = css::compile_sheets(sheet, 1000, false, false, "", {});
    const css::RuleIndex& index = *sheets.index;
    const css::IndexEntry* found = nullptr;
    auto look = [&](const std::vector<css::IndexEntry>& list) {
      for (const css::IndexEntry& e : list)
        if ((*sheets.rules)[e.rule].origin == css::kAuthorOrigin) found = &e;
    };
    css::RuleBucketKey key = css::rule_bucket_key(selector);
    using Kind = css::RuleBucketKey::Kind;
    const auto* bucket = key.kind == Kind::Id      ? &index.ids
                         : key.kind == Kind::Class ? &index.classes
                         : key.kind == Kind::Tag   ? &index.tags
                                                   : nullptr;
    if (bucket != nullptr) {
      if (auto it = bucket->find(key.key); it != bucket->end()) look(it->second);
    } else {
      look(index.universal);
      for (const auto* other : {&index.attributes, &index.parent_classes})
        for (const auto& [name, list] : *other) look(list);
    }
    ASSERT_NE(found, nullptr) << selector;
    std::vector<uint64_t> hashes(index.hashes.begin() + found->hash_start,
                                 index.hashes.begin() + found->hash_start + found->hash_count);
    EXPECT_EQ(hashes, css::ancestor_hashes(selector)) << selector;
    std::string spaced = css::space_combinators(selector);
    EXPECT_EQ(css::selector_tokens(selector), css::split_selector_tokens(spaced)) << selector;
  }
}

// Rules filed by a required attribute or by the class a parent needs apply
// exactly where their selectors match; a subject that is a pseudo-element
// ("::x") never applies to the element itself.
TEST(Cascade, AttributeAndParentClassBuckets) {
  Page p;
  p.style("[data-k] { width: 1px } [TYPE=button i] { height: 2px } [data-k='b'] span { color: red }"
          ".row > * { margin-top: 3px } .row > .c { padding-top: 4px } .x > :first-child { top: 5px }"
          "::-webkit-x { left: 6px } *::-moz-y { right: 7px } .row::-webkit-z { bottom: 8px }");
  NodeId row = p.add(p.body, "div", {{"class", "row"}, {"data-k", "b"}});
  NodeId first = p.add(row, "span", {{"class", "c"}});
  NodeId button = p.add(row, "input", {{"type", "BUTTON"}});
  NodeId plain = p.add(p.body, "div", {{"class", "x"}});
  NodeId inner = p.add(plain, "span");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, row, "width"), "1px");
  EXPECT_EQ(prop(t, first, "width"), "<none>");
  EXPECT_EQ(prop(t, button, "height"), "2px");
  EXPECT_EQ(prop(t, first, "color"), "red");
  EXPECT_EQ(prop(t, first, "margin-top"), "3px");
  EXPECT_EQ(prop(t, button, "margin-top"), "3px");
  EXPECT_EQ(prop(t, first, "padding-top"), "4px");
  EXPECT_NE(prop(t, button, "padding-top"), "4px");
  EXPECT_EQ(prop(t, row, "margin-top"), "<none>");
  EXPECT_EQ(prop(t, inner, "top"), "5px");
  EXPECT_EQ(prop(t, inner, "margin-top"), "<none>");
  for (NodeId n : {row, first, button, plain, inner})
    for (const char* name : {"left", "right", "bottom"}) EXPECT_EQ(prop(t, n, name), "<none>") << n << name;
}

// A rule found through its bucket's id, class or tag still needs every other
// test of its subject: each row is a rule and whether it reaches the element.
TEST(Cascade, BucketKeysLeaveTheSubjectsOtherTests) {
  struct Row {
    const char* selector;
    bool applies;
  };
  const Row rows[] = {
      {".a", true},           {".a.b", false},         {".b.a", false},      {".a.a", true},
      {"p.a", true},          {"div.a", false},        {"P.a", true},        {"P", true},
      {"#i", true},           {"#i.a", true},          {"#i.b", false},      {"#i#j", false},
      {"p#i", true},          {"span#i", false},       {".a:first-child", true}, {".a:last-child", false},
      {".a[title]", false},   {".a[lang]", true},      {"body > .a", false}, {"div > .a", true},
      {".a.c", true},         {".c.a.c", true},        {".A", false},        {"p.c:not(.a)", false},
  };
  for (const Row& row : rows) {
    Page p;
    p.style(std::string(row.selector) + " { width: 9px }");
    NodeId wrap = p.add(p.body, "div");
    NodeId el = p.add(wrap, "p", {{"class", "a c"}, {"id", "i"}, {"lang", "en"}});
    p.add(wrap, "p");
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, el, "width") == "9px", row.applies) << row.selector;
  }
}

// :first-child, :last-child, :only-child and the nth forms count element
// siblings only, from the end they name.
TEST(Cascade, ChildPositionsAmongElementSiblings) {
  Page p;
  p.style("li:first-child { width: 1px } li:last-child { height: 2px } li:only-child { top: 3px }"
          "li:nth-child(2n) { left: 4px } li:nth-last-child(2) { right: 5px } b:nth-of-type(2) { bottom: 6px }"
          "b:last-of-type { color: red } b:only-of-type { color: blue }");
  NodeId list = p.add(p.body, "ul");
  p.text(list, "lead");
  std::vector<NodeId> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(p.add(list, "li"));
    p.comment(list, "between");
  }
  NodeId solo_list = p.add(p.body, "ul");
  NodeId solo = p.add(solo_list, "li");
  NodeId para = p.add(p.body, "p");
  NodeId b1 = p.add(para, "b");
  p.add(para, "i");
  NodeId b2 = p.add(para, "b");
  NodeId lone = p.add(p.add(p.body, "p"), "b");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, items[0], "width"), "1px");
  EXPECT_EQ(prop(t, items[1], "width"), "<none>");
  EXPECT_EQ(prop(t, items[3], "height"), "2px");
  EXPECT_EQ(prop(t, items[2], "height"), "<none>");
  EXPECT_EQ(prop(t, items[1], "left"), "4px");
  EXPECT_EQ(prop(t, items[3], "left"), "4px");
  EXPECT_EQ(prop(t, items[0], "left"), "<none>");
  EXPECT_EQ(prop(t, items[2], "right"), "5px");
  EXPECT_EQ(prop(t, items[1], "right"), "<none>");
  EXPECT_EQ(prop(t, items[0], "top"), "<none>");
  EXPECT_EQ(prop(t, solo, "top"), "3px");
  EXPECT_EQ(prop(t, b2, "bottom"), "6px");
  EXPECT_EQ(prop(t, b1, "bottom"), "<none>");
  EXPECT_EQ(prop(t, b2, "color"), "red");
  EXPECT_NE(prop(t, b1, "color"), "red");
  EXPECT_EQ(prop(t, lone, "color"), "blue");
}

TEST(Cascade, OrderLayersImportanceAndInlineStyle) {
  Page p;
  NodeId a = p.add(p.body, "p", {{"class", "x"}, {"id", "i"}});
  NodeId b = p.add(p.body, "p", {{"class", "y"}, {"style", "COLOR: green !important; --Main: 1; nocolon"}});
  NodeId c = p.add(p.body, "p", {{"class", "z"}});
  p.style("@layer base { #i { color: red } } p.x { color: blue }"
          "p.y { color: red !important } .z { color: red !important } @layer l1 { .z { color: orange !important } }"
          "@layer l2 { .z { color: purple !important } }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, a, "color"), "blue");    // unlayered beats layered, whatever the specificity
  EXPECT_EQ(prop(t, b, "color"), "green");   // the style attribute wins over important rules
  EXPECT_EQ(prop(t, b, "--Main"), "1");
  EXPECT_EQ(prop(t, c, "color"), "orange");  // the first layer's important declaration wins
  EXPECT_EQ(prop(t, p.body, "margin-top"), "8px");
  EXPECT_EQ(prop(t, p.body, "display"), "block");
  EXPECT_EQ(t.count(0), 0u);
}

// A table's align places the table (centred by its margins for center) and
// gives its cells no text alignment; other elements' align sets theirs.
TEST(Cascade, TableAlignPlacesTheTableNotItsText) {
  Page p;
  struct Case {
    const char* align;
    const char* margin_left;
  };
  const Case cases[] = {{"center", "auto"}, {"CENTER", "auto"}, {"left", "<none>"}, {"right", "<none>"}};
  std::vector<std::pair<NodeId, NodeId>> tables;
  for (const Case& c : cases) {
    NodeId table = p.add(p.body, "table", {{"align", c.align}});
    tables.push_back({table, p.add(p.add(p.add(table, "tbody"), "tr"), "td")});
  }
  NodeId div = p.add(p.body, "div", {{"align", "right"}});
  css::StyleTable t = p.run();
  for (size_t i = 0; i < tables.size(); ++i) {
    // The user-agent table rule's start, which the cell inherits.
    EXPECT_EQ(prop(t, tables[i].first, "text-align"), "start") << cases[i].align;
    EXPECT_EQ(prop(t, tables[i].second, "text-align"), "start") << cases[i].align;
    EXPECT_EQ(prop(t, tables[i].first, "margin-left"), cases[i].margin_left) << cases[i].align;
  }
  EXPECT_EQ(prop(t, div, "text-align"), "right");
}

// Presentational hints are author-level with specificity zero: they beat
// every user-agent rule (td padding, table border-spacing, th centring, cell
// vertical-align) and lose to any author rule, however weak its selector.
TEST(Cascade, PresentationalHintsBeatUserAgentRulesAndLoseToAuthorRules) {
  Page p;
  NodeId table = p.add(p.body, "table", {{"cellpadding", "6"}, {"cellspacing", "0"}});
  NodeId tbody = p.add(table, "tbody", {{"valign", "Bottom"}});
  NodeId tr = p.add(tbody, "tr");
  NodeId td = p.add(tr, "td", {{"bgcolor", "ff0000"}, {"width", "40"}});
  NodeId th = p.add(tr, "th", {{"align", "left"}, {"valign", "top"}});
  NodeId styled = p.add(tr, "td", {{"class", "s"}});
  NodeId plain_table = p.add(p.body, "table");
  NodeId plain_tr = p.add(plain_table, "tr");
  NodeId plain_td = p.add(plain_tr, "td");
  p.style("* .s { padding-left: 9px; vertical-align: baseline }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, td, "padding-top"), "6px");
  EXPECT_EQ(prop(t, td, "padding-left"), "6px");
  EXPECT_EQ(prop(t, td, "background-color"), "#ff0000");
  EXPECT_EQ(prop(t, td, "width"), "40px");
  EXPECT_EQ(prop(t, td, "vertical-align"), "bottom");  // from the row group
  EXPECT_EQ(prop(t, th, "text-align"), "left");
  EXPECT_EQ(prop(t, th, "vertical-align"), "top");
  EXPECT_EQ(prop(t, table, "border-spacing"), "0px");
  EXPECT_EQ(prop(t, styled, "padding-left"), "9px");
  EXPECT_EQ(prop(t, styled, "padding-right"), "6px");
  EXPECT_EQ(prop(t, styled, "vertical-align"), "baseline");
  EXPECT_EQ(prop(t, plain_table, "border-spacing"), "2px");
  EXPECT_EQ(prop(t, plain_td, "vertical-align"), "middle");
}

TEST(Cascade, InheritanceFontSizeAndKeywords) {
  Page p;
  NodeId div = p.add(p.body, "div");
  NodeId em = p.add(div, "span", {{"class", "em"}});
  NodeId pc = p.add(div, "span", {{"class", "pc"}});
  NodeId larger = p.add(div, "span", {{"class", "larger"}});
  NodeId smaller = p.add(div, "span", {{"class", "smaller"}});
  NodeId rem = p.add(div, "span", {{"class", "rem"}});
  NodeId odd = p.add(div, "span", {{"class", "odd"}});
  NodeId inh = p.add(div, "span", {{"class", "inh"}});
  p.style("html { font-size: 10px } div { font-size: 20px; margin: 3px } .em { font-size: 2em } .pc { font-size: 150% }"
          ".larger { font-size: larger } .smaller { font-size: smaller } .rem { font-size: 1.5rem }"
          ".odd { font-size: Large } .inh { line-height: initial; color: inherit }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, em, "font-size"), "40px");
  EXPECT_EQ(prop(t, pc, "font-size"), "30px");
  EXPECT_EQ(prop(t, larger, "font-size"), "24px");
  EXPECT_EQ(prop(t, smaller, "font-size"), "16.6px");
  EXPECT_EQ(prop(t, rem, "font-size"), "15px");
  EXPECT_EQ(prop(t, odd, "font-size"), "Large");
  EXPECT_EQ(prop(t, em, "margin-top"), "<none>");
  EXPECT_EQ(prop(t, inh, "line-height"), "<none>");
  EXPECT_EQ(prop(t, inh, "color"), "#000000");
}

// CSS Values 4 §10: a font size in calc(), min(), max() or clamp() computes
// to px at the element (em and % of the parent's size, vw of the viewport
// styled for), so its children's em sizes build on it.
TEST(Cascade, FontSizeMathFunctionsComputeToPx) {
  Page p;
  NodeId body_text = p.add(p.body, "div", {{"class", "base"}});
  NodeId table = p.add(body_text, "table");
  NodeId wide = p.add(body_text, "span", {{"class", "wide"}});
  NodeId half = p.add(body_text, "span", {{"class", "half"}});
  NodeId capped = p.add(body_text, "span", {{"class", "capped"}});
  NodeId rem = p.add(body_text, "span", {{"class", "rem"}});
  NodeId mistyped = p.add(body_text, "span", {{"class", "mistyped"}});
  NodeId negative = p.add(body_text, "span", {{"class", "negative"}});
  p.style(".mistyped { font-size: calc(0.5em * var(--b)) } .negative { font-size: calc(1px - 2em) }"
          ":root { --b: calc(0.95 * clamp(16px, 1vw, 18px)) } html { font-size: 10px }"
          ".base { font-size: var(--b) } table { font-size: 0.92em } .wide { font-size: clamp(10px, 2vw, 30px) }"
          ".half { font-size: calc(50% + 2px) } .capped { font-size: min(2em, 12px) } .rem { font-size: max(1rem, 1px) }");
  const css::StyleTable t = p.run(1000);  // 1vw = 10px
  EXPECT_EQ(prop(t, body_text, "font-size"), "15.2px");
  EXPECT_EQ(prop(t, table, "font-size"), "13.984px");
  EXPECT_EQ(prop(t, wide, "font-size"), "20px");
  EXPECT_EQ(prop(t, half, "font-size"), "9.6px");
  EXPECT_EQ(prop(t, capped, "font-size"), "12px");
  EXPECT_EQ(prop(t, rem, "font-size"), "10px");
  // A length times a length has no type, a negative size is invalid: both
  // keep the parent's size.
  EXPECT_EQ(prop(t, mistyped, "font-size"), "15.2px");
  EXPECT_EQ(prop(t, negative, "font-size"), "15.2px");
}

// A line height in % or em is a length from the element that declares it on:
// a child with a larger font keeps it (a heading under "line-height: 125%"
// keeps the body's 18px), where a plain number scales with each font.
TEST(Cascade, RelativeLineHeightsComputeToLengths) {
  Page p;
  struct Case {
    const char* declared;
    const char* own;    // the declaring div's value
    const char* child;  // its h1's, whose font is twice as large
  };
  const Case cases[] = {
      {"125%", "18px", "18px"}, {"2em", "28.8px", "28.8px"}, {"2rem", "20px", "20px"},
      {"1.25", "1.25", "1.25"}, {"normal", "normal", "normal"}, {"20px", "20px", "20px"},
  };
  std::vector<std::pair<NodeId, NodeId>> nodes;
  std::string sheet = "html { font-size: 10px } div { font-size: 14.4px } h1 { font-size: 2em }";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string cls = "c" + std::to_string(i);
    NodeId div = p.add(p.body, "div", {{"class", cls}});
    nodes.emplace_back(div, p.add(div, "h1"));
    sheet += " ." + cls + " { line-height: " + cases[i].declared + " }";
  }
  p.style(sheet);
  css::StyleTable t = p.run();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(prop(t, nodes[i].first, "line-height"), cases[i].own) << cases[i].declared;
    EXPECT_EQ(prop(t, nodes[i].second, "line-height"), cases[i].child) << cases[i].declared;
  }
}

// HTML §4.16.2: on HTML elements of an HTML document, the values of `type`,
// `lang`, `dir` and the other listed attributes match whatever their ASCII
// case unless the selector says `s`; other attributes, foreign elements and
// XML documents keep the case.
TEST(Cascade, ListedHtmlAttributesMatchWithoutRegardToCase) {
  struct Case {
    const char* selector;
    const char* name;
    const char* value;
    bool foreign;
    bool xml;
    bool matches;
  };
  const Case cases[] = {
      {"[type=submit]", "type", "SUBMIT", false, false, true},
      {"[type='submit']", "type", "Submit", false, false, true},
      {"[TYPE=submit]", "type", "SUBMIT", false, false, true},
      {"[lang|=en]", "lang", "EN-gb", false, false, true},
      {"[rel~=stylesheet]", "rel", "alternate StyleSheet", false, false, true},
      {"[valign^=to]", "valign", "TOP", false, false, true},
      {"[type=submit s]", "type", "SUBMIT", false, false, false},
      {"[data-k=submit]", "data-k", "SUBMIT", false, false, false},
      {"[title=submit]", "title", "SUBMIT", false, false, false},
      {"[type=submit]", "type", "SUBMIT", true, false, false},
      {"[type=submit]", "type", "SUBMIT", false, true, false},
      {"[type=submit i]", "type", "SUBMIT", false, true, true},
  };
  for (const Case& c : cases) {
    Page p;
    if (c.xml) p.doc.set_content_type("application/xhtml+xml");
    p.style(std::string(c.selector) + " { width: 1px }");
    NodeId e = c.foreign ? p.doc.create_element_ns("rect", dom::kSvgNamespace) : p.doc.create_element("span");
    p.doc.set_attribute(e, c.name, c.value);
    (void)p.doc.append_child(p.body, e);
    const css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, e, "width") == "1px", c.matches) << c.selector << " " << c.value;
  }
}

// An XHTML document's style sheet inside a CDATA section loses the section's
// markers, as an XML parser reads it; an HTML document keeps them in its raw
// text, as an HTML parser does.
TEST(Cascade, CdataSectionsOfXhtmlStyleSheets) {
  for (bool xhtml : {true, false}) {
    css_test::TreeBuilder b;
    NodeId html = xhtml ? b.add(0, "html", {{"xmlns", "http://www.w3.org/1999/xhtml"}}) : b.add(0, "html");
    NodeId head = b.add(html, "head");
    NodeId body = b.add(html, "body");
    NodeId p = b.add(body, "p");
    b.text(b.add(head, "style"), "\n <![CDATA[\n p { color: red }\n body { color: blue } ]]>  ");
    std::string sheet;
    css::style_text_under(b.doc, 0, sheet);
    const css::StyleTable t = css::style_document(b.doc, sheet, 1000);
    if (xhtml) EXPECT_EQ(prop(t, p, "color"), "red");
    EXPECT_EQ(sheet.find("CDATA") == std::string::npos, xhtml);
  }
  EXPECT_EQ(css::cdata_content("<![CDATA[]]>"), "");
  EXPECT_EQ(css::cdata_content("<![CDATA[ a"), "<![CDATA[ a");
  EXPECT_EQ(css::cdata_content("a ]]>"), "a ]]>");
}

// A list inside any kind of list loses its block margins, and the marker
// style deepens with nesting whatever the outer lists are.
TEST(Cascade, NestedListsInTheUserAgentSheet) {
  Page p;
  NodeId dl = p.add(p.body, "dl");
  NodeId dd = p.add(dl, "dd");
  NodeId inner_dl = p.add(dd, "dl");
  NodeId ul_in_dl = p.add(dd, "ul");
  NodeId ol = p.add(p.body, "ol");
  NodeId ul_in_ol = p.add(p.add(ol, "li"), "ul");
  NodeId ul_third = p.add(p.add(ul_in_ol, "li"), "ul");
  NodeId ol_in_ul = p.add(p.add(ul_in_ol, "li"), "ol");
  NodeId menu = p.add(p.body, "menu");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, dl, "margin-top"), "1em");
  EXPECT_EQ(prop(t, ol, "margin-bottom"), "1em");
  for (NodeId nested : {inner_dl, ul_in_dl, ul_in_ol, ol_in_ul}) {
    EXPECT_EQ(prop(t, nested, "margin-top"), "0") << nested;
    EXPECT_EQ(prop(t, nested, "margin-bottom"), "0") << nested;
  }
  EXPECT_EQ(prop(t, ul_in_dl, "list-style-type"), "disc");
  EXPECT_EQ(prop(t, ul_in_ol, "list-style-type"), "circle");
  EXPECT_EQ(prop(t, ul_third, "list-style-type"), "square");
  EXPECT_EQ(prop(t, menu, "display"), "block");
  EXPECT_EQ(prop(t, menu, "padding-left"), "40px");
  EXPECT_EQ(prop(t, menu, "list-style-type"), "disc");
}

// Form controls start their text afresh, as HTML's rendering rules for them
// ask: the case, spacing, indent and shadow of the text around them stay
// outside; other elements inherit them.
TEST(Cascade, FormControlsResetInheritedTextStyles) {
  Page p;
  p.style(".t { text-transform: uppercase; letter-spacing: 2px; word-spacing: 3px; text-indent: 4px; "
          "text-shadow: 1px 1px red }");
  NodeId around = p.add(p.body, "div", {{"class", "t"}});
  std::vector<NodeId> controls;
  for (std::string_view tag : {"input", "textarea", "select", "button"}) controls.push_back(p.add(around, tag));
  NodeId span = p.add(around, "span");
  css::StyleTable t = p.run();
  const std::pair<const char*, const char*> resets[] = {{"text-transform", "none"}, {"letter-spacing", "normal"},
                                                        {"word-spacing", "normal"}, {"text-indent", "0"},
                                                        {"text-shadow", "none"}};
  for (const auto& [property, value] : resets) {
    for (NodeId control : controls) EXPECT_EQ(prop(t, control, property), value) << property << " " << control;
    EXPECT_NE(prop(t, span, property), value) << property;
  }
}

// Push buttons made of input elements are padded as button elements are;
// text fields keep their narrower padding.
TEST(Cascade, InputButtonsArePaddedAsButtons) {
  Page p;
  NodeId button = p.add(p.body, "button");
  NodeId text = p.add(p.body, "input", {{"type", "text"}});
  NodeId untyped = p.add(p.body, "input");
  std::vector<NodeId> pushes;
  for (std::string_view type : {"submit", "reset", "button"}) pushes.push_back(p.add(p.body, "input", {{"type", type}}));
  css::StyleTable t = p.run();
  for (NodeId push : pushes) {
    EXPECT_EQ(prop(t, push, "padding-left"), prop(t, button, "padding-left")) << push;
    EXPECT_EQ(prop(t, push, "padding-right"), prop(t, button, "padding-right")) << push;
  }
  EXPECT_EQ(prop(t, text, "padding-left"), "3px");
  EXPECT_EQ(prop(t, untyped, "padding-right"), "3px");
}

// HTML §15.5.4: only a details element's first summary carries the
// disclosure marker, so only it gets the marker's room; a summary elsewhere
// (gi-docgen writes them inside sections) is a plain block.
TEST(Cascade, OnlyTheFirstSummaryOfDetailsMakesRoomForItsMarker) {
  Page p;
  NodeId details = p.add(p.body, "details");
  p.add(details, "p");
  NodeId first = p.add(details, "summary");
  NodeId second = p.add(details, "summary");
  NodeId in_section = p.add(p.add(p.body, "section"), "summary");
  NodeId lone = p.add(p.body, "summary");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, first, "padding-left"), "1.1em");
  for (NodeId plain : {second, in_section, lone}) {
    EXPECT_EQ(prop(t, plain, "display"), "block") << plain;
    EXPECT_EQ(prop(t, plain, "padding-left"), "<none>") << plain;
  }
}

// HTML §15.3.10: text fields, lists and text areas start their text at the
// start edge whatever alignment their parent passes down; a button keeps it.
TEST(Cascade, FormControlsResetTheInheritedTextAlignment) {
  Page p;
  p.style(".c { text-align: center }");
  NodeId parent = p.add(p.body, "div", {{"class", "c"}});
  NodeId input = p.add(parent, "input");
  NodeId select = p.add(parent, "select");
  NodeId area = p.add(parent, "textarea");
  NodeId button = p.add(parent, "button");
  css::StyleTable t = p.run();
  for (NodeId field : {input, select, area}) EXPECT_EQ(prop(t, field, "text-align"), "start") << field;
  EXPECT_EQ(prop(t, button, "text-align"), "center");
}

// CSS Cascade 4 §7.3.1: `display: inherit` takes the parent's display,
// though display is not inherited; with no parent value it is the initial
// inline.
TEST(Cascade, DisplayInheritTakesTheParentsDisplay) {
  Page p;
  p.style(".i { display: inline } .i div, .f > div, p { display: inherit }");
  NodeId inline_parent = p.add(p.body, "span", {{"class", "i"}});
  NodeId under_inline = p.add(p.add(inline_parent, "b"), "div");
  NodeId flex = p.add(p.body, "section", {{"class", "f"}, {"style", "display: flex"}});
  NodeId under_flex = p.add(flex, "div");
  NodeId para = p.add(p.body, "p");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, under_inline, "display"), "<none>");  // b has no display of its own: inline
  EXPECT_EQ(prop(t, under_flex, "display"), "flex");
  EXPECT_EQ(prop(t, para, "display"), "block");  // body's
}

// CSS Cascade 4 §7.3: the CSS-wide keywords on properties that are not
// inherited, on longhands and on the shorthands that write them. "inherit"
// takes the parent's computed value (an em length in px at the parent's
// font size, CSS Values 4 §6.1.1), "unset" is "initial" here, and
// "initial" is the reader's initial value (no entry).
TEST(Cascade, WideKeywordsOnPropertiesThatAreNotInherited) {
  Page p;
  p.style(".p { font-size: 10px; margin: 2em 5% 1px 3px; width: 20em; border: 0.5em solid red; position: relative;"
           "  flex: 2 3 10%; background: url(a.png) no-repeat green; transform: scale(2); border-radius: 4px 2em }"
           ".p > * { font-size: 20px; margin: 9px }"
           ".inherit { margin: inherit; width: inherit; border-left: inherit; position: inherit; flex: inherit;"
           "  background: inherit; transform: inherit; border-radius: inherit; padding-left: inherit }"
           ".unset { margin-top: unset; width: unset; border: unset; position: unset; color: unset }"
           ".initial { margin: initial; width: initial; flex: initial; background-color: initial }");
  NodeId parent = p.add(p.body, "div", {{"class", "p"}, {"style", "color: blue"}});
  NodeId inherit = p.add(parent, "div", {{"class", "inherit"}});
  NodeId unset = p.add(parent, "div", {{"class", "unset"}});
  NodeId initial = p.add(parent, "div", {{"class", "initial"}});
  css::StyleTable t = p.run();
  const PropCase cases[] = {
      {inherit, "margin-top", "20px"},          {inherit, "margin-right", "5%"},
      {inherit, "margin-bottom", "1px"},        {inherit, "margin-left", "3px"},
      {inherit, "width", "200px"},              {inherit, "border-left-width", "5px"},
      {inherit, "border-left-style", "solid"},  {inherit, "border-left-color", "red"},
      {inherit, "border-top-style", "<none>"},  {inherit, "position", "relative"},
      {inherit, "flex-grow", "2"},              {inherit, "flex-shrink", "3"},
      {inherit, "flex-basis", "10%"},           {inherit, "background-color", "green"},
      {inherit, "background-repeat", "no-repeat"}, {inherit, "transform", "scale(2)"},
      {inherit, "padding-left", "<none>"},      {inherit, "border-top-right-radius", "20px"},
      {inherit, "border-radius", "4px 20px 4px 20px"},
      {unset, "margin-top", "<none>"},          {unset, "margin-left", "9px"},
      {unset, "width", "<none>"},               {unset, "border-left-style", "<none>"},
      {unset, "position", "<none>"},            {unset, "color", "blue"},
      {initial, "margin-top", "<none>"},        {initial, "width", "<none>"},
      {initial, "flex-grow", "<none>"},         {initial, "flex-basis", "<none>"},
      {initial, "background-color", "<none>"},
  };
  expect_props(t, cases);
}

// Inherited lengths in em reach the children in px at the declaring
// element's font size, as every browser computes them.
TEST(Cascade, InheritedEmLengthsComputeAtTheirElement) {
  Page p;
  p.style("div { font-size: 10px; text-indent: 3em; letter-spacing: 0.5em; word-spacing: 10% }"
          "p { font-size: 20px } span { text-indent: 1em }");
  NodeId div = p.add(p.body, "div");
  NodeId para = p.add(div, "p");
  NodeId span = p.add(para, "span");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, div, "text-indent"), "30px");
  EXPECT_EQ(prop(t, para, "text-indent"), "30px");
  EXPECT_EQ(prop(t, para, "letter-spacing"), "5px");
  EXPECT_EQ(prop(t, para, "word-spacing"), "10%");
  EXPECT_EQ(prop(t, span, "text-indent"), "20px");
}

// CSS Backgrounds 3 §5.1: the corner longhands and the shorthand cascade
// together; the painted shorthand text follows whichever came last.
TEST(Cascade, CornerRadiiAndTheirShorthand) {
  Page p;
  p.style(".a { border-radius: 1px 2px 3px / 4px } .a.b { border-top-left-radius: 9px 8px }"
          ".c { border-bottom-left-radius: 5px; border-radius: 6px } .d { border-top-right-radius: 7px }"
          ".e { border-radius: 3px; border-top-left-radius: initial }"
          ".v { --r: 1px 2px; border-radius: var(--r) } .v.w { border-top-left-radius: 5px }");
  NodeId a = p.add(p.body, "div", {{"class", "a"}});
  NodeId ab = p.add(p.body, "div", {{"class", "a b"}});
  NodeId c = p.add(p.body, "div", {{"class", "c"}});
  NodeId d = p.add(p.body, "div", {{"class", "d"}});
  NodeId e = p.add(p.body, "div", {{"class", "e"}});
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, a, "border-bottom-left-radius"), "2px 4px");
  EXPECT_EQ(prop(t, a, "border-radius"), "1px 2px 3px 2px / 4px 4px 4px 4px");
  EXPECT_EQ(prop(t, ab, "border-radius"), "9px 2px 3px 2px / 8px 4px 4px 4px");
  EXPECT_EQ(prop(t, c, "border-radius"), "6px");
  EXPECT_EQ(prop(t, d, "border-radius"), "0 7px 0 0");
  EXPECT_EQ(prop(t, e, "border-radius"), "0 3px 3px 3px");
  NodeId v = p.add(p.body, "div", {{"class", "v"}});
  NodeId vw = p.add(p.body, "div", {{"class", "v w"}});
  t = p.run();
  EXPECT_EQ(prop(t, v, "border-radius"), "1px 2px");
  EXPECT_EQ(prop(t, v, "border-top-right-radius"), "2px");
  EXPECT_EQ(prop(t, vw, "border-radius"), "5px 2px 1px 2px");
}

TEST(Cascade, PseudoElements) {
  Page p;
  NodeId a = p.add(p.body, "div", {{"class", "a"}});
  NodeId b = p.add(p.body, "div", {{"class", "b"}});
  NodeId input = p.add(p.body, "input");
  NodeId li = p.add(p.body, "div", {{"class", "li"}});
  p.style(".a::before { content: ''; color: red } .b::before { content: none } .a::after { color: blue }"
          ".li { display: list-item } div::marker { color: green } .a::first-letter { font-size: 1.5em }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, a + css::kPseudoKeyOffset[css::kBefore], "color"), "red");
  EXPECT_EQ(t.count(a + css::kPseudoKeyOffset[css::kAfter]), 0u);
  EXPECT_EQ(t.count(b + css::kPseudoKeyOffset[css::kBefore]), 0u);
  EXPECT_EQ(prop(t, input + css::kPseudoKeyOffset[css::kPlaceholder], "color"), "#757575");
  EXPECT_EQ(prop(t, li + css::kPseudoKeyOffset[css::kMarker], "color"), "green");
  EXPECT_EQ(t.count(a + css::kPseudoKeyOffset[css::kMarker]), 0u);
  EXPECT_EQ(prop(t, a + css::kPseudoKeyOffset[css::kFirstLetter], "font-size"), "1.5em");
}

TEST(Cascade, ShadowTreesAndHostRules) {
  Page p;
  NodeId host = p.add(p.body, "div", {{"class", "h"}});
  NodeId light = p.add(host, "span");
  NodeId root = p.doc.attach_shadow(host);
  NodeId s = p.doc.create_element("style");
  (void)p.doc.append_child(root, s);
  p.text(s, ":host(.h) { color: red } span { color: blue } p { margin-left: 1px }");
  NodeId inner = p.doc.create_element("p");
  (void)p.doc.append_child(root, inner);
  p.style("p { color: green } span { font-weight: 900 }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, host, "color"), "red");
  EXPECT_EQ(prop(t, light, "color"), "red");  // inherits from the host; the shadow sheet does not reach it
  EXPECT_EQ(prop(t, light, "font-weight"), "900");
  EXPECT_EQ(prop(t, inner, "color"), "red");  // the page rule for p does not enter the shadow tree
  EXPECT_EQ(prop(t, inner, "margin-left"), "1px");
}

TEST(Cascade, FixupsAndContainers) {
  Page p;
  NodeId table = p.add(p.body, "table");
  NodeId tr = p.add(table, "tr");
  NodeId td = p.add(tr, "td");
  NodeId td_last = p.add(tr, "td", {{"rowspan", "2"}});
  NodeId tbody = p.add(table, "tbody");
  NodeId td_below = p.add(p.add(tbody, "tr"), "td");
  NodeId flex = p.add(p.body, "div", {{"class", "f"}});
  NodeId item = p.add(flex, "span");
  NodeId abs = p.add(flex, "span", {{"class", "abs"}});
  NodeId input = p.add(p.body, "input", {{"class", "big"}});
  NodeId select = p.add(p.body, "select");
  NodeId box = p.add(p.body, "div", {{"class", "box"}});
  NodeId inside = p.add(box, "p");
  p.style("table { border-collapse: collapse } td { border: 1px solid red } .f { display: flex }"
          ".abs { position: absolute } .big { font-size: 16px; width: 139.79964px } .box { container-type: inline-size }"
          "@container (width > 300px) { p { color: red } }");
  css::set_container_sizes({{box, {500, 20}}});
  css::StyleTable t = p.run();
  css::set_container_sizes({});
  // Collapsed cells give up the right and bottom sides their neighbours draw,
  // and keep those on the table's right and bottom edges.
  EXPECT_EQ(prop(t, td, "border-right-width"), "0");
  EXPECT_EQ(prop(t, td, "border-bottom-style"), "none");
  EXPECT_EQ(prop(t, td, "border-top-width"), "1px");
  EXPECT_EQ(prop(t, td_last, "border-right-width"), "1px");
  EXPECT_EQ(prop(t, td_last, "border-bottom-width"), "1px");  // its rowspan reaches the last row
  EXPECT_EQ(prop(t, td_below, "border-right-width"), "1px");
  EXPECT_EQ(prop(t, td_below, "border-bottom-style"), "solid");
  EXPECT_EQ(prop(t, item, "display"), "block");
  EXPECT_EQ(prop(t, abs, "display"), "<none>");
  EXPECT_EQ(prop(t, input, "width"), "139.79964px");  // an author's width holds, whatever its value
  EXPECT_EQ(prop(t, select, "line-height"), "normal");
  EXPECT_EQ(prop(t, inside, "color"), "red");
  t = p.run();
  EXPECT_EQ(prop(t, inside, "color"), "#000000");  // no measured container: the rule never applies
}

// HTML §15.3.10: a table's rules are its cells' 1px borders, in the table's
// border colour handed down through its rows and groups; an author's cell
// border still wins, and the collapsed cells give up their shared sides.
TEST(Cascade, TableRulesAreTheCellsBordersInTheTablesColour) {
  Page p;
  NodeId table = p.add(p.body, "table", {{"rules", "all"}});
  NodeId tbody = p.add(table, "tbody");
  NodeId tr = p.add(tbody, "tr");
  NodeId first = p.add(tr, "td");
  NodeId own = p.add(tr, "td", {{"class", "own"}});
  NodeId rows_table = p.add(p.body, "table", {{"rules", "rows"}});
  NodeId rows_tr = p.add(p.add(rows_table, "tbody"), "tr");
  p.add(rows_tr, "td");
  NodeId row_cell = p.add(rows_tr, "td");
  p.style("table { border: 1px solid #527bbd } td.own { border-top-color: red }");
  css::StyleTable t = p.run();
  const PropCase cases[] = {
      {first, "border-top-width", "1px"},
      {first, "border-top-style", "solid"},
      {first, "border-left-color", "#527bbd"},
      {first, "border-right-width", "0"},  // the next cell draws the line
      {own, "border-top-color", "red"},
      {own, "border-right-width", "1px"},  // the row's last cell keeps its side
      {own, "border-right-color", "#527bbd"},
      {tr, "border-top-color", "#527bbd"},
      {row_cell, "border-top-style", "solid"},
      {row_cell, "border-left-style", "none"},
  };
  expect_props(t, cases);
}

// CSS 2.2 §17.6.2.1: the table's own border takes part on its outer grid
// lines: hidden hides the edge cells' sides there, a wider border is drawn
// by them in the table's width, style and colour, a narrower one loses; the
// lines between cells are left to the cells.
TEST(Cascade, ATablesOuterBorderWinsItsEdgeLines) {
  Page p;
  auto grid = [&](const char* cls) {
    NodeId table = p.add(p.body, "table", {{"class", cls}});
    NodeId tbody = p.add(table, "tbody");
    std::vector<std::vector<NodeId>> cells(2);
    for (auto& row : cells) {
      NodeId tr = p.add(tbody, "tr");
      for (int i = 0; i < 2; ++i) row.push_back(p.add(tr, "td"));
    }
    return cells;
  };
  const auto wide = grid("wide");
  const auto hidden = grid("hidden");
  const auto thin = grid("thin");
  p.style("table { border-collapse: collapse } td { border: 2px solid red }"
          ".wide { border: 3px dashed #527bbd } .hidden { border-style: hidden } .thin { border: 1px solid blue }");
  css::StyleTable t = p.run();
  const PropCase cases[] = {
      {wide[0][0], "border-top-width", "3px"},       {wide[0][0], "border-top-color", "#527bbd"},
      {wide[0][0], "border-left-style", "dashed"},   {wide[0][1], "border-left-color", "red"},
      {wide[0][1], "border-right-width", "3px"},     {wide[1][0], "border-top-width", "2px"},
      {wide[1][1], "border-bottom-color", "#527bbd"}, {hidden[0][0], "border-top-style", "hidden"},
      {hidden[0][0], "border-left-style", "hidden"},  {hidden[1][1], "border-right-style", "hidden"},
      {hidden[1][1], "border-top-style", "solid"},    {hidden[1][1], "border-left-style", "solid"},
      {thin[0][0], "border-top-width", "2px"},        {thin[0][0], "border-left-color", "red"},
  };
  expect_props(t, cases);
}

// HTML §15.5.15: a text field's size converts to a width with the average
// character width of its own font, as browsers measure it (the first column
// as wide as the font's glyph box, the average rounded where it rounds up,
// the sum up to a whole pixel); an author width wins, and a border-box field
// adds its padding and border.
TEST(Cascade, TextFieldSizeConvertsWithTheFieldsFont) {
  // Per px of font size: the average and glyph-box widths of a sans face.
  const css::CharWidthScope widths([](std::string_view families, float size) {
    const float average = families.find("Serif") != std::string_view::npos ? 0.55f : 0.5796f;
    return css::CharWidths{average * size, 1.8457f * size};
  });
  Page p;
  const std::pair<NodeId, const char*> cases[] = {
      {p.add(p.body, "input"), "177px"},  // 20 columns at 13.33 px: 25 + 19 x 8
      {p.add(p.body, "input", {{"size", "1"}}), "25px"},
      // At 16 px the average 9.27 rounds down, so it stays: 30 + 10 x 9.27.
      {p.add(p.body, "input", {{"size", "11"}, {"class", "big"}}), "123px"},
      {p.add(p.body, "input", {{"size", "3"}, {"class", "serif"}}), "40px"},  // 25 + 2 x 7.33
      {p.add(p.body, "input", {{"size", "20"}, {"class", "own"}}), "60px"},
      {p.add(p.body, "input", {{"type", "search"}}), "185px"},  // 177 + 2 x 3 padding + 2 x 1 border
      {p.add(p.body, "input", {{"type", "checkbox"}, {"size", "20"}}), "<none>"},
  };
  p.style(".big { font-size: 16px } .serif { font-family: 'Liberation Serif' } .own { width: 60px }");
  const css::StyleTable t = p.run();
  for (const auto& [node, width] : cases) EXPECT_EQ(prop(t, node, "width"), width) << node;
}

// A flex or grid container's in-flow children are blockified: the inline
// displays take their block forms, absent ones become block, positioned
// children and other parents leave them alone; an unchanged text stays the
// declaration's own, shared by the siblings that hold it.
TEST(Cascade, FlexAndGridItemsAreBlockified) {
  struct Row {
    const char* parent;
    const char* child;  // the child's declarations
    const char* display;
  };
  const Row rows[] = {
      {"flex", "display: inline", "block"},          {"inline-flex", "display: inline-block", "block"},
      {"grid", "display: inline-table", "table"},     {"inline-grid", "display: inline-flex", "flex"},
      {"flex", "display: inline-grid", "grid"},       {"flex", "display: list-item", "list-item"},
      {"flex", "", "block"},                          {"flex", "position: absolute", "<none>"},
      {"grid", "position: fixed; display: inline", "inline"}, {"block", "display: inline", "inline"},
      {"flex", "position: relative; display: inline", "block"},
  };
  for (const Row& row : rows) {
    Page p;
    p.style(std::string(".p { display: ") + row.parent + " } .c { " + row.child + " }");
    NodeId parent = p.add(p.body, "div", {{"class", "p"}});
    NodeId first = p.add(parent, "b", {{"class", "c"}});
    NodeId second = p.add(parent, "b", {{"class", "c"}});
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, first, "display"), row.display) << row.parent << " / " << row.child;
    EXPECT_EQ(prop(t, second, "display"), row.display) << row.parent << " / " << row.child;
  }
  Page p;
  p.style(".p { display: flex } .c { display: table }");
  NodeId parent = p.add(p.body, "div", {{"class", "p"}});
  NodeId first = p.add(parent, "b", {{"class", "c"}});
  NodeId second = p.add(parent, "b", {{"class", "c"}});
  css::StyleTable t = p.run();
  EXPECT_EQ(t.at(first).props.value(css::PropertyId::kDisplay), t.at(second).props.value(css::PropertyId::kDisplay));
}

// A float's display takes its block form: inline-level displays their
// block counterparts, internal table displays block; block-level ones,
// none and unfloated elements keep theirs.
TEST(Cascade, FloatsAreBlockified) {
  const std::pair<const char*, const char*> rows[] = {
      {"float: left", "block"},
      {"float: right; display: inline-block", "block"},
      {"float: left; display: inline-table", "table"},
      {"float: left; display: inline-flex", "flex"},
      {"float: inline-start; display: inline-grid", "grid"},
      {"float: left; display: table-cell", "block"},
      {"float: left; display: list-item", "list-item"},
      {"float: left; display: none", "none"},
      {"float: none; display: inline-block", "inline-block"},
  };
  for (const auto& [declarations, display] : rows) {
    Page p;
    p.style(std::string(".c { ") + declarations + " }");
    NodeId node = p.add(p.body, "span", {{"class", "c"}});
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, node, "display"), display) << declarations;
  }
}

// The generic monospace family's default size is 13px where the others have
// 16px: sizes from keywords, em and % follow it, lengths do not.
// Elements whose styles are made from equal inputs share one made style:
// cousins under parents that differ, siblings that differ in what they
// match, in a style attribute, a presentational hint or an attribute a
// form control reads, and the children below each, all keep their own.
TEST(Cascade, SharedStylesKeepWhatEachElementDiffersIn) {
  Page p;
  std::vector<PropCase> cases;
  // Cousins: the same child under parents of other sizes, colours, scopes
  // and displays, and the same again one level further down.
  const std::pair<const char*, std::vector<const char*>> parents[] = {
      {"a", {"32px", "rgb(1, 2, 3)", "navy", "<none>", "64px"}},
      {"a big", {"40px", "rgb(1, 2, 3)", "navy", "<none>", "80px"}},
      {"a red", {"32px", "red", "navy", "<none>", "64px"}},
      {"a teal", {"32px", "rgb(1, 2, 3)", "teal", "<none>", "64px"}},
      {"a flex", {"32px", "rgb(1, 2, 3)", "navy", "block", "64px"}},
      {"a", {"32px", "rgb(1, 2, 3)", "navy", "<none>", "64px"}},
  };
  for (const auto& [classes, want] : parents) {
    NodeId parent = p.add(p.body, "div", {{"class", classes}});
    for (int copy = 0; copy < 2; ++copy) {
      NodeId child = p.add(parent, "span", {{"class", "x"}});
      NodeId grandchild = p.add(child, "b", {{"class", "x"}});
      cases.push_back({child, "font-size", want[0]});
      cases.push_back({child, "color", want[1]});
      cases.push_back({child, "border-top-color", want[2]});
      cases.push_back({child, "display", want[3]});
      cases.push_back({grandchild, "font-size", want[4]});
      cases.push_back({grandchild, "color", want[1]});
    }
  }
  // Siblings that differ in one input each, between two plain ones.
  NodeId row = p.add(p.body, "div");
  cases.push_back({p.add(row, "p"), "color", "green"});  // the first child
  cases.push_back({p.add(row, "p"), "color", "rgb(0, 0, 0)"});
  cases.push_back({p.add(row, "p", {{"style", "color: blue"}}), "color", "blue"});
  cases.push_back({p.add(row, "p", {{"align", "center"}}), "text-align", "center"});
  cases.push_back({p.add(row, "p"), "text-align", "<none>"});
  cases.push_back({p.add(row, "p", {{"class", "k"}}), "color", "#000000"});  // the row's inherited colour
  NodeId inherit_parent = p.add(row, "div", {{"class", "red"}});
  cases.push_back({p.add(inherit_parent, "p", {{"class", "k"}}), "color", "red"});
  cases.push_back({p.add(row, "p"), "color", "rgb(0, 0, 0)"});
  // A form control reads its own attributes, a cell its place in the table.
  NodeId form = p.add(p.body, "form");
  NodeId narrow = p.add(form, "input", {{"size", "2"}});
  NodeId wide = p.add(form, "input", {{"size", "30"}});
  NodeId table = p.add(p.body, "table", {{"class", "c"}});
  NodeId tr = p.add(p.add(table, "tbody"), "tr");
  cases.push_back({p.add(tr, "td"), "border-right-width", "0"});
  cases.push_back({p.add(tr, "td"), "border-right-width", "1px"});
  p.style(".a { color: rgb(1, 2, 3); --edge: navy; font-size: 16px } .big { font-size: 20px } .red { color: red }"
          ".teal { --edge: teal } .flex { display: flex } .x { font-size: 2em; border: 1px solid var(--edge) }"
          "p { color: rgb(0, 0, 0) } p:first-child { color: green } p.k { color: inherit }"
          ".c { border-collapse: collapse } td { border: 1px solid }");
  const css::StyleTable t = p.run();
  expect_props(t, cases);
  EXPECT_NE(prop(t, narrow, "width"), prop(t, wide, "width"));
}

// Twins: two elements alike in every match input but what one rule tests
// (position, siblings, children, an attribute, an ancestor's class,
// attribute or position, hover, focus). The cascade that takes matched
// rules and styles from equal elements gives every element, pseudo-elements
// included, exactly the style it gets styled on its own, and each pair of
// twins keeps the difference its rule makes.
TEST(Cascade, SharedMatchesGiveEveryElementItsOwnStyle) {
  Page p;
  struct Twins {
    const char* rule;  // written under the wrapper's class
    NodeId first = 0, second = 0;
    std::string scope;
  };
  std::vector<Twins> twins;
  // Each case: a wrapper «div.cN», its rule written under it, the twins
  // made by `make` inside it.
  auto add_case = [&](const char* rule, auto make) {
    const std::string scope = "c" + std::to_string(twins.size());
    NodeId wrapper = p.add(p.body, "div", {{"class", scope}});
    auto [a, b] = make(wrapper);
    twins.push_back({rule, a, b, scope});
  };
  auto two = [&](NodeId parent, const char* tag) {
    NodeId a = p.add(parent, tag);
    return std::pair{a, p.add(parent, tag)};
  };
  // Position among siblings.
  add_case("i:first-child", [&](NodeId w) { return two(w, "i"); });
  add_case("i:last-child", [&](NodeId w) { return two(w, "i"); });
  add_case("i:nth-child(2)", [&](NodeId w) { return two(w, "i"); });
  add_case("i:nth-of-type(2)", [&](NodeId w) {
    p.add(w, "b");
    return two(w, "i");
  });
  add_case("i:last-of-type", [&](NodeId w) { return two(w, "i"); });
  add_case("i:nth-child(2 of .k)", [&](NodeId w) {
    NodeId a = p.add(w, "i", {{"class", "k"}});
    return std::pair{a, p.add(w, "i", {{"class", "k"}})};
  });
  add_case("i:only-child", [&](NodeId w) {
    NodeId alone = p.add(p.add(w, "p"), "i");
    NodeId with_sibling = p.add(w, "p");
    p.add(with_sibling, "i");
    return std::pair{alone, p.add(with_sibling, "i")};
  });
  add_case("i:not(:first-child)", [&](NodeId w) { return two(w, "i"); });
  // Siblings.
  add_case("b + i", [&](NodeId w) {
    p.add(w, "b");
    return two(w, "i");
  });
  add_case("s ~ i", [&](NodeId w) {
    NodeId a = p.add(w, "i");
    p.add(w, "s");
    return std::pair{a, p.add(w, "i")};
  });
  add_case("input:checked + i", [&](NodeId w) {
    NodeId on = p.add(w, "p");
    p.add(on, "input", {{"type", "checkbox"}, {"checked", ""}});
    NodeId off = p.add(w, "p");
    p.add(off, "input", {{"type", "checkbox"}});
    return std::pair{p.add(on, "i"), p.add(off, "i")};
  });
  // Children.
  add_case("i:empty", [&](NodeId w) {
    auto pair = two(w, "i");
    p.text(pair.second, "x");
    return pair;
  });
  add_case("i:has(> b)", [&](NodeId w) {
    auto pair = two(w, "i");
    p.add(pair.first, "b");
    return pair;
  });
  // Attributes.
  add_case("i[data-x]", [&](NodeId w) {
    NodeId a = p.add(w, "i", {{"data-x", ""}});
    return std::pair{a, p.add(w, "i")};
  });
  add_case("i[data-x=\"1\"]", [&](NodeId w) {
    NodeId a = p.add(w, "i", {{"data-x", "1"}});
    return std::pair{a, p.add(w, "i", {{"data-x", "2"}})};
  });
  add_case("i[DATA-Z]", [&](NodeId w) {
    NodeId a = p.add(w, "i", {{"data-z", "1"}});
    return std::pair{a, p.add(w, "i")};
  });
  add_case("i[class=\"k  m\"]", [&](NodeId w) {
    NodeId a = p.add(w, "i", {{"class", "k  m"}});
    return std::pair{a, p.add(w, "i", {{"class", "k m"}})};
  });
  add_case("i:not([title])", [&](NodeId w) {
    NodeId a = p.add(w, "i");
    return std::pair{a, p.add(w, "i", {{"title", "t"}})};
  });
  add_case("a:link", [&](NodeId w) {
    NodeId a = p.add(w, "a", {{"href", "#x"}});
    return std::pair{a, p.add(w, "a")};
  });
  // Ancestors, through cousins.
  add_case(".a i", [&](NodeId w) {
    NodeId a = p.add(p.add(w, "p", {{"class", "a"}}), "i");
    return std::pair{a, p.add(p.add(w, "p", {{"class", "b"}}), "i")};
  });
  add_case(".a > p > i", [&](NodeId w) {
    NodeId a = p.add(p.add(p.add(w, "div", {{"class", "a"}}), "p"), "i");
    return std::pair{a, p.add(p.add(p.add(w, "div", {{"class", "b"}}), "p"), "i")};
  });
  add_case("[data-y] > i", [&](NodeId w) {
    NodeId a = p.add(p.add(w, "p", {{"data-y", ""}}), "i");
    return std::pair{a, p.add(p.add(w, "p"), "i")};
  });
  add_case("p:first-child > i", [&](NodeId w) {
    NodeId a = p.add(p.add(w, "p"), "i");
    return std::pair{a, p.add(p.add(w, "p"), "i")};
  });
  add_case("i:dir(rtl)", [&](NodeId w) {
    NodeId a = p.add(p.add(w, "p", {{"dir", "rtl"}}), "i");
    return std::pair{a, p.add(p.add(w, "p", {{"dir", "ltr"}}), "i")};
  });
  add_case("i:lang(fr)", [&](NodeId w) {
    NodeId a = p.add(p.add(w, "p", {{"lang", "fr"}}), "i");
    return std::pair{a, p.add(p.add(w, "p", {{"lang", "en"}}), "i")};
  });
  // Hover and focus, on the element and on an ancestor.
  NodeId hovered = 0, hovered_parent = 0, focused = 0;
  add_case("i:hover", [&](NodeId w) {
    auto pair = two(w, "i");
    hovered = pair.second;
    return pair;
  });
  add_case("p:hover i", [&](NodeId w) {
    hovered_parent = p.add(w, "p");
    NodeId a = p.add(hovered_parent, "i");
    return std::pair{a, p.add(p.add(w, "p"), "i")};
  });
  // Links in two paragraphs, the first focused, each beside a twin of
  // the within case.
  NodeId within_first = 0, within_second = 0;
  add_case("a:focus", [&](NodeId w) {
    NodeId one = p.add(w, "p"), other = p.add(w, "p");
    focused = p.add(one, "a", {{"href", "#a"}});
    NodeId a = p.add(other, "a", {{"href", "#a"}});
    within_first = p.add(one, "i");
    within_second = p.add(other, "i");
    return std::pair{focused, a};
  });
  twins.push_back({"p:focus-within > i", within_first, within_second, twins.back().scope});
  // Twins alike in every match input and matched rule, apart in what the
  // element's own steps read of the document: its presentational hints
  // (from its own attributes or its table's), a collapsed cell's place in
  // its table, the attributes a form control's fix-ups read.
  struct Apart {
    NodeId first, second;
    const char* property;
  };
  std::vector<Apart> apart;
  auto cells = [&](std::initializer_list<std::pair<std::string_view, std::string_view>> table_attributes, int rows, int columns) {
    NodeId table = p.add(p.body, "table", table_attributes);
    NodeId body = p.add(table, "tbody");
    std::vector<std::vector<NodeId>> grid;
    for (int r = 0; r < rows; ++r) {
      NodeId tr = p.add(body, "tr");
      grid.emplace_back();
      for (int c = 0; c < columns; ++c) grid.back().push_back(p.add(tr, "td"));
    }
    return grid;
  };
  auto collapsed = cells({{"class", "ct"}}, 2, 2);
  apart.push_back({collapsed[0][0], collapsed[0][1], "border-right-width"});
  apart.push_back({collapsed[0][0], collapsed[1][0], "border-bottom-width"});
  {
    // The cell above gives up its bottom to the one below, which draws the line.
    auto wide = cells({{"class", "ct"}}, 2, 1);
    p.doc.set_attribute(wide[0][0], "class", "w");
    apart.push_back({wide[1][0], cells({{"class", "ct"}}, 2, 1)[1][0], "border-top-width"});
  }
  apart.push_back({cells({{"cellpadding", "3"}}, 1, 1)[0][0], cells({{"cellpadding", "7"}}, 1, 1)[0][0], "padding-top"});
  apart.push_back({cells({{"border", "1"}}, 1, 1)[0][0], cells({}, 1, 1)[0][0], "border-top-style"});
  {
    NodeId table = p.add(p.body, "table");
    NodeId body = p.add(table, "tbody");
    NodeId top = p.add(body, "tr", {{"valign", "top"}});
    NodeId bottom = p.add(body, "tr", {{"valign", "bottom"}});
    apart.push_back({p.add(top, "td"), p.add(bottom, "td"), "vertical-align"});
    NodeId tr = p.add(body, "tr");
    apart.push_back({p.add(tr, "td", {{"width", "10"}}), p.add(tr, "td", {{"width", "20"}}), "width"});
  }
  NodeId controls = p.add(p.body, "form");
  apart.push_back({p.add(controls, "input", {{"size", "2"}}), p.add(controls, "input", {{"size", "30"}}), "width"});
  apart.push_back({p.add(controls, "input", {{"class", "bb"}, {"size", "4"}}), p.add(controls, "input", {{"class", "bb"}, {"size", "9"}}),
                   "width"});
  apart.push_back({p.add(controls, "textarea", {{"cols", "10"}}), p.add(controls, "textarea", {{"cols", "40"}}), "width"});
  apart.push_back({p.add(controls, "textarea", {{"rows", "2"}}), p.add(controls, "textarea", {{"rows", "9"}}), "height"});
  apart.push_back({p.add(controls, "textarea", {{"class", "big"}, {"cols", "10"}}),
                   p.add(controls, "textarea", {{"class", "big"}, {"cols", "30"}}), "width"});
  NodeId figures = p.add(p.body, "div");
  apart.push_back({p.add(figures, "img", {{"width", "10"}}), p.add(figures, "img", {{"width", "20"}}), "width"});
  apart.push_back({p.add(figures, "p", {{"align", "center"}}), p.add(figures, "p", {{"align", "right"}}), "text-align"});
  apart.push_back({p.add(figures, "div", {{"bgcolor", "red"}}), p.add(figures, "div", {{"bgcolor", "blue"}}), "background-color"});
  std::string sheet;
  for (const Twins& t : twins) {
    sheet += "." + t.scope + " " + t.rule + " { color: green; --mark: on }\n";
    sheet += "." + t.scope + " " + t.rule + "::before { content: 'x' }\n";
  }
  sheet += "i { color: gray } i::after { content: var(--mark, 'off') }";
  sheet += ".ct { border-collapse: collapse } .ct td { border: 1px solid } .ct td.w { border-bottom-width: 3px }";
  sheet += ".bb { box-sizing: border-box; padding: 0 5px; font-size: 20px } .big { font-size: 24px }";
  p.style(sheet);
  ASSERT_TRUE(p.doc.focus(focused));
  const std::vector<NodeId> hovers = {hovered, hovered_parent};
  css::set_hovered_nodes(hovers);
  auto styles = [&](bool sharing) {
    css::set_style_sharing(sharing);
    css::StyleTable t = p.run();
    css::set_style_sharing(true);
    return t;
  };
  const css::StyleTable own = styles(false);
  const css::StyleTable shared = styles(true);
  css::set_hovered_nodes({});
  ASSERT_EQ(shared.size(), own.size());
  for (const auto& [key, style] : own) {
    auto it = shared.find(key);
    ASSERT_NE(it, shared.end()) << key;
    EXPECT_EQ(it->second.iter(), style.iter()) << "node " << key;
  }
  // One twin of each pair matches its rule, the other does not.
  for (const Twins& t : twins)
    EXPECT_NE(prop(shared, t.first, "color") == "green", prop(shared, t.second, "color") == "green") << t.rule;
  for (const Apart& a : apart)
    EXPECT_NE(prop(shared, a.first, a.property), prop(shared, a.second, a.property)) << a.first << " " << a.property;
}

// Rules whose selector ends in "+" or "~" are pre-tested against the keys of
// the element's earlier siblings, gathered as the walk goes: each must still
// match exactly the elements the full match gives, text and comments between
// siblings, first children, nested lists and shadow trees included, with
// styles shared and not.
TEST(Cascade, SiblingRulesMatchWhereTheFullMatchDoes) {
  const char* selectors[] = {"legend + *", "LEGEND + i",    ".k + i",          "b.k + i",        "#n + i",
                             "s ~ i",      ".k ~ *",        "b ~ .k",          ":not(.k) + i",   "* + i",
                             "i + i",      "div > b + i",   ".w i + i",        "legend + * + i", "b ~ i:last-child",
                             "legend ~ s", "#n ~ span",     ".w > legend + div i"};
  for (const char* selector : selectors) {
    for (bool sharing : {true, false}) {
      Page p;
      std::vector<NodeId> elements;
      auto add = [&](NodeId parent, const char* tag, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs = {}) {
        elements.push_back(p.add(parent, tag, attrs));
        return elements.back();
      };
      NodeId w = add(p.body, "div", {{"class", "w"}});
      p.text(w, " ");
      add(w, "legend");
      p.text(w, "x");
      add(w, "i");
      p.comment(w, "c");
      add(w, "i");
      add(w, "b", {{"class", "k"}});
      add(w, "i");
      add(w, "s");
      p.text(w, " ");
      add(w, "i", {{"class", "k"}});
      add(w, "b", {{"id", "n"}});
      add(w, "i");
      add(w, "span");
      NodeId inner = add(w, "div");
      add(inner, "i");
      add(inner, "b");
      add(inner, "i");
      NodeId second = add(p.body, "div", {{"class", "w"}});
      add(second, "i");
      add(second, "i");
      NodeId host = add(p.body, "div");
      NodeId root = p.doc.attach_shadow(host);
      NodeId shadow_style = p.doc.create_element("style");
      (void)p.doc.append_child(root, shadow_style);
      p.text(shadow_style, std::string(selector) + " { outline-style: dotted }");
      add(host, "legend");
      for (const char* tag : {"i", "legend", "i"}) {
        NodeId e = p.doc.create_element(tag);
        (void)p.doc.append_child(root, e);
        elements.push_back(e);
      }
      p.style(std::string(selector) + " { outline-style: dotted }");
      css::set_style_sharing(sharing);
      const css::StyleTable t = p.run();
      css::set_style_sharing(true);
      const auto compiled = css::compile_selector(selector);
      for (NodeId e : elements)
        EXPECT_EQ(prop(t, e, "outline-style") == "dotted", css::match_compiled(p.doc, e, *compiled))
            << selector << " on node " << e << (sharing ? " shared" : "");
    }
  }
}

TEST(Cascade, MonospaceDefaultSize) {
  Page p;
  NodeId code = p.add(p.body, "code");
  NodeId mono_p = p.add(p.body, "p", {{"class", "m"}});
  NodeId back = p.add(mono_p, "span", {{"class", "s"}});
  NodeId big = p.add(p.body, "code", {{"class", "big"}});
  NodeId px = p.add(p.body, "code", {{"class", "px"}});
  NodeId named = p.add(p.body, "p", {{"class", "named"}});
  NodeId h2 = p.add(p.body, "h2");
  NodeId h2_code = p.add(h2, "code");
  NodeId fixed = p.add(p.body, "div", {{"class", "fixed"}});
  NodeId fixed_code = p.add(fixed, "code");
  p.style(".m { font-family: monospace } .s { font-family: serif } .big { font-size: 2em } .px { font-size: 16px }"
          ".named { font-family: 'DejaVu Sans Mono', monospace } .fixed { font-size: 20px }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, p.body, "font-size"), "16px");
  EXPECT_EQ(prop(t, code, "font-size"), "13px");
  EXPECT_EQ(prop(t, mono_p, "font-size"), "13px");
  EXPECT_EQ(prop(t, back, "font-size"), "16px");
  EXPECT_EQ(prop(t, big, "font-size"), "26px");
  EXPECT_EQ(prop(t, px, "font-size"), "16px");
  EXPECT_EQ(prop(t, named, "font-size"), "16px");
  EXPECT_EQ(prop(t, h2_code, "font-size"), "19.5px");
  EXPECT_EQ(prop(t, fixed_code, "font-size"), "20px");
}

// An absolute-size keyword, also one a font element's size stands for, is
// looked up again in the 13px table when the element turns monospace, and in
// the 16px table when it turns back; quirks mode has its own small sizes.
// Relative sizes scale by 13/16, lengths anywhere in the chain not at all.
TEST(Cascade, MonospaceKeywordSizes) {
  struct Step {
    const char* tag;
    const char* attribute;
    const char* value;
  };
  struct Case {
    bool quirks;
    std::vector<Step> chain;  // from the body down; the last one is read
    const char* size;
  };
  const Case cases[] = {
      {false, {{"span", "style", "font-size: large"}, {"tt", "", ""}}, "16px"},
      {false, {{"tt", "", ""}, {"span", "style", "font-size: large"}}, "16px"},
      {false, {{"tt", "style", "font-size: large"}, {"span", "style", "font-family: serif"}}, "18px"},
      {false, {{"span", "style", "font-size: large"}, {"tt", "style", "font-size: inherit"}}, "16px"},
      {false, {{"span", "style", "font-size: large"}, {"span", "style", "font-size: unset"}, {"tt", "", ""}}, "16px"},
      {false, {{"span", "style", "font-size: xx-small"}, {"tt", "", ""}}, "9px"},
      {false, {{"span", "style", "font-size: small"}, {"tt", "", ""}}, "12px"},
      {true, {{"span", "style", "font-size: small"}, {"tt", "", ""}}, "10px"},
      {false, {{"tt", "style", "font-size: initial"}}, "13px"},
      {false, {{"span", "style", "font-size: large"}, {"span", "style", "font-size: 150%"}, {"tt", "", ""}}, "21.9375px"},
      {false, {{"span", "style", "font-size: 20px"}, {"span", "style", "font-size: large"}, {"tt", "", ""}}, "16px"},
      {false, {{"span", "style", "font-size: large"}, {"span", "style", "font-size: 1rem"}, {"tt", "", ""}}, "16px"},
      {false, {{"font", "size", "7"}, {"tt", "", ""}}, "39px"},
      {true, {{"font", "size", "+4"}, {"tt", "", ""}}, "40px"},
      {true, {{"font", "size", "7"}, {"tt", "", ""}, {"span", "style", "font-family: serif"}}, "48px"},
      {false, {{"font", "size", "1"}, {"tt", "", ""}}, "10px"},
      {true, {{"font", "size", "1"}, {"tt", "", ""}}, "9px"},
      {false, {{"font", "size", "5"}, {"tt", "", ""}, {"span", "style", "font-size: 1em"}}, "20px"},
      {false, {{"font", "face", "monospace"}, {"font", "size", "7"}}, "39px"},
      {false, {{"font", "size", "7"}, {"span", "style", "font-family: Courier, monospace"}}, "48px"},
      {false, {{"font", "size", "7"}, {"span", "style", "font-size: 48px"}, {"tt", "", ""}}, "48px"},
  };
  for (const Case& c : cases) {
    Page p;
    p.doc.set_quirks_mode(c.quirks);
    NodeId at = p.body;
    std::string path;
    for (const Step& step : c.chain) {
      at = *step.attribute ? p.add(at, step.tag, {{step.attribute, step.value}}) : p.add(at, step.tag);
      path += std::string(" > ") + step.tag + " " + step.attribute + "=" + step.value;
    }
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, at, "font-size"), c.size) << (c.quirks ? "quirks" : "standards") << path;
  }
}

// Quirks Mode §3.9: in a quirks-mode document the bare numbers of an
// author's old lengths are pixels, in sheets and style attributes alike;
// elsewhere they are no length, and the declaration is dropped.
TEST(Cascade, QuirksModeReadsAuthorsBareNumbersAsPixels) {
  struct Case {
    bool quirks;
    const char* sheet;
    const char* style;
    const char* property;
    const char* value;
  };
  const Case cases[] = {
      {true, "div { width: 100 }", "", "width", "100px"},
      {false, "div { width: 100 }", "", "width", "<none>"},
      {true, "", "width: 77; height: 11", "width", "77px"},
      {true, "", "width: 77; height: 11", "height", "11px"},
      {false, "", "width: 77", "width", "<none>"},
      {true, "div { margin: 5 6 }", "", "margin-left", "6px"},
      {true, "div { line-height: 20 }", "", "line-height", "20"},
      {true, "div { height: calc(20) }", "", "height", "<none>"},
  };
  for (const Case& c : cases) {
    Page p;
    p.doc.set_quirks_mode(c.quirks);
    NodeId div = *c.style ? p.add(p.body, "div", {{"style", c.style}}) : p.add(p.body, "div");
    if (*c.sheet) p.style(c.sheet);
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, div, c.property), c.value) << (c.quirks ? "quirks " : "standards ") << c.sheet << c.style;
  }
}

// A value outside its property's grammar drops the whole declaration (CSS
// 2.2 §4.2), so the earlier one applies: written before it in the same rule,
// in a rule of lower priority, or in a sheet under a style attribute. A bare
// number is no length and a calc() that comes out a number is none either
// (CSS Values 4 §6, §10.9); the unitless length quirk covers only its own
// properties, not the border or font shorthands.
TEST(Cascade, ValuesOutsideTheGrammarLeaveTheEarlierDeclaration) {
  enum Mode { kBoth, kStandards, kQuirks };
  struct Case {
    Mode mode;
    const char* property;
    const char* earlier;
    const char* later;
    const char* read;    // the longhand looked at
    const char* expect;  // its value when both are applied
  };
  const Case cases[] = {
      {kBoth, "border", "2px solid blue", "10 solid red", "border-top-width", "2px"},
      {kBoth, "border", "2px solid blue", "10 solid red", "border-top-color", "blue"},
      {kBoth, "border-top", "2px solid blue", "1.5 solid", "border-top-width", "2px"},
      {kBoth, "outline", "2px solid blue", "10 solid red", "outline", "2px solid blue"},
      {kBoth, "border", "2px solid blue", "0 solid red", "border-top-color", "red"},
      {kBoth, "border", "2px solid blue", "thin dashed", "border-top-width", "1px"},
      {kBoth, "height", "5px", "calc(20)", "height", "5px"},
      {kBoth, "height", "5px", "calc(2 * 10px)", "height", "calc(2 * 10px)"},
      {kBoth, "margin-left", "5px", "calc((1 + 2) * 3)", "margin-left", "5px"},
      {kBoth, "font-size", "11px", "max(14, 2)", "font-size", "11px"},
      {kBoth, "width", "50px", "calc(10px / 0)", "width", "calc(10px / 0)"},
      {kBoth, "width", "50px", "calc(100 - 20px)", "width", "50px"},
      {kBoth, "width", "50px", "min(100, 30px)", "width", "50px"},
      {kBoth, "width", "50px", "calc(2px * 3px)", "width", "50px"},
      {kBoth, "width", "50px", "clamp(10px, 5vw, 30%)", "width", "clamp(10px, 5vw, 30%)"},
      {kBoth, "line-height", "15px", "calc(2)", "line-height", "calc(2)"},
      {kBoth, "line-height", "15px", "2", "line-height", "2"},
      {kBoth, "flex-basis", "7px", "30", "flex-basis", "7px"},
      {kBoth, "column-gap", "5px", "30", "column-gap", "5px"},
      {kBoth, "margin-inline-start", "5px", "8", "margin-left", "5px"},
      {kBoth, "font", "12px/15px serif", "10/20 serif", "line-height", "15px"},
      {kBoth, "font", "12px/15px serif", "10/20 serif", "font-size", "12px"},
      {kBoth, "font", "12px/15px serif", "10 serif", "font-size", "12px"},
      {kBoth, "font", "14px/15px serif", "12px", "font-size", "14px"},
      {kBoth, "font", "12px/15px serif", "0/0 a", "font-family", "a"},
      {kBoth, "font", "12px serif", "bold 700 1.2em/1.5 'Open Sans', sans-serif", "font-family",
       "'Open Sans', sans-serif"},
      {kBoth, "font", "12px serif", "italic 80%/normal x", "font-size", "12.8px"},
      {kStandards, "width", "50px", "100", "width", "50px"},
      {kStandards, "padding", "1px", "3 4px", "padding-top", "1px"},
      {kStandards, "border-width", "2px", "4", "border-top-width", "2px"},
      {kQuirks, "width", "50px", "100", "width", "100px"},
      {kQuirks, "padding", "1px", "3 4px", "padding-top", "3px"},
      {kQuirks, "border-width", "2px", "4", "border-top-width", "4px"},
  };
  for (const Case& c : cases) {
    for (bool quirks : {false, true}) {
      if ((c.mode == kStandards && quirks) || (c.mode == kQuirks && !quirks)) continue;
      const std::string earlier = std::string(c.property) + ": " + c.earlier;
      const std::string later = std::string(c.property) + ": " + c.later;
      Page p;
      p.doc.set_quirks_mode(quirks);
      NodeId same_rule = p.add(p.body, "div", {{"class", "same"}});
      NodeId lower_rule = p.add(p.body, "div", {{"class", "lower"}});
      NodeId attribute = p.add(p.body, "div", {{"class", "attr"}, {"style", later}});
      p.style(".same { " + earlier + "; " + later + " } .lower { " + earlier + " } div.lower { " + later +
              " } .attr { " + earlier + " }");
      css::StyleTable t = p.run();
      const std::string where = std::string(quirks ? "quirks " : "standards ") + later + " after " + earlier;
      EXPECT_EQ(prop(t, same_rule, c.read), c.expect) << where << " (same rule)";
      EXPECT_EQ(prop(t, lower_rule, c.read), c.expect) << where << " (lower-priority rule)";
      EXPECT_EQ(prop(t, attribute, c.read), c.expect) << where << " (style attribute)";
    }
  }
}

TEST(Cascade, ElementHidingWinsOverThePage) {
  Page p;
  NodeId ad = p.add(p.body, "div", {{"class", "ad"}});
  p.style(".ad { display: block !important }");
  css::set_element_hiding_sheet(".ad { display: none }");
  css::StyleTable t = p.run();
  css::set_element_hiding_sheet("");
  EXPECT_EQ(prop(t, ad, "display"), "none");
}

TEST(Cascade, DeepDocumentDoesNotExhaustTheStack) {
  Page p;
  NodeId at = p.body;
  for (int i = 0; i < 100000; ++i) at = p.add(at, "div");
  p.style("div { color: red }");
  css::StyleTable t = p.run();
  EXPECT_EQ(prop(t, at, "color"), "red");
}

TEST(CounterStyles, ScanAndRender) {
  css::scan_registries(
      "@counter-style c { system: cyclic; symbols: a b c } @counter-style n { system: numeric; symbols: 0 1 2 3 4 5 6 7 8 9; suffix: '' }"
      "@counter-style al { system: alphabetic; symbols: a b c d e f g h i j k l m n o p q r s t u v w x y z; suffix: '' }"
      "@counter-style s { system: symbolic; symbols: x y; suffix: '' } @counter-style ad { system: additive; additive-symbols: 10 X, 5 V, 1 I; suffix: '' }"
      "@counter-style f { system: fixed 3; symbols: '*' \"x y\" z; suffix: ' '; prefix: '\\41 B' }"
      "@counter-style ad2 { system: additive; additive-symbols: 5 V, 2 I, X; suffix: '' }"
      "@PROPERTY --X { INITIAL-VALUE: 3px }");
  EXPECT_EQ(css::counter_style_marker("c", 1), "a.");
  EXPECT_EQ(css::counter_style_marker("c", 0), "c.");
  EXPECT_EQ(css::counter_style_marker("c", -1), "b.");
  EXPECT_EQ(css::counter_style_marker("n", -42), "42");
  EXPECT_EQ(css::counter_style_marker("al", 27), "aa");
  EXPECT_EQ(css::counter_style_marker("al", 0), "0");
  EXPECT_EQ(css::counter_style_marker("s", 4), "yy");
  EXPECT_EQ(css::counter_style_marker("s", 1000), "1000");  // longer than the cap: decimal
  EXPECT_EQ(css::counter_style_marker("ad", 17), "XVII");
  EXPECT_EQ(css::counter_style_marker("ad2", 1), "1");
  EXPECT_EQ(css::counter_style_marker("f", 4), "ABx y ");
  EXPECT_EQ(css::counter_style_marker("f", 6), "AB6 ");
  EXPECT_EQ(css::counter_style_marker("C", 1), std::nullopt);
  EXPECT_EQ(css::unquote_css_string("'\\41 B'"), "AB");
  EXPECT_EQ(css::unquote_css_string("\"a'"), "\"a'");
}

}  // namespace

namespace {

TEST(StyleDocument, WidthDarkSchemeAndShadowSheets) {
  Page p;
  NodeId el = p.add(p.body, "div", {{"class", "w"}});
  p.style("@media (max-width: 600px) { .w { color: red } }");
  EXPECT_EQ(prop(p.run(1000), el, "color"), "#000000");
  EXPECT_EQ(prop(p.run(500), el, "color"), "red");  // a new width recompiles the sheets
  EXPECT_EQ(prop(p.run(1000), el, "color"), "#000000");

  Page dark;
  NodeId a = dark.add(dark.body, "a", {{"href", "/"}});
  dark.style(":root { COLOR-SCHEME: DARK }");
  EXPECT_EQ(prop(dark.run(), a, "color"), "#0000EE");  // the light scheme never applies dark colours
  css::set_preferred_color_scheme(true);
  css::StyleTable t = dark.run();
  css::set_preferred_color_scheme(false);
  EXPECT_EQ(prop(t, a, "color"), "#0000EE");  // "color-scheme" is case-sensitive: no dark colours
  Page meta;
  meta.add(meta.head, "meta", {{"name", "color-scheme"}, {"content", "light dark"}});
  NodeId link = meta.add(meta.body, "a", {{"href", "/"}});
  css::set_preferred_color_scheme(true);
  t = meta.run();
  css::set_preferred_color_scheme(false);
  EXPECT_EQ(prop(t, link, "color"), "#0000EE");  // a:any-link is more specific than the dark "a" rule
  EXPECT_EQ(prop(t, meta.body, "color"), "#e0e0e0");
  EXPECT_EQ(prop(t, meta.body, "background-color"), "#121212");

  Page blank;
  NodeId host = blank.add(blank.body, "div");
  NodeId root = blank.doc.attach_shadow(host);
  NodeId s = blank.doc.create_element("style");
  (void)blank.doc.append_child(root, s);
  blank.text(s, "  \n ");
  std::vector<std::pair<NodeId, NodeId>> roots = blank.doc.shadow_roots();
  EXPECT_TRUE(css::collect_shadow_sheets(blank.doc, roots).empty());
}

}  // namespace

namespace {

// An invalid declaration is dropped, so the one before it still applies
// (CSS Syntax 3 §5.4.6): from a style sheet and from a style attribute alike.
TEST(Cascade, InvalidDeclarationsLeaveTheEarlierOneInPlace) {
  struct Case {
    const char* property;
    const char* valid;
    const char* invalid;
  };
  const Case cases[] = {
      {"color", "green", "#00000"},
      {"color", "green", "#fg0000"},
      {"color", "green", "#1000000"},
      {"background-color", "green", "#g00"},
      {"border-top-color", "green", "#ggg"},
      {"border", "1px solid green", "2px solid #00000"},
      {"outline-width", "1em", "-1px"},
      {"padding-left", "5px", "-5px"},
      {"border-left-width", "3px", "-.5em"},
      {"width", "10px", "-10px"},
      {"line-height", "2", "-1"},
      {"flex-grow", "1", "-1"},
  };
  for (const Case& c : cases) {
    Page p;
    NodeId sheet = p.add(p.body, "div", {{"class", "s"}});
    const std::string inline_style = std::string(c.property) + ": " + c.valid + "; " + c.property + ": " + c.invalid;
    NodeId attr = p.add(p.body, "div", {{"style", inline_style}});
    p.style(std::string(".s { ") + inline_style + " }");
    css::StyleTable t = p.run();
    EXPECT_EQ(prop(t, sheet, c.property), c.valid) << c.property << ": " << c.invalid;
    EXPECT_EQ(prop(t, attr, c.property), c.valid) << c.property << ": " << c.invalid << " (style attribute)";
  }
  // Valid values of the same forms stay: negative margins and offsets, hex
  // colours of four and eight digits, hex inside url(), negatives in calc().
  for (const char* decl : {"margin-left: -5px", "left: -1em", "color: #0f08", "color: #00ff0080",
                           "background: url(#x) green", "width: calc(100% - -5px)", "text-indent: -2em",
                           "width: -0pc", "border-top-width: -0.0px", "padding: 0 -0", "color: #ABCDEF",
                           "width: -1px VAR(--a)", "padding: Env(x) -2px", "zoom-ish: -1px", "--w: -1px #12"}) {
    EXPECT_TRUE(css::declaration_value_valid(std::string_view(decl).substr(0, std::string_view(decl).find(':')),
                                             std::string_view(decl).substr(std::string_view(decl).find(':') + 2)))
        << decl;
  }
  // Upper-case hex digits are read like lower-case ones, and the checks hold
  // for names the property table may not know (read by name) as for those
  // it knows (read by number).
  for (const char* decl : {"color: #ABCDEG", "border-color: #AB", "grid-gap: -1px", "column-rule-width: -1px",
                           "padding: 1px -2PX", "max-height: -1E3px"}) {
    EXPECT_FALSE(css::declaration_value_valid(std::string_view(decl).substr(0, std::string_view(decl).find(':')),
                                              std::string_view(decl).substr(std::string_view(decl).find(':') + 2)))
        << decl;
  }
}

}  // namespace
