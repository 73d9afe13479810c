/*
 * Pins down how selector text is cut up and weighed: combinators are spaced, the text is split
 * into tokens, tokens into compound parts, and from these come specificity and the key that files
 * a rule into a bucket. Literal selectors go in and exact results are compared, mostly from tables
 * that print the failing row's selector. The last test covers the cached and compiled forms built
 * on the same steps.
 */
#include <gtest/gtest.h>

#include "css/rule_bucket_key.h"
#include "css/selector.h"

namespace {

using Strings = std::vector<std::string>;
using Views = std::vector<std::string_view>;

TEST(SelectorText, SpacingAndTokens) {
  EXPECT_EQ(css::space_combinators("a>b"), "a > b");
  EXPECT_EQ(css::space_combinators("a:nth-child(2n+1)~b"), "a:nth-child(2n+1) ~ b");
  EXPECT_EQ(css::space_combinators("[class~=x]"), "[class~=x]");
  EXPECT_EQ(css::split_selector_tokens("  a   b "), (Views{"a", "b"}));
  EXPECT_EQ(css::split_selector_tokens(":is(a b) c"), (Views{":is(a b)", "c"}));
  EXPECT_EQ(css::split_selector_tokens("[title='x y'] z"), (Views{"[title='x y']", "z"}));
  EXPECT_EQ(css::split_selector_tokens(css::space_combinators("div > p.a:not(.b .c)")),
            (Views{"div", ">", "p.a:not(.b .c)"}));
  EXPECT_EQ(css::split_selector_tokens("a) b c"), (Views{"a) b c"}));  // a stray ")" stops splitting
  // The literal is in two pieces because "\xa0b" would be read as one hex escape. The bytes c2 a0
  // are a UTF-8 no-break space, which parts tokens like a plain one.
  EXPECT_EQ(css::split_selector_tokens("a\xc2\xa0" "b"), (Views{"a", "b"}));
}

TEST(SelectorText, CompoundParts) {
  struct Case {
    const char* text;
    Strings parts;
  };
  // Parts come back with escapes decoded: in ".a\31 23" hex 31 is "1", the space ends the escape
  // and "23" follows, giving ".a123". A surrogate such as d800 and a trailing backslash leave
  // nothing.
  const Case cases[] = {
      {"div.a#b:hover:not(.c)[x=y]::before", {"div", ".a", "#b", ":hover", ":not(.c)", "[x=y]", "::before"}},
      {"a.b#c", {"a", ".b", "#c"}},
      {"::before", {"::before"}},
      {"a\\:b", {"a:b"}},
      {".a\\31 23", {".a123"}},
      {"#\\31 0", {"#10"}},
      {"a[href]:not([x])", {"a", "[href]", ":not([x])"}},
      {"[a]b", {"[a]", "b"}},
      {"a\\", {"a"}},
      {"x\\d800 y", {"xy"}},
      {"a\\.b\\(c", {"a.b(c"}},
      {":not(a(b)c", {":not(a(b)c"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(css::split_compound(c.text), c.parts) << c.text;
}

TEST(SelectorText, Specificity) {
  struct Case {
    const char* text;
    uint32_t ids, classes, types;
  };
  // An argument adds nothing by itself, so ":not(#a)" is one class, but text after a space inside
  // the parentheses counts: ":where(#a, #b)" gains an id that ":where(#a,#b)" does not.
  const Case cases[] = {
      {"div > p", 0, 0, 2},           {"a>b", 0, 0, 2},      {"#x .y[z]:hover::before", 1, 3, 1},
      {"*", 0, 0, 0},                 {"*.a", 0, 1, 0},      {":after", 0, 0, 1},
      {":first-letter", 0, 0, 1},     {":AFTER", 0, 1, 0},   {"::marker", 0, 0, 1},
      {":not(#a)", 0, 1, 0},          {":where(#a,#b)", 0, 1, 0}, {":where(#a, #b)", 1, 1, 0},
      {":is(a b)", 0, 1, 1},
      // Combinators without spaces around them part compounds as spaces do.
      {".m li.current>a", 0, 2, 2},   {"a+b~c", 0, 0, 3},    {"ul>li.x>a:hover", 0, 2, 3},
  };
  for (const Case& c : cases) {
    css::Specificity s = css::selector_specificity(c.text);
    EXPECT_EQ(s, (css::Specificity{c.ids, c.classes, c.types})) << c.text;
  }
}

TEST(SelectorText, RuleBucketKeys) {
  using Kind = css::RuleBucketKey::Kind;
  struct Case {
    const char* selector;
    Kind kind;
    const char* key;
  };
  // The last compound decides, with an id before a class before a tag. Tags are lowercased while
  // ids and classes keep their case, and a hyphenated tag stays Universal even with a class.
  const Case cases[] = {
      {"a::after", Kind::PseudoElement, ""},   {"li:before", Kind::PseudoElement, ""},
      {"input::-webkit-input-placeholder", Kind::PseudoElement, ""}, {"li::marker", Kind::PseudoElement, ""},
      {"p::first-line", Kind::Tag, "p"},       {"div > p", Kind::Tag, "p"},
      {"ul li + li", Kind::Tag, "li"},         {"div >", Kind::Tag, "div"},
      {">", Kind::Universal, ""},              {"div#Main.x", Kind::Id, "Main"},
      {"a.Btn.primary", Kind::Class, "Btn"},   {"DIV", Kind::Tag, "div"},
      {"*", Kind::Universal, ""},              {"[type=text]", Kind::Universal, ""},
      {":hover", Kind::Universal, ""},         {"*.x", Kind::Class, "x"},
      {"my-widget", Kind::Universal, ""},      {"my-widget.x", Kind::Universal, ""},
      {"div:not(.a .b)", Kind::Tag, "div"},    {"#", Kind::Universal, ""},
      {".", Kind::Universal, ""},              {"h1", Kind::Tag, "h1"},
  };
  for (const Case& c : cases) EXPECT_EQ(css::rule_bucket_key(c.selector), (css::RuleBucketKey{c.kind, c.key})) << c.selector;
}

TEST(SelectorText, CachesAreBoundedAndShared) {
  auto first = css::cached_selector_tokens("a > b");
  EXPECT_EQ(first, css::cached_selector_tokens("a > b"));
  for (int i = 0; i < 32768; ++i) css::cached_selector_tokens(".k" + std::to_string(i));
  // The entry may have been dropped by now, so the contents are compared and not the handle.
  auto again = css::cached_selector_tokens("a > b");
  EXPECT_EQ(*again, (Strings{"a", ">", "b"}));
  // Compounds run parallel to tokens, so a combinator holds an empty entry: index 1 is ">" and
  // index 6 is "d".
  auto compiled = css::compile_selector("a>b+c~d");
  EXPECT_EQ(compiled->tokens->size(), 7u);
  EXPECT_EQ(compiled->compounds.size(), 7u);
  EXPECT_TRUE(compiled->compounds[1]->empty());
  EXPECT_EQ(*compiled->compounds[6], Strings{"d"});
}

}  // namespace
