/*
 * Evaluates @supports conditions, first from a table of short texts with their expected answers
 * and then with nesting deep enough to exhaust the stack of a plainly recursive reader.
 */
#include "css/supports.h"

#include <gtest/gtest.h>

namespace {

TEST(Supports, Conditions) {
  struct Case {
    const char* condition;
    bool supported;
  };
  // An unknown property such as foo passes with any non-empty value, while anchor-name is refused.
  // "AND" works in capitals but "SELECTOR(" does not.
  const Case cases[] = {
      {"(display: grid)", true}, {"(DISPLAY: GRID)", true}, {"(display: grid-lanes)", false},
      {"(display: block flow)", true}, {"(display: block  flow)", false},
      {"(color: red)", true}, {"(foo: bar)", true}, {"(color:)", false}, {"(color: )", false},
      {"(display: inherit)", true}, {"(anchor-name: --a)", false}, {"not (anchor-name: --a)", true},
      {"not(anchor-name: --a)", true}, {"((display: grid))", true}, {"(not (display: grid))", false},
      {"(display: grid) or (display: foo) and (color: red)", true},
      {"(display: foo) or (display: grid) and (paint-order: x)", false},
      {"(a: b) AND (c: d)", true}, {"selector(a > b)", true}, {"selector(:has(a))", false},
      {"SELECTOR(a)", false}, {"selector(a", true}, {"not", false}, {"notable", false},
      {"not not (color: red)", true}, {"", false}, {"   ", false}, {"font-tech(color-COLRv1)", false},
      {"(position: sticky) and (overflow: clip)", true}, {"(float: inline-end)", true},
  };
  for (const Case& c : cases) EXPECT_EQ(css::supports(c.condition), c.supported) << c.condition;
}

TEST(Supports, DeepNestingIsBounded) {
  std::string deep(100000, '(');
  deep += "color: red";
  deep += std::string(100000, ')');
  // Two levels of parentheses pass in the table, so false here comes from the depth limit.
  EXPECT_FALSE(css::eval_supports(deep));
  std::string nots;
  // The count is even, so the negations cancel out and the answer stays true.
  for (int i = 0; i < 100000; ++i) nots += "not ";
  EXPECT_TRUE(css::eval_supports(nots + "(color: red)"));
}

}  // namespace
