/*
 * Parses small stylesheets and compares the flat list of rules that comes out, in which nesting,
 * scopes, layers, containers and conditions have already been resolved. Most tests look only at
 * selectors through selectors_of, while written also spells out the declarations. Broken or
 * oversized input is expected to show up as fewer rules or shorter lists, so many rows check what
 * gets dropped. The helper functions for comments, declarations, commas and parentheses are also
 * called directly, since their edge cases decide what the parser sees.
 */
#include "css/stylesheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using css::parse_stylesheet_unbounded;

// Gives one string per rule with its selectors joined by "|", so {"a|b"} is one rule with two
// selectors and {"a", "b"} is two rules.
std::vector<std::string> selectors_of(const css::Stylesheet& sheet) {
  std::vector<std::string> out;
  for (const auto& rule : sheet) {
    std::string joined;
    for (const auto& s : rule.selectors) joined += (joined.empty() ? "" : "|") + s;
    out.push_back(joined);
  }
  return out;
}

using Sels = std::vector<std::string>;

TEST(Stylesheet, CommentsAndUnclosedBlocks) {
  // A comment leaves no space behind, so the two letters join into one type name.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("a/**/b{color:red}")), Sels{"ab"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("p{x:'/*'} q{x:1} */'} c{x:2}")), (Sels{"p", "c"}));
  EXPECT_TRUE(parse_stylesheet_unbounded("p{color:red").empty());
  // The brace after "x:2" closes b, so p stays open to the end of the text and is dropped together
  // with b.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("a{x:1} p{color:red b{x:2}")), Sels{"a"});
  EXPECT_EQ(css::strip_comments("a/*"), "a");
  EXPECT_EQ(css::strip_comments("a/*x"), "a");
  EXPECT_EQ(css::strip_comments("a/* x */b/**/c"), "abc");
}

TEST(Stylesheet, StatementsAndStrayText) {
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@import url(x.css); p { color: red }")), Sels{"p"});
  EXPECT_TRUE(parse_stylesheet_unbounded("color: red; p { }").empty());
  // At the top level a semicolon ends a statement even inside quotes, so "a[title=';" is thrown
  // away and "']" is left as the selector.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("a[title=';'] { x: 1 }")), Sels{"']"});
  // Empty list items are skipped, and a rule whose items are all empty gives nothing.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("a, , b { x: 1 } , , { x: 2 }")), Sels{"a|b"});
  // The at-rule name is matched in lowercase only, and an unknown block is skipped along with the
  // rules in it.
  EXPECT_TRUE(parse_stylesheet_unbounded("@MEDIA all { p { x: 1 } }").empty());
  EXPECT_TRUE(parse_stylesheet_unbounded("@font-face { font-family: a } @keyframes k { to { x: 1 } }").empty());
}

// A style element's text wrapped in "<!--" and "-->" keeps every rule.
TEST(Stylesheet, MarkupCommentTokensAtTheTopLevelAreIgnored) {
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("<!--\np { x: 1 }\nq { x: 2 }\n-->\n")), (Sels{"p", "q"}));
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("<!-- --> <!--a{x:1}-->b{x:2}")), (Sels{"a", "b"}));
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@import url(x.css);\n<!-- p { x: 1 } -->")), Sels{"p"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("<!-- @media all { p { x: 1 } } -->")), Sels{"p"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("<!--")), Sels{});
}

TEST(Stylesheet, Layers) {
  // Layers are numbered by first mention, so the opening statement makes a 1 and b 2 although b's
  // block comes first. Rules keep source order, and 0 means no layer.
  auto sheet = parse_stylesheet_unbounded("@layer a, b; @layer b { p { x: 1 } } @layer a { q { x: 2 } } r { x: 3 }");
  ASSERT_EQ(sheet.size(), 3u);
  EXPECT_EQ(sheet[0].layer, 2);
  EXPECT_EQ(sheet[1].layer, 1);
  EXPECT_EQ(sheet[2].layer, 0);

  // The outer block registers "a" as 1 and the inner one "a.b" as 2, which the dotted name then
  // finds again.
  sheet = parse_stylesheet_unbounded("@layer a { @layer b { p { x: 1 } } } @layer a.b { q { x: 1 } }");
  ASSERT_EQ(sheet.size(), 2u);
  EXPECT_EQ(sheet[0].layer, 2);
  EXPECT_EQ(sheet[1].layer, 2);

  // Each anonymous layer gets a number of its own.
  sheet = parse_stylesheet_unbounded("@layer { p { x: 1 } } @layer { q { x: 1 } } @layer { @layer c { r { x: 1 } } } @layer c { s { x: 1 } }");
  ASSERT_EQ(sheet.size(), 4u);
  EXPECT_NE(sheet[0].layer, sheet[1].layer);
  EXPECT_EQ(sheet[2].layer, sheet[3].layer);  // no prefix inside an anonymous layer

  // A layer statement after the last block registers nothing.
  sheet = parse_stylesheet_unbounded("@layer x { p { x: 1 } } @layer y;");
  EXPECT_EQ(sheet[0].layer, 1);
}

