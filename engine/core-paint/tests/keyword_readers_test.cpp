/*
 * Checks the small readers that turn CSS text into paint values: blend modes, simple lengths, list
 * marker numbers and background colours, plus the search for a box by its tag. Most tests are
 * tables in which std::nullopt means that the text is not understood and the caller has to fall
 * back. The helpers element and styles_of build a box tree and a style table joined by node id,
 * which is how a box finds its style in the background tests.
 */
#include "paint/keyword_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "css/counter_styles.h"
#include "paint/marker_numbers.h"

namespace {

using paint::BlendMode;
using paint::Color;

TEST(KeywordReaders, BlendModes) {
  struct Case {
    const char* text;
    std::optional<BlendMode> expected;
  };
  // Surrounding spaces are dropped but case counts. Names outside the supported set, normal among
  // them, give no value.
  const Case cases[] = {
      {" screen ", BlendMode::Screen},
      {"multiply", BlendMode::Multiply},
      {"color-dodge", BlendMode::ColorDodge},
      {"exclusion", BlendMode::Exclusion},
      {"soft-light", BlendMode::SoftLight},
      {"Screen", std::nullopt},
      {"normal", std::nullopt},
      {"", std::nullopt},
      {"hue", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::parse_blend_mode(c.text), c.expected) << c.text;
}

TEST(KeywordReaders, SimpleLengths) {
  struct Case {
    const char* text;
    float em;
    std::optional<float> expected;
  };
  // A percentage reads as 0 whatever its number, but the number must still parse, so x% fails.
  // Without a unit just the exact text 0 is accepted, not 0.0 or 3. The text 2rem ends in em and
  // must still be refused, because 2r is not a number.
  const Case cases[] = {
      {"50%", 16, 0.0f},      {"50%", 3, 0.0f},           {"1.5em", 16, 24.0f},      {"3", 16, std::nullopt},
      {"0", 16, 0.0f},        {"-2px", 16, -2.0f},        {" 4 px ", 16, 4.0f},      {"x%", 16, std::nullopt},
      {"", 16, std::nullopt}, {"2rem", 16, std::nullopt}, {"0.0", 16, std::nullopt}, {"px", 16, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::parse_length(c.text, c.em), c.expected) << c.text;
}

TEST(KeywordReaders, MarkerNumbers) {
  struct Case {
    std::uint64_t n;
    bool upper;
    const char* alpha;
    const char* roman;
  };
  // Letters count without a zero digit: 52 = 1 * 26 + 26 is az, 702 = 26 * 26 + 26 is zz, and 703
  // starts three letters. For 1994, 2 * 676 + 24 * 26 + 18 gives b, x, r. Roman numerals stop at
  // 3999 and larger numbers fall back to digits. The largest 64-bit value checks that the
  // arithmetic does not wrap.
  const Case cases[] = {
      {0, false, "", ""},
      {1, false, "a", "i"},
      {26, false, "z", "xxvi"},
      {27, false, "aa", "xxvii"},
      {28, true, "AB", "XXVIII"},
      {52, false, "az", "lii"},
      {53, false, "ba", "liii"},
      {702, false, "zz", "dccii"},
      {703, false, "aaa", "dcciii"},
      {1994, false, "bxr", "mcmxciv"},
      {3999, true, "EWU", "MMMCMXCIX"},
      {4000, true, "EWV", "4000"},
      {18446744073709551615ull, false, "gkgwbylwrxtlpo", "18446744073709551615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paint::alpha_marker(c.n, c.upper), c.alpha) << c.n;
    EXPECT_EQ(paint::roman_marker(c.n, c.upper), c.roman) << c.n;
  }
}

TEST(KeywordReaders, CounterMarkerText) {
  struct Case {
    std::uint64_t n;
    const char* style;
    std::optional<std::string> expected;
  };
  // The full stop is part of the result, and the leading zero pads to two digits, so 123 stays as
  // it is. Zero has no decimal marker, although alpha_marker and roman_marker answer it with an
  // empty string.
  const Case cases[] = {
      {7, "decimal-leading-zero", "07."},
      {123, "decimal-leading-zero", "123."},
      {4, "upper-roman", "IV."},
      {0, "decimal", std::nullopt},
      {12, "decimal", "12."},
      {28, "upper-alpha", "AB."},
      {28, "lower-latin", "ab."},
      {9, "lower-roman", "ix."},
      {3, "Decimal", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::counter_marker_text(c.n, c.style), c.expected) << c.style;

  // Any other name asks the page's counter styles and takes the answer as it is.
  css::set_counter_styles(
      css::parse_counter_styles("@counter-style thumbs { system: cyclic; symbols: X Y; suffix: \" \"; }"));
  std::optional<std::string> expected = css::counter_style_marker("thumbs", 3);
  // Without this, the next comparison would also pass if both sides had no value.
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(paint::counter_marker_text(3, "thumbs"), expected);
  EXPECT_EQ(paint::counter_marker_text(3, "disc"), css::counter_style_marker("disc", 3));
  EXPECT_EQ(paint::counter_marker_text(3, "nosuchstyle"), css::counter_style_marker("nosuchstyle", 3));
  // The counter styles are state shared by the whole process, so they are cleared for the tests
  // that run later.
  css::set_counter_styles({});
}

layout::LayoutBox element(std::string tag, std::optional<layout::NodeId> node,
                          std::vector<layout::LayoutBox> children = {}) {
  layout::LayoutBox box;
  box.tag = std::move(tag);
  box.node = node;
  box.children = std::move(children);
  return box;
}

// Within a row a later value for the same property replaces the earlier one, and a repeated node
// id replaces the whole style.
css::StyleTable styles_of(
    std::vector<std::pair<layout::NodeId, std::vector<std::pair<std::string, std::string>>>> rows) {
  css::StyleTable table;
  for (auto& [node, props] : rows) {
    css::ComputedStyle style;
    for (auto& [name, value] : props) style.props[name] = value;
    table[node] = std::move(style);
  }
  return table;
}

TEST(KeywordReaders, FindBoxByTag) {
  layout::LayoutBox tree = element("html", 1, {element("head", 2), element("body", 3, {element("body", 4)})});
  // Addresses are compared, which tells the outer body from the one nested inside it: the parent
  // has to be found before its child.
  EXPECT_EQ(paint::find_box_by_tag("body", tree), &tree.children[1]);
  EXPECT_EQ(paint::find_box_by_tag("html", tree), &tree);
  EXPECT_EQ(paint::find_box_by_tag("BODY", tree), nullptr);
  EXPECT_EQ(paint::find_box_by_tag("main", tree), nullptr);
  // A box without a tag must not match an empty search text.
  layout::LayoutBox untagged;
  EXPECT_EQ(paint::find_box_by_tag("", untagged), nullptr);
  // A very deep tree is searched without recursion.
  layout::LayoutBox deep = element("body", 1);
  for (int i = 0; i < 200000; ++i) {
    layout::LayoutBox parent = element("div", std::nullopt);
    // Moving keeps each step cheap; a copy would duplicate the whole chain built so far. The body
    // ends up at the very bottom, so the search has to pass every div.
    parent.children.push_back(std::move(deep));
    deep = std::move(parent);
  }
  ASSERT_NE(paint::find_box_by_tag("body", deep), nullptr);
}

TEST(KeywordReaders, RootBackground) {
  using Props = std::vector<std::pair<std::string, std::string>>;
  auto page = [] {
    return element("#document", std::nullopt, {element("html", 1, {element("head", 2), element("body", 3)})});
  };
  struct Case {
    const char* name;
    Props html, body;
    std::optional<Color> expected;
  };
  const Color white{255, 255, 255, 255};
  const Color red{255, 0, 0, 255};
  // The html colour is tried first, and the body is asked when html gives none. Within one box a
  // background-color that is present and not blank settles the answer, even if transparent, so the
  // red in background is not reached. A value with more than a colour in it gives none, while an
  // alpha of 1 out of 255 still counts as a colour.
  const Case cases[] = {
      {"transparent html, white body", {{"background-color", "transparent"}}, {{"background-color", "white"}}, white},
      {"html wins", {{"background", " red "}}, {{"background-color", "white"}}, red},
      {"image reference in html", {{"background", "url(a.png) red"}}, {{"background-color", "white"}}, white},
      {"gradient in body", {}, {{"background", "linear-gradient(red, blue)"}}, std::nullopt},
      {"background-color before background",
       {{"background-color", "rgba(0,0,0,0)"}, {"background", "red"}},
       {},
       std::nullopt},
      {"unreadable", {{"background-color", "currentcolor"}}, {{"background", "white no-repeat"}}, std::nullopt},
      {"empty", {{"background-color", "  "}}, {{"background-color", "#ff0000"}}, red},
      {"translucent counts", {{"background-color", "#ff000001"}}, {}, Color{255, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Ids 1 and 3 are the html and body boxes that page builds.
    css::StyleTable styles = styles_of({{1, c.html}, {3, c.body}});
    EXPECT_EQ(paint::root_background_color(page(), styles), c.expected) << c.name;
  }
  // The root itself may be the body; a page without html and body has none.
  css::StyleTable styles = styles_of({{3, {{"background-color", "red"}}}});
  EXPECT_EQ(paint::root_background_color(element("body", 3), styles), red);
  // Node 3 does have a red style here, but its tag is neither html nor body, so it is not used.
  EXPECT_EQ(paint::root_background_color(element("div", 3, {element("p", 4)}), styles), std::nullopt);
  // Boxes without a node or without a style have no background.
  EXPECT_EQ(paint::element_background_color(styles, element("body", std::nullopt)), std::nullopt);
  // Node 9 has no row in the table.
  EXPECT_EQ(paint::element_background_color(styles, element("body", 9)), std::nullopt);
}

}  // namespace
