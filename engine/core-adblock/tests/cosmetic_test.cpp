// Element hiding: reading lines, classifying selectors and gathering a page's sheet.
#include <gtest/gtest.h>

#include <algorithm>

#include "adblock/cosmetic.h"

namespace {

using adblock::CosmeticFilters;
using adblock::SelectorKey;

CosmeticFilters filters_of(std::string list) {
  // The parser takes a set of list texts, so the one list is wrapped in a one-element array.
  const std::string texts[] = {std::move(list)};
  return CosmeticFilters::parse(texts);
}

// Classes, ids and tags are what the page is said to contain. Passing {} for the classes asks what
// a host gets with no class present, which tells host rules from generic ones that wait for a
// name.
std::vector<std::string> selectors(const CosmeticFilters& f, const char* host, std::vector<std::string> classes,
                                   std::vector<std::string> ids = {}, std::vector<std::string> tags = {}) {
  return f.hiding_selectors(host, classes, ids, tags);
}

// The comparison is by exact, case-sensitive text, so ".promo" is not found in a list that holds
// ".PROMO" or "div.promo".
bool has(const std::vector<std::string>& list, const char* s) { return std::count(list.begin(), list.end(), s) > 0; }

TEST(Cosmetic, HostListsAndExceptions) {
  auto f = filters_of("example.org##.promo\nexample.org,~a.example.org##.promo2\n~example.org##.promo3\n");
  EXPECT_TRUE(has(selectors(f, "example.org", {}), ".promo"));
  // The host is compared in any case and covers its subdomains, but just at a dot: "xexample.org"
  // ends in "example.org" and still gets nothing.
  EXPECT_TRUE(has(selectors(f, "A.Example.org", {}), ".promo"));
  EXPECT_FALSE(has(selectors(f, "xexample.org", {}), ".promo"));
  EXPECT_TRUE(has(selectors(f, "a.example.org", {}), ".promo2"));
  EXPECT_TRUE(has(selectors(f, "example.org", {}), ".promo3"));
  EXPECT_TRUE(selectors(f, "", {}).empty());

  auto g = filters_of("example.org#@#.promo\n##.promo\n#@#.other\n");
  // Exceptions count as rules too, even "#@#.other", which names no host and has no hiding rule to
  // cancel.
  EXPECT_EQ(g.rule_count, 3u);
  // The exception for example.org also reaches its subdomain and cancels the generic rule there,
  // though the page has the class.
  EXPECT_FALSE(has(selectors(g, "sub.example.org", {"promo"}), ".promo"));
  EXPECT_TRUE(has(selectors(g, "elsewhere.test", {"promo"}), ".promo"));
  // A generic class rule comes out when the page has that class. The rule for example.org further
  // up came out with no classes given.
  EXPECT_FALSE(has(selectors(g, "elsewhere.test", {}), ".promo"));
}

TEST(Cosmetic, DuplicatesAndKeys) {
  auto f = filters_of("##.promo\nexample.org##.promo\n##[data-ad]\n##[data-ad]\n##.promo\n");
  auto out = selectors(f, "example.org", {"promo"});
  // The selector stands in two generic lines and one host line, yet comes out once. "[data-ad]"
  // has no class, id or tag to be looked up by, and both of its copies come out.
  EXPECT_EQ(std::count(out.begin(), out.end(), ".promo"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "[data-ad]"), 2);
  // Class and id names share one map.
  EXPECT_TRUE(has(selectors(f, "x.test", {}, {"promo"}), ".promo"));
  // Class names keep their case: "promo" on the page does not bring in a rule for "PROMO".
  EXPECT_FALSE(has(selectors(filters_of("##.PROMO\n"), "x.test", {"promo"}), ".PROMO"));

  // "div" and "DIV" are both found through the tag "div", each returned as it was written.
  // "div.promo" is found through its class instead, so the tag alone does not bring it in and the
  // class alone does.
  auto tags = filters_of("##div\n##DIV\n##div.promo\n");
  auto t = selectors(tags, "x.test", {}, {}, {"div"});
  EXPECT_TRUE(has(t, "div"));
  EXPECT_TRUE(has(t, "DIV"));
  EXPECT_FALSE(has(t, "div.promo"));
  EXPECT_TRUE(has(selectors(tags, "x.test", {"promo"}), "div.promo"));
}

TEST(Cosmetic, ClassifySelector) {
  using K = SelectorKey::Kind;
  // A selector is keyed by a name the page must contain for it to match. The name ends at the
  // first byte that cannot belong to it (".ab-c_d:hover" gives "ab-c_d"), and UTF-8 bytes belong
  // to it. Combinators, :has() and exact attribute tests give Complex.
  const struct {
    const char* selector;
    K kind;
    const char* text;
  } cases[] = {
      {".x", K::Name, "x"},          {"#x", K::Name, "x"},         {".ab-c_d:hover", K::Name, "ab-c_d"},
      {".\xC3\xA9t\xC3\xA9", K::Name, "\xC3\xA9t\xC3\xA9"},     {".", K::Complex, ""},
      {"DIV", K::Tag, "div"},        {"div.promo", K::Name, "promo"}, {"div > .promo", K::Complex, ""},
      {"div:has(> .promo)", K::Complex, ""}, {"[data-ad]", K::Complex, ""}, {"[id=x]", K::Complex, ""},
      {"*", K::Complex, ""},
  };
  for (const auto& c : cases) {
    SelectorKey key = adblock::classify_selector(c.selector);
    EXPECT_EQ(key.kind, c.kind) << c.selector;
    // The key's text is compared just for kinds that carry one; the empty text in the Complex rows
    // is a filler.
    if (c.kind != K::Complex) {
      EXPECT_EQ(key.text, c.text) << c.selector;
    }
  }
  SelectorKey a = adblock::classify_selector("[id^='ad_frame']");
  // Stops the test here on another kind, since the attribute fields below describe an Attribute
  // key.
  ASSERT_EQ(a.kind, K::Attribute);
  EXPECT_EQ(a.attribute.name, "ad_frame");
  EXPECT_FALSE(a.attribute.on_class);
  EXPECT_TRUE(a.attribute.prefix);
  SelectorKey b = adblock::classify_selector("[class^=ad i]");
  ASSERT_EQ(b.kind, K::Attribute);
  EXPECT_EQ(b.attribute.name, "ad i");
}

TEST(Cosmetic, AttributeRules) {
  // "^=" needs the name to begin with the value, so "ad_frame7" passes and "my_ad_frame" does not.
  // "*=" takes it anywhere, as in "topbanner2", but a class rule ignores the same word given as an
  // id.
  auto f = filters_of("##[id^='ad_frame']\n##[class*=banner]\n");
  EXPECT_TRUE(has(selectors(f, "x.test", {}, {"ad_frame7"}), "[id^='ad_frame']"));
  EXPECT_FALSE(has(selectors(f, "x.test", {}, {"my_ad_frame"}), "[id^='ad_frame']"));
  EXPECT_TRUE(has(selectors(f, "x.test", {"topbanner2"}), "[class*=banner]"));
  EXPECT_FALSE(has(selectors(f, "x.test", {}, {"topbanner2"}), "[class*=banner]"));
}

TEST(Cosmetic, IgnoredLines) {
  // The dot makes this 513 bytes, one more than the longest selector accepted below. The last line
  // of the list cuts the dot off with substr(1) and leaves 512 letters, which read as a tag name.
  const std::string long_selector = "." + std::string(512, 'a');
  auto f = filters_of("##.a{color:red}\n##.a;\n##" + long_selector + "\n##div:has-text(Sponsored)\n" +
                      "##.x:matches-css-before(a)\nexample.org##+js(set-constant, x, 1)\n##+js(nobab)\n" +
                      "example.org#?#.y\n##" + long_selector.substr(1) + "\n");
  EXPECT_EQ(f.rule_count, 1u);  // only the 512-byte selector
  // The two example.org lines, a scriptlet and a "#?#" rule, must leave no host entry behind
  // either.
  EXPECT_TRUE(f.host_hide.empty());
}

TEST(Cosmetic, HidingSheetIsOneRulePerSelector) {
  EXPECT_EQ(CosmeticFilters::hiding_css({}), "");
  // The third, fourth and fifth entries leave a parenthesis, a bracket or an escape open. In a
  // style sheet that would swallow the block after it and the rules that follow, so they are left
  // out. Each remaining selector gets its own block because CSS drops a whole rule when one
  // selector in its list is invalid.
  const std::vector<std::string> list = {".a", "#b", "div:has(.c", ".d[x='e'", ".f\\", "p:not(.g)"};
  EXPECT_EQ(CosmeticFilters::hiding_css(list),
            ".a{display:none!important}\n#b{display:none!important}\np:not(.g){display:none!important}\n");
  // A bracket inside a quoted string or after a backslash does not count; a closer with no opener,
  // or of the wrong kind, fails.
  EXPECT_TRUE(adblock::selector_is_self_contained("a[title=\"x]y\"]"));
  EXPECT_TRUE(adblock::selector_is_self_contained(".a\\(b"));
  EXPECT_FALSE(adblock::selector_is_self_contained("a)"));
  EXPECT_FALSE(adblock::selector_is_self_contained("a[b)"));
}

}  // namespace