TEST(Stylesheet, ConditionalBlocks) {
  EXPECT_EQ(selectors_of(css::parse_stylesheet("@media (min-width: 500px) { a { x: 1 } } @media (max-width: 500px) { b { x: 1 } }", 1000)),
            Sels{"a"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@supports (display: grid) { a { x: 1 } } @supports (display: nope) { b { x: 1 } }")),
            Sels{"a"});
  // Declarations in a matching conditional block inside a rule belong to that rule's selector; the
  // print block adds nothing.
  EXPECT_EQ(selectors_of(css::parse_stylesheet("div { @media (min-width: 10px) { x: 1 } @media print { y: 2 } }", 1000)),
            Sels{"div"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("div { @supports (anchor-name: --a) { x: 1 } @layer l { y: 1 } }")), Sels{});
  // Unbounded sheets evaluate width against 1e9.
  EXPECT_EQ(parse_stylesheet_unbounded("@media (min-width: 100000000px) { a { x: 1 } }").size(), 1u);
}

TEST(Stylesheet, Containers) {
  // Containers are listed from the outermost inwards: p carries both, q only "card", and r has no
  // list at all.
  auto sheet = parse_stylesheet_unbounded(
      "@container card (min-width: 400px) { @container (min-width: 10px) { p { x: 1 } } q { x: 2 } } r { x: 3 }");
  ASSERT_EQ(sheet.size(), 3u);
  ASSERT_TRUE(sheet[0].containers);
  ASSERT_EQ(sheet[0].containers->size(), 2u);
  EXPECT_EQ((*sheet[0].containers)[0].name, "card");
  EXPECT_EQ((*sheet[0].containers)[0].query, "(min-width: 400px)");
  EXPECT_EQ((*sheet[0].containers)[1].name, std::nullopt);
  ASSERT_EQ(sheet[1].containers->size(), 1u);
  EXPECT_FALSE(sheet[2].containers);
}

TEST(Stylesheet, Scope) {
  // The root becomes an ancestor prefix and the lower limit a :not() on the last compound.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@scope (.card) to (.content) { img { x: 1 } }")),
            Sels{".card img:not(.content *)"});
  // An explicit :scope is replaced in place, once for each root, so no prefix is added.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@scope (.a, .b) { :scope > img { x: 1 } }")),
            Sels{".a > img|.b > img"});
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("@scope { p { x: 1 } }")), Sels{"p"});
  EXPECT_EQ(css::scope_selector("& > p", ".card", ""), Sels{".card> p"});
  // Without a root, :scope turns into "*".
  EXPECT_EQ(css::scope_selector(":scope p", "", ""), Sels{"* p"});
}

