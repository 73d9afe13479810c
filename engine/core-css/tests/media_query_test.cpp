/*
 * Checks media queries against a given viewport width, together with the calc() values they may
 * contain. The height comes from the window height setting, or is derived from the width when that
 * setting is zero. The colour scheme and the window height persist between calls, so tests that
 * set them reset them. A feature the evaluator does not know counts as a match, which explains
 * many of the less obvious results.
 */
#include "css/media_query.h"

#include <gtest/gtest.h>

#include "css/style_settings.h"

namespace {

TEST(MediaQuery, AtWidth1000) {
  struct Case {
    const char* query;
    bool matches;
  };
  // Width 1000 gives a height of 625, a ratio of 8/5, and an em is 16px, so 37.5em is 600px. An
  // equality test allows less than half a pixel: 1000.4px matches, 1000.5px does not. "not" covers
  // the whole query after it, unlike in container conditions: "not (min-width: 2000px) or
  // (min-width: 10px)" negates false or true and fails. An unknown value such as "sideways"
  // matches, and so does the empty query after the comma in "print, ".
  const Case cases[] = {
      {"", true}, {"all", true}, {"screen", true}, {"Screen", true}, {"only screen", true},
      {"only only screen", true}, {"print", false}, {"tv", false}, {"not print", true}, {"not all", false},
      {"(min-width: 600px)", true}, {"(max-width: 600px)", false}, {"(min-width: 37.5em)", true},
      {"(min-width: 30vw)", true}, {"(width: 1000.4px)", true}, {"(width: 1000.5px)", false},
      {"(height: 625px)", true}, {"(max-height: 600px)", false},
      {"(orientation: landscape)", true}, {"(orientation: portrait)", false}, {"(orientation: sideways)", true},
      {"(min-aspect-ratio: 16/10)", true}, {"(aspect-ratio: 16/9)", false}, {"(aspect-ratio: 8/5)", true},
      {"(prefers-reduced-motion: reduce)", false}, {"(prefers-reduced-motion: no-preference)", true},
      {"(prefers-color-scheme: dark)", false}, {"(prefers-color-scheme: light)", true},
      {"(forced-colors: none)", true}, {"(forced-colors: active)", false},
      {"(hover: hover)", true}, {"(pointer: fine)", true}, {"(color)", true},
      {"(400px <= width <= 1200px)", true}, {"(width > 1000px)", false}, {"(width = 1000px)", true},
      {"(1200px < width)", false}, {"(width < 10vw)", true},
      {"screen and (max-width: 500px), (min-width: 900px)", true},
      {"(min-width: 500px) or (max-width: 100px)", true}, {"screen and (max-width: 100px)", false},
      {"(min-width: calc(500px + 10em))", true}, {"(min-width: calc(10px / 0))", true},
      {"(max-width: calc((100px + 2em) * 2))", false}, {"(min-width: calc(2 * (400px + 100px)))", true},
      {"not screen and (max-width: 500px)", true}, {"not (min-width: 2000px) or (min-width: 10px)", false},
      {"((max-width: 10px))", true}, {"((min-width: 10px) and (max-width: 20px))", false},
      {"screen and (min-width: 10px", false}, {"print, ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(css::media_query_matches(c.query, 1000), c.matches) << c.query;
}

// With no screen known, device features read the window: a 1280 x 900
// window is not a 5 inch device.
TEST(MediaQuery, DeviceFeaturesAndTheWindowHeight) {
  struct Case {
    const char* query;
    bool matches;
  };
  // 5in is 480px, well below the width of 1000. The misspelt "max-devicewidth" is an unknown
  // feature and therefore matches.
  const Case modelled[] = {
      {"(max-device-width: 5in)", false}, {"(min-device-width: 1000px)", true}, {"(device-width: 1000px)", true},
      {"(max-device-height: 624px)", false}, {"(device-aspect-ratio: 8/5)", true},
      {"(min-device-aspect-ratio: 2/1)", false}, {"(device-width > 480px)", true}, {"(device-width < 480px)", false},
      {"(max-devicewidth: 5in)", true},
  };
  for (const Case& c : modelled) EXPECT_EQ(css::media_query_matches(c.query, 1000), c.matches) << c.query;
  // From here the height is 900 whatever the width, so a width of 1280 is landscape and 800 is
  // portrait.
  css::set_window_height(900);
  const Case windowed[] = {
      {"(max-device-width: 5in)", false}, {"(height: 900px)", true}, {"(min-height: 901px)", false},
      {"(device-height: 900px)", true}, {"(orientation: landscape)", true}, {"(height > 625px)", true},
  };
  for (const Case& c : windowed) EXPECT_EQ(css::media_query_matches(c.query, 1280), c.matches) << c.query;
  EXPECT_TRUE(css::media_query_matches("(orientation: portrait)", 800));
  // Zero returns to the derived height: 800 * 5 / 8 is 500.
  css::set_window_height(0);
  EXPECT_TRUE(css::media_query_matches("(height: 500px)", 800));
}

TEST(MediaQuery, ColorSchemeAndCalc) {
  css::set_preferred_color_scheme(true);
  EXPECT_TRUE(css::eval_media_query("(prefers-color-scheme: dark)", 1000));
  // Reset at once, since other tests expect the light scheme.
  css::set_preferred_color_scheme(false);
  // Multiplication binds first: 16 + 32 * 2 - 4 is 76.
  EXPECT_FLOAT_EQ(*css::media_calc("1em + 2rem*2 - 4px"), 76);
  EXPECT_FALSE(css::media_calc("1px +").has_value());
  // A leading minus is not accepted; the other refusals are a missing operand, an unclosed
  // parenthesis and two values without an operator.
  EXPECT_FALSE(css::media_calc("-1px").has_value());
  EXPECT_FALSE(css::media_calc("(1px").has_value());
  EXPECT_FALSE(css::media_calc("1px 2px").has_value());
  // The viewport height never drops below 1.
  EXPECT_TRUE(css::eval_media_query("(height: 1px)", 0));
}

// A width of 1000 would satisfy "min-width: 1px" anyway, so these checks mainly show that deep
// input returns at all without exhausting the stack. Container conditions answer false at such
// depth, media queries true.
TEST(MediaQuery, DeepNestingIsBounded) {
  std::string deep(200000, '(');
  deep += "min-width: 1px";
  deep += std::string(200000, ')');
  EXPECT_TRUE(css::eval_media_query(deep, 1000));  // an unknown feature name
  std::string calc = "(min-width: calc(" + std::string(100000, '(') + "1px" + std::string(100000, ')') + "))";
  EXPECT_TRUE(css::eval_media_query(calc, 1000));
  std::string groups;
  // Each piece opens two parentheses and closes one, so 5000 pieces need 5000 closing ones at the
  // end.
  for (int i = 0; i < 5000; ++i) groups += "((min-width: 1px) and ";
  groups += "(min-width: 1px)" + std::string(5000, ')');
  // Each group splits at "and"; the pieces are features with unknown names.
  EXPECT_TRUE(css::eval_media_query(groups, 1000));
}

}  // namespace
