/*
 * Checks container query conditions, container preludes and the table of container sizes.
 * Conditions are evaluated against an inline size, a block size and a font size in px; preludes
 * are split into an optional name and the query text left over. The size table outlives a call, so
 * the test that fills it also empties it. The last test feeds in extreme nesting, which has to
 * come back as false.
 */
#include "css/container_query.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ContainerQuery, InlineSizeContainer) {
  struct Case {
    const char* condition;
    bool holds;
  };
  // At font size 20, 30em is 600px and fails as a minimum, while 25em is exactly 500px and passes
  // as a maximum. "not" binds only to the group after it: "not (width > 100px) or (width > 400px)"
  // is false or true, so it holds. Feature names are case-sensitive, the keywords are not.
  const Case cases[] = {
      {"(width > 400px)", true}, {"(width >= 500px)", true}, {"(min-width: 30em)", false},
      {"(max-width: 25em)", true}, {"(width: 500.4px)", true}, {"(height > 10px)", false},
      {"(inline-size > 100px)", true}, {"(block-size < 10px)", false}, {"(400px < width < 600px)", true},
      {"(width = 500px)", true}, {"(500px == width)", true}, {"(width)", false},
      {"not (width > 600px)", true}, {"NOT (width > 600px)", true},
      {"(width > 400px) and (height > 10px)", false}, {"(width > 400px) or (height > 10px)", true},
      {"not (width > 600px) or (width > 100px)", true}, {"not (width > 100px) or (width > 400px)", true},
      {"((width > 400px))", true}, {"(orientation: portrait) and (aspect-ratio > 1)", false},
      {"(MIN-WIDTH: 100px)", false}, {"(width > calc(10em + 100px))", true}, {"", true}, {"()", false},
      {"(width > 24ch)", true}, {"(width > 51ch)", false}, {"(width > 1rem) And (width < 40em)", true},
      {"(width > 10px) and", false}, {"width > 10px", false},
  };
  // NaN stands for an unknown block size: ordered comparisons with NaN are false, so both "height
  // > 10px" and "block-size < 10px" fail.
  const float nan = std::nanf("");
  for (const Case& c : cases)
    EXPECT_EQ(css::eval_container_condition(c.condition, 500, nan, 20), c.holds) << c.condition;
  EXPECT_TRUE(css::eval_container_condition("(height < 100px)", 500, 50, 20));
}

TEST(ContainerQuery, Preludes) {
  // The name is lower-cased and the query trimmed; a prelude that opens with a parenthesis has no
  // name.
  auto c = css::parse_container_prelude(" Card (width > 400px) ");
  EXPECT_EQ(c.name, "card");
  EXPECT_EQ(c.query, "(width > 400px)");
  c = css::parse_container_prelude("(width > 400px) and not (width > 400px)");
  EXPECT_EQ(c.name, std::nullopt);
  EXPECT_EQ(c.query, "(width > 400px) and not (width > 400px)");
  EXPECT_EQ(css::parse_container_prelude("style(--x: y)").name, "style");
  c = css::parse_container_prelude("sidebar");
  EXPECT_EQ(c.name, "sidebar");
  EXPECT_EQ(c.query, "");
}

TEST(ContainerQuery, SizesArePerThreadAndReplaced) {
  css::set_container_sizes({{7, {100, 50}}});
  ASSERT_TRUE(css::container_size(7).has_value());
  EXPECT_EQ(css::container_size(7)->inline_size, 100);
  // A new table replaces the old one whole, so the entry for 7 is gone.
  css::set_container_sizes({});
  EXPECT_FALSE(css::container_size(7).has_value());
}

TEST(ContainerQuery, DeepNestingIsBounded) {
  std::string deep(100000, '(');
  deep += "width > 1px";
  deep += std::string(100000, ')');
  // Width 500 would satisfy "width > 1px", so false here means the evaluator gave up on the depth.
  EXPECT_FALSE(css::eval_container_condition(deep, 500, 500, 16));
  std::string nots;
  for (int i = 0; i < 50000; ++i) nots += "not ";
  // An even number of "not" would cancel out to true; false again comes from the depth limit.
  EXPECT_FALSE(css::eval_container_condition(nots + "(width > 1px)", 500, 500, 16));
}

}  // namespace