TEST(Stylesheet, Nesting) {
  // The nested list is the outer loop and the parents the inner one; the 64-selector cut below
  // relies on this order.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded(".a, .b { .c, & .d { x: 1 } }")),
            Sels{".a .c|.b .c|.a .d|.b .d"});
  // A declaration after a nested block still joins the parent's rule, which comes out before the
  // nested one.
  auto sheet = parse_stylesheet_unbounded("div { color: red; span { x: 1 } margin: 0 }");
  ASSERT_EQ(sheet.size(), 2u);
  ASSERT_EQ(sheet[0].declarations.size(), 2u);
  EXPECT_EQ(sheet[0].declarations[1].property, "margin");
  EXPECT_EQ(sheet[1].selectors, Sels{"div span"});
  // The ampersand is replaced as plain text, so "b&" under a becomes "ba". The parent has no
  // declarations and gives no rule.
  EXPECT_EQ(selectors_of(parse_stylesheet_unbounded("a { &:hover { x: 1 } b& { y: 1 } }")), (Sels{"a:hover", "ba"}));

  // Nesting that multiplies selectors keeps the first 64.
  sheet = parse_stylesheet_unbounded("a,b,c,d,e,f,g,h { i,j,k,l,m,n,o,p,q { x: 1 } }");
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].selectors.size(), 64u);
  EXPECT_EQ(sheet[0].selectors[0], "a i");
  EXPECT_EQ(sheet[0].selectors[63], "h p");

  // Sixteen levels below a top-level rule are read, deeper ones are not.
  std::string deep;
  // The loop writes 18 levels, a0 to a17. The top one and sixteen below it give 17 rules, and a17
  // is dropped.
  for (int i = 0; i <= 17; ++i) deep += "a" + std::to_string(i) + " { x: 1; ";
  deep += std::string(18, '}');
  EXPECT_EQ(parse_stylesheet_unbounded(deep).size(), 17u);
}

TEST(Stylesheet, Declarations) {
  struct Case {
    const char* text;
    bool accepted;
    const char* property;
    const char* value;
    bool important;
  };
  // One space after "!" is accepted, but with two the text stays in the value. Names are
  // lowercased except custom properties, and a value left empty once "!important" is taken off is
  // refused.
  const Case cases[] = {
      {"COLOR : Red !IMPORTANT", true, "color", "Red", true},
      {"x: y ! important", true, "x", "y", true},
      {"x: y !  important", true, "x", "y !  important", false},
      {"x: !important", false, "", "", false},
      {"--Main-Color: blue", true, "--Main-Color", "blue", false},
      {"x", false, "", "", false},
      {" : y", false, "", "", false},
      {"a: b:c", true, "a", "b:c", false},
  };
  for (const Case& c : cases) {
    auto d = css::parse_declaration(c.text);
    ASSERT_EQ(d.has_value(), c.accepted) << c.text;
    if (!d) continue;
    EXPECT_EQ(d->property, c.property) << c.text;
    EXPECT_EQ(d->value, c.value) << c.text;
    EXPECT_EQ(d->important, c.important) << c.text;
  }
  using Pieces = std::vector<std::string_view>;
  // Pieces are not trimmed, hence the leading space in the second one.
  EXPECT_EQ(css::parse_declaration_block("background: url(a;b); x: 'a;b'"),
            (Pieces{"background: url(a;b)", " x: 'a;b'"}));
  // A backslash does not protect a quote here: the run closes at the second quote, so the
  // semicolon cuts.
  EXPECT_EQ(css::parse_declaration_block("x: 'a\\';b'"), (Pieces{"x: 'a\\'", "b'"}));
  // Empty text gives one empty piece, not an empty list.
  EXPECT_EQ(css::split_top_level_commas(""), Pieces{""});
  EXPECT_EQ(css::split_top_level_commas("a(b,c),[d,e],f"), (Pieces{"a(b,c)", "[d,e]", "f"}));
  // Text before the first parenthesis is skipped and the content is trimmed, but the rest keeps
  // its space.
  auto [content, rest] = css::take_parenthesized("x ( a (b) ) tail");
  EXPECT_EQ(content, "a (b)");
  EXPECT_EQ(rest, " tail");
  EXPECT_EQ(css::take_parenthesized("(a").first, "");
}

// Rules written out as «selectors{property=value;...}» in output order.
std::string written(const css::Stylesheet& sheet) {
  std::string out;
  for (const auto& rule : sheet) {
    for (size_t i = 0; i < rule.selectors.size(); ++i) out += (i ? "|" : "") + rule.selectors[i];
    out += '{';
    for (const auto& d : rule.declarations) out += d.property + "=" + d.value + (d.important ? "!" : "") + ";";
    out += '}';
  }
  return out;
}

