/*
 * Checks how custom properties and var() references are resolved, from substitution in a single
 * text up to the cascade over a small page. Most tests build elements under a body, style the
 * document with one sheet and read the computed values back as text. They cover cycles, long and
 * exponential chains, shorthands that can be split only after substitution, scopes shared between
 * elements, and what a failed reference leaves behind.
 */
#include <gtest/gtest.h>

#include "css/cascade_stores.h"
#include "css/counter_styles.h"
#include "css/custom_properties.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "tree_builder.h"

namespace {

using dom::NodeId;

struct VarPage : css_test::TreeBuilder {
  NodeId html = add(0, "html");
  NodeId body = add(html, "body");
  css::StyleTable table;
  void run(std::string_view sheet) { table = css::style_document(doc, sheet, 1000); }
  std::string get(NodeId n, std::string_view name) {
    auto v = table.at(n).get(name);
    return v ? std::string(*v) : "<none>";
  }
};

css::CustomPropertyScope scope_of(std::initializer_list<std::pair<const char*, std::string>> vars) {
  css::CustomPropertyScope s;
  for (auto& [k, v] : vars) s.vars.emplace(k, v);
  return s;
}

// The bool tells whether the text is usable, which an empty string alone cannot: "var(--y,)" has
// an empty fallback and succeeds, while "var(--y)" has none and fails. Only one level is replaced,
// so a fallback that is itself a var() comes back as text for a later pass. An unclosed var( and
// an upper-case VAR are left as they stand and count as success.
TEST(SubstituteVars, ReferencesFallbacksAndMarkers) {
  css::CustomPropertyScope s = scope_of({{"--x", "1px"}, {"--bad", std::string(css::kGuaranteedInvalid)}});
  using R = std::pair<std::string, bool>;
  EXPECT_EQ(css::substitute_vars("a var( --x ) b", s), (R{"a 1px b", true}));
  EXPECT_EQ(css::substitute_vars("var(--y, 1px, 2px)", s), (R{"1px, 2px", true}));
  EXPECT_EQ(css::substitute_vars("var(--y,)", s), (R{"", true}));
  EXPECT_EQ(css::substitute_vars("var(--y)", s), (R{"", false}));
  // A property that holds the invalid marker is treated as missing, so the fallback is taken.
  EXPECT_EQ(css::substitute_vars("var(--bad, red)", s), (R{"red", true}));
  EXPECT_EQ(css::substitute_vars("var(--x", s), (R{"var(--x", true}));
  EXPECT_EQ(css::substitute_vars("VAR(--x)", s), (R{"VAR(--x)", true}));
  EXPECT_EQ(css::substitute_vars("var(--y, var(--x))", s), (R{"var(--x)", true}));
  // A registered initial value answers for a property the scope lacks, even without a fallback.
  css::set_registered_initial_values({{"--y", "3px"}});
  EXPECT_EQ(css::substitute_vars("var(--y)", s), (R{"3px", true}));
  // The registered values persist between calls; left in place they would change the results of
  // later tests.
  css::set_registered_initial_values({});
}

TEST(CustomProperties, CyclesChainsAndScopes) {
  VarPage p;
  NodeId self = p.add(p.body, "div", {{"class", "self"}});
  NodeId two = p.add(p.body, "div", {{"class", "two"}});
  NodeId three = p.add(p.body, "div", {{"class", "three"}});
  NodeId s1 = p.add(p.body, "p", {{"class", "same"}});
  NodeId s2 = p.add(p.body, "p", {{"class", "same"}});
  NodeId inl = p.add(p.body, "p", {{"class", "same"}, {"style", "--v: inline"}});
  p.run(".self { --a: var(--a); width: var(--a, 5px); color: var(--a) }"
        ".two { --a: var(--b); --b: var(--a) } .three { --a: var(--b); --b: var(--c); --c: var(--a) }"
        ".same { --v: sheet !important; --w: 1 }");
  EXPECT_EQ(p.get(self, "--a"), std::string(css::kGuaranteedInvalid));
  // The cycle makes --a invalid, yet a reference to it can still use its own fallback.
  EXPECT_EQ(p.get(self, "width"), "5px");
  EXPECT_EQ(p.get(self, "color"), "#000000");  // invalid: inherited from the body
  EXPECT_EQ(p.get(two, "--a"), std::string(css::kGuaranteedInvalid));
  EXPECT_EQ(p.get(two, "--b"), std::string(css::kGuaranteedInvalid));
  // For a cycle of three only this much is pinned: some var( text is left in the value.
  EXPECT_NE(p.get(three, "--a").find("var("), std::string::npos);
  // Two elements matched by the same rules share one scope and its id; the inline declaration
  // gives the third a scope of its own.
  EXPECT_EQ(p.table.at(s1).scope, p.table.at(s2).scope);
  EXPECT_EQ(p.table.at(s1).scope_id, p.table.at(s2).scope_id);
  EXPECT_NE(p.table.at(inl).scope_id, p.table.at(s1).scope_id);
  EXPECT_EQ(p.get(inl, "--v"), "inline");
}

// Builds a chain in which --v0 refers to --v1 and so on to the last property, which holds "done";
// chain(2) is var(--v1), var(--v2), done. If every pass replaces a reference by the text it names,
// --v0 points at --v2 after one pass, --v4 after two and --v64 after six. That fits the limit
// tested here: 63 references run off the end and resolve, while 64 leave one reference over.
TEST(CustomProperties, ChainReachDoublesPerPass) {
  auto chain = [](int references) {
    std::string sheet = ".c { --v0: var(--v1)";
    for (int i = 1; i < references; ++i) sheet += "; --v" + std::to_string(i) + ": var(--v" + std::to_string(i + 1) + ")";
    sheet += "; --v" + std::to_string(references) + ": done }";
    VarPage p;
    NodeId c = p.add(p.body, "div", {{"class", "c"}});
    p.run(sheet);
    return p.get(c, "--v0");
  };
  EXPECT_EQ(chain(63), "done");
  EXPECT_NE(chain(64).find("var("), std::string::npos);
}

// A shorthand holding var() cannot be split until the text is known, so its longhands come from
// the substituted value: "1px 2px" gives padding-top 1px and 2px for right and left. The reference
// may also be just one part, as in "1px solid var(--c)".
TEST(CustomProperties, OrdinaryPropertiesAndShorthands) {
  VarPage p;
  NodeId a = p.add(p.body, "div", {{"class", "a"}});
  NodeId b = p.add(p.body, "div", {{"class", "b"}});
  NodeId c = p.add(p.body, "div", {{"class", "c"}});
  NodeId d = p.add(p.body, "div", {{"class", "d"}});
  p.run(":root { --p: 1px 2px; --b: 2px solid red; --t: thin solid; --e: 2em solid; --bg: url(x.png) #fff; --c: red }"
        ".a { padding: var(--p); border: var(--b); background: var(--bg) } .b { border: var(--t); margin: var(--gone) }"
        ".c { border: var(--e) } .d { border: 1px solid var(--c); width: var(--nope) }");
  EXPECT_EQ(p.get(a, "padding-top"), "1px");
  EXPECT_EQ(p.get(a, "padding-right"), "2px");
  EXPECT_EQ(p.get(a, "padding-left"), "2px");
  EXPECT_EQ(p.get(a, "border-top-width"), "2px");
  EXPECT_EQ(p.get(a, "border-left-style"), "solid");
  EXPECT_EQ(p.get(a, "background-color"), "#fff");
  // The keyword "thin" is stored as its pixel width.
  EXPECT_EQ(p.get(b, "border-top-width"), "1px");
  // With no value and no fallback the declaration drops out: neither the longhand nor the
  // shorthand is left in the table.
  EXPECT_EQ(p.get(b, "margin-top"), "<none>");
  EXPECT_EQ(p.get(b, "margin"), "<none>");
  EXPECT_EQ(p.get(c, "border-top-width"), "<none>");
  EXPECT_EQ(p.get(d, "border-right-color"), "red");
  EXPECT_EQ(p.get(d, "width"), "<none>");
}

// A side's shorthand through var() after "border: none" in the same rule
// takes every part from the substituted text, and a part the text lacks its
// initial value (a rule drawn as "border: none; border-bottom: var(--b)").
TEST(CustomProperties, BorderSideThroughVarAfterBorderNone) {
  VarPage p;
  NodeId full = p.add(p.body, "hr", {{"class", "full"}});
  NodeId bare = p.add(p.body, "hr", {{"class", "bare"}});
  NodeId zero = p.add(p.body, "hr", {{"class", "zero"}});
  // The class rules are more specific than the hr rule, so they apply over "border: none". In
  // .bare the text "2px" names only a width, so the style goes back to none and the colour to
  // currentcolor.
  p.run(":root { --b: 1px solid #747474; --w: 2px } hr { border: none } .full { border-bottom: var(--b) }"
        ".bare { border-bottom: var(--w) } .zero { border: 0 }");
  const struct {
    NodeId node;
    const char *name, *value;
  } want[] = {{full, "border-bottom-style", "solid"},  {full, "border-bottom-width", "1px"},
              {full, "border-bottom-color", "#747474"}, {full, "border-top-style", "none"},
              {bare, "border-bottom-width", "2px"},     {bare, "border-bottom-style", "none"},
              {bare, "border-bottom-color", "currentcolor"}, {zero, "border-left-width", "0"}};
  for (const auto& w : want) EXPECT_EQ(p.get(w.node, w.name), w.value) << w.name;
}

// One declaration's var() text is substituted per scope: elements under the
// same scope share the one result text, other scopes get their own, and a
// text that refers again after substitution is substituted again.
TEST(CustomProperties, SharedValuesSubstitutePerScope) {
  VarPage p;
  NodeId a = p.add(p.body, "div", {{"class", "a"}});
  NodeId b = p.add(p.body, "div", {{"class", "b"}});
  NodeId a1 = p.add(a, "p", {{"class", "t"}});
  NodeId a2 = p.add(a, "p", {{"class", "t"}});
  NodeId b1 = p.add(b, "p", {{"class", "t"}});
  // The inline --w gives b2 a scope that differs from b1's, though both match the same rules; a
  // result cached by declaration alone would give it 2px.
  NodeId b2 = p.add(b, "p", {{"class", "t"}, {"style", "--w: 7px"}});
  // Outside .a and .b there is no --w, so width fails while max-width takes its fallback.
  NodeId bad = p.add(p.body, "p", {{"class", "t"}});
  p.run(".a { --w: 1px; --h: var(--w) } .b { --w: 2px; --h: 3px }"
        ".t { width: var(--w); height: var(--h); max-width: var(--w, 9px) }");
  EXPECT_EQ(p.get(a1, "width"), "1px");
  EXPECT_EQ(p.get(a1, "height"), "1px");
  EXPECT_EQ(p.get(b1, "width"), "2px");
  EXPECT_EQ(p.get(b1, "height"), "3px");
  EXPECT_EQ(p.get(b2, "width"), "7px");
  EXPECT_EQ(p.get(bad, "width"), "<none>");
  EXPECT_EQ(p.get(bad, "max-width"), "9px");
  // Reads the stored value directly, not through the string copy that get() makes.
  const auto text = [&](NodeId n) { return p.table.at(n).props.value(css::PropertyId::kWidth); };
  EXPECT_EQ(text(a1), text(a2));
  EXPECT_NE(text(a1), text(b1));
  // Once more over the same table of results: the same values.
  p.run(".a { --w: 4px } .t { width: var(--w) }");
  EXPECT_EQ(p.get(a1, "width"), "4px");
  // The second sheet no longer sets --w on .b; a result kept from the first run would show 2px
  // here.
  EXPECT_EQ(p.get(b1, "width"), "<none>");
}

// A failed var() leaves each property its inherited or initial value: the
// font shorthand and font-size failing together give the parent's size and
// family whichever is met first, and a shorthand's inherited longhands keep
// the parent's values.
TEST(CustomProperties, FailedFontAndFontSizeTakeTheInheritedValues) {
  VarPage p;
  // The parent's values differ from the defaults, so an inherited value can be told from an
  // initial one.
  NodeId outer = p.add(p.body, "div", {{"class", "outer"}});
  NodeId both = p.add(outer, "div", {{"class", "both"}});
  NodeId reversed = p.add(outer, "div", {{"class", "reversed"}});
  NodeId list = p.add(outer, "ul", {{"class", "list"}});
  p.run(".outer { font: italic 20px serif; list-style-type: square }"
        ".both { font: var(--nope); font-size: var(--nope) }"
        ".reversed { font-size: var(--nope); font: var(--nope) }"
        ".list { list-style: var(--nope); margin: var(--nope) }");
  // The two children declare font and font-size in opposite orders and must end up alike. If the
  // failed shorthand reset the size, one of them could lose the 20px.
  for (NodeId n : {both, reversed}) {
    EXPECT_EQ(p.get(n, "font-size"), "20px");
    EXPECT_EQ(p.get(n, "font-family"), "serif");
    EXPECT_EQ(p.get(n, "font-style"), "italic");
    EXPECT_EQ(p.get(n, "font"), "<none>");
  }
  EXPECT_EQ(p.get(list, "list-style-type"), "square");
  // Margins do not inherit, so a failed margin leaves nothing, unlike list-style-type above.
  EXPECT_EQ(p.get(list, "margin-top"), "<none>");
}

// A border shorthand given by one var() splits into its own parts: the
// colour longhand gets the colour, not the whole text.
TEST(CustomProperties, BorderSideShorthandFromOneVar) {
  VarPage p;
  NodeId e = p.add(p.body, "div", {{"class", "e"}});
  NodeId f = p.add(p.body, "div", {{"class", "f"}});
  p.run(":root { --b: 3px dashed #f00 } .e { border-bottom: var(--b) } .f { border: var(--b) }");
  EXPECT_EQ(p.get(e, "border-bottom-width"), "3px");
  EXPECT_EQ(p.get(e, "border-bottom-style"), "dashed");
  EXPECT_EQ(p.get(e, "border-bottom-color"), "#f00");
  // border-bottom sets one side only; the other sides stay unset.
  EXPECT_EQ(p.get(e, "border-top-style"), "<none>");
  for (const char* side : {"border-top-color", "border-left-color"}) EXPECT_EQ(p.get(f, side), "#f00") << side;
  EXPECT_EQ(p.get(f, "border-right-style"), "dashed");
}

// The classic exponential chain: each property doubles the previous one.
TEST(CustomProperties, ExponentialChainIsBounded) {
  std::string sheet = ".x { --v0: xxxxxxxxxxxxxxxx";
  for (int i = 1; i <= 40; ++i)
    sheet += "; --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" + std::to_string(i - 1) + ")";
  sheet += "; width: var(--v40) }";
  VarPage p;
  NodeId x = p.add(p.body, "div", {{"class", "x"}});
  p.run(sheet);  // its speed is measured by the cascade benchmark
  EXPECT_EQ(p.get(x, "width"), "<none>");
  EXPECT_LE(p.get(x, "--v40").size(), css::kMaxSubstitutedBytes);
}

// Each element and each of its pseudo-elements sees its own rules' custom
// properties only, however many elements were styled before it.
TEST(CustomProperties, ElementsAndPseudoElementsKeepTheirOwnDeclarations) {
  VarPage p;
  NodeId first = p.add(p.body, "div", {{"class", "a"}});
  NodeId second = p.add(p.body, "div", {{"class", "b"}});
  NodeId third = p.add(p.body, "div", {{"class", "a"}});
  p.run(".a{--w:1px;width:var(--w)} .b{width:var(--w, 7px)}"
        ".a::before{content:'x';--h:2px;height:var(--h)} .b::before{content:'y';height:var(--h, 9px)}"
        "div{min-width:var(--h, 3px)}");
  for (NodeId a : {first, third}) {
    EXPECT_EQ(p.get(a, "width"), "1px");
    // --h is declared on ::before, so the element itself does not see it and uses the fallback.
    EXPECT_EQ(p.get(a, "min-width"), "3px");
    // Pseudo-element styles sit in the same table, under the node's id plus a fixed offset.
    EXPECT_EQ(p.get(a + css::kPseudoKeyOffset[css::kBefore], "height"), "2px");
  }
  EXPECT_EQ(p.get(second, "width"), "7px");
  EXPECT_EQ(p.get(second, "--w"), "<none>");
  EXPECT_EQ(p.get(second + css::kPseudoKeyOffset[css::kBefore], "height"), "9px");
}

}  // namespace