// Braces, semicolons and quotes inside quoted runs, escapes, unclosed runs
// and bodies with and without nested rules: each row is a sheet and the
// rules it gives.
TEST(Stylesheet, QuotedRunsAndBlockEnds) {
  struct Case {
    const char* css;
    const char* rules;
  };
  // An unclosed quote hides the closing brace too, so that row gives no rule. Empty pieces between
  // semicolons add no declaration.
  const Case cases[] = {
      {"p { content: '}' ; color: red }", "p{content='}';color=red;}"},
      // The block end honours the escape; the declaration cut does not, so
      // the second quote reopens a run that holds the rest.
      {"p { content: \"a\\\"}\" ; x: 1 }", "p{content=\"a\\\"}\" ; x: 1;}"},
      {"p { x: 'a{b'; y: 2 }", "p{x='a{b';y=2;}"},
      {"p { x: 1; q { y: 2 } z: 3 }", "p{x=1;z=3;}p q{y=2;}"},
      {"p { x: '{' ; q { y: '}' } }", "p{x='{';}p q{y='}';}"},
      {"p { x: 'unclosed }", ""},
      {"a { x: 1 } p { x: \"a\" 'b' ; y: c(\"}\") } b { z: 2 }", "a{x=1;}p{x=\"a\" 'b';y=c(\"}\");}b{z=2;}"},
      {"p { x: 1;; ; y: 2; }", "p{x=1;y=2;}"},
      {"p { x: url(a;b); y: [c;d] }", "p{x=url(a;b);y=[c;d];}"},
      {"p{x:1}q{y:2", "p{x=1;}"},
      {"p { x: '\\\\'; y: 2 }", "p{x='\\\\';y=2;}"},
      {"p { x: 'a\\'b'; y: 2 }", "p{x='a\\'b'; y: 2;}"},
      {"a:is(.b, .c), d[e=','] { x: 1 }", "a:is(.b, .c)|d[e=',']{x=1;}"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(parse_stylesheet_unbounded(c.css)), c.rules) << c.css;
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(css::parse_declaration_block("x: 'a; y: b"), Pieces{"x: 'a; y: b"});
  EXPECT_EQ(css::parse_declaration_block("a: b;; c: (d;e)) ; f"), (Pieces{"a: b", "", " c: (d;e)) ", " f"}));
  // A stray ")" stops the comma split, whereas the declaration split above still cuts after one.
  EXPECT_EQ(css::split_top_level_commas("a),b,(c"), (Pieces{"a),b,(c"}));
}

// Hostile nesting: deep conditional blocks, ampersand and scope explosions
// must neither overflow the stack nor blow up the output.
TEST(Stylesheet, HostileNestingIsBounded) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "@media all{";
  deep += "p{x:1}";
  deep += std::string(100000, '}');
  // The nesting is past the depth limit, so the inner rule is dropped; the 60 levels below must
  // still be read.
  EXPECT_TRUE(parse_stylesheet_unbounded(deep).empty());

  std::string shallow;
  for (int i = 0; i < 60; ++i) shallow += "@supports (x: y){";
  shallow += "p{x:1}" + std::string(60, '}');
  EXPECT_EQ(parse_stylesheet_unbounded(shallow).size(), 1u);

  std::string amps = "a,b,c,d,e,f,g,h";
  std::string nest = "{x:1;";
  // Each level repeats its parent's text more than ten times, so without a cap sixteen levels
  // would grow it by a factor above 10^16. The limit checked is 8 MiB.
  for (int i = 0; i < 16; ++i) nest += "&&&&&&&&&&&&&&&&,&&&&&&&&&&&&&&&&{x:1;";
  nest += std::string(17, '}');
  auto sheet = parse_stylesheet_unbounded(amps + nest);
  size_t bytes = 0;
  for (const auto& rule : sheet)
    for (const auto& s : rule.selectors) bytes += s.size();
  EXPECT_LT(bytes, size_t{8} << 20);

  std::string scopes;
  std::string roots = "(" + std::string("a,") + "a,a,a,a,a,a,a,a,a,a,a,a,a,a,a)";
  // Each scope multiplies the selectors of the one p rule by its number of roots. The sheet may
  // also come out empty, so sheet[0] is read only after a check.
  for (int i = 0; i < 50; ++i) scopes += "@scope " + roots + "{";
  scopes += "p{x:1}" + std::string(50, '}');
  sheet = parse_stylesheet_unbounded(scopes);
  EXPECT_LT(sheet.size() + (sheet.empty() ? 0 : sheet[0].selectors.size()), size_t{1} << 20);
}

}  // namespace
