/*
 * Feeds colour texts to paint's colour functions and compares the float channels with expected
 * values or with another spelling of the same colour. Each text enters through `read`, which picks
 * between the relative-colour parser and the general one and hands both `fake_resolver` for the
 * colours nested inside. The resolver chooses in the same way and passes itself on, so nested
 * texts recurse between parser and resolver. Later tests call the smaller parsing steps directly,
 * then probe the nesting limit and extreme numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "paint/color_spaces.h"

namespace {

using paint::ColorF;

// Returns a few named colours exactly and reads function texts through the
// colour functions again, as the builder's resolver would.
std::optional<ColorF> fake_resolver(std::string_view text) {
  if (text == "red") return ColorF{1, 0, 0, 1};
  if (text == "blue") return ColorF{0, 0, 1, 1};
  if (text == "white") return ColorF{1, 1, 1, 1};
  if (text == "black") return ColorF{0, 0, 0, 1};
  // The one named colour that is not opaque: with it a relative colour can show whether it takes
  // over its source's alpha.
  if (text == "halfred") return ColorF{1, 0, 0, 0.5f};
  // Must come before the plain parenthesis test, because a relative colour contains "(" too and
  // would otherwise go to `parse_color`.
  if (text.find("(from ") != std::string_view::npos) return paint::parse_color_function(text, fake_resolver);
  if (text.find('(') != std::string_view::npos) return paint::parse_color(text, fake_resolver);
  // Unknown names such as "green" or "nosuch" end here, and the surrounding function is expected
  // to refuse as a whole.
  return std::nullopt;
}

// Repeats the resolver's routing but leaves out its names, so a bare name at the outermost level
// goes to `parse_color` and not to the table above.
std::optional<ColorF> read(std::string_view text) {
  if (text.find("(from ") != std::string_view::npos) return paint::parse_color_function(text, fake_resolver);
  return paint::parse_color(text, fake_resolver);
}

// Both sides must agree on whether there is a colour before channels are compared. The fatal
// assertion leaves only this helper, so the caller's loop still runs its remaining rows. A
// tolerance of 0 demands equal floats.
void expect_near(const std::optional<ColorF>& got, const std::optional<ColorF>& want, float tolerance,
                 const std::string& text) {
  ASSERT_EQ(got.has_value(), want.has_value()) << text;
  // Both are empty here, a refusal that was expected; dereferencing them below would be undefined.
  if (!want) return;
  EXPECT_NEAR(got->r, want->r, tolerance) << text;
  EXPECT_NEAR(got->g, want->g, tolerance) << text;
  EXPECT_NEAR(got->b, want->b, tolerance) << text;
  EXPECT_NEAR(got->a, want->a, tolerance) << text;
}

TEST(ColorFunctions, ParseCases) {
  const std::optional<ColorF> none;
  struct Case {
    const char* text;
    std::optional<ColorF> expected;
    float tolerance;
  };
  // Mix weights, traced: 20% and 60% sum to 0.8 and are divided by it, giving 0.25 and 0.75. A
  // single weight leaves the rest to the other colour, 150% counts as 100%, and two zeros fall
  // back to an even mix. In hwb, 60% and 60% sum to 1.2, so the gray is 0.6 / 1.2 = 0.5. Surplus
  // components or mix operands are ignored, while missing ones refuse the text.
  const Case cases[] = {
      // Letter case and "none".
      {"OKLAB(1 0 0)", ColorF{1, 1, 1, 1}, 1e-6f},
      {"  oklab(1 0 0)\t", ColorF{1, 1, 1, 1}, 1e-6f},
      {"oklab(none 0 0)", ColorF{0, 0, 0, 1}, 1e-6f},
      // Token counts and the comma syntax.
      {"lab(50 20)", none, 0},
      {"lab(50, 20, 30)", none, 0},
      {"lab(50 20 30 99)", read("lab(50 20 30)"), 0},
      {"lab(50 20 30", none, 0},
      {"lab()", none, 0},
      // Alpha and hue units.
      {"oklch(0.7 0.1 180deg / 50%)",
       ColorF{read("oklch(0.7 0.1 180)")->r, read("oklch(0.7 0.1 180)")->g, read("oklch(0.7 0.1 180)")->b, 0.5f}, 0},
      {"oklch(0.7 0.1 180degdeg)", read("oklch(0.7 0.1 180)"), 0},
      {"oklch(0.7 0.1 180 / x)", read("oklch(0.7 0.1 180)"), 0},
      {"oklch(0.7 0.1 180 / 2)", read("oklch(0.7 0.1 180)"), 0},
      {"oklch(0.7 0.1 3.14rad)", none, 0},
      {"oklch(0.7 0.1 0.5turn)", none, 0},
      {"oklch(calc(0.5) 0.1 20)", none, 0},
      // Percentage references.
      {"lab(50% 0 0)", read("lab(50 0 0)"), 0},
      {"oklab(50% 0 0)", read("oklab(0.5 0 0)"), 0},
      {"lch(50 100% 0)", read("lch(50 150 0)"), 0},
      {"oklch(100% 100% 0)", read("oklch(1 0.4 0)"), 0},
      // hwb normalises whiteness and blackness when they sum above 1.
      {"hwb(0 60% 60%)", ColorF{0.5f, 0.5f, 0.5f, 1}, 1e-6f},
      {"hwb(0 0.6 0.6)", ColorF{0.5f, 0.5f, 0.5f, 1}, 1e-6f},
      {"hwb(120 0% 0%)", ColorF{0, 1, 0, 1}, 1e-6f},
      // color() spaces.
      {"color(display-p3 1 0 0)", ColorF{1, 0, 0, 1}, 1e-6f},
      {"color(xyz 0.5 0.5 0.5)", ColorF{0.5f, 0.5f, 0.5f, 1}, 0},
      {"color(srgb 2 -1 0.25)", ColorF{1, 0, 0.25f, 1}, 0},
      {"color(srgb-linear 0.5 0.5 0.5)", ColorF{0.7354f, 0.7354f, 0.7354f, 1}, 1e-4f},
      {"color(srgb-linear 0.5 0.5)", none, 0},
      // color-mix() weights.
      {"color-mix(in srgb, red, blue)", ColorF{0.5f, 0, 0.5f, 1}, 1e-6f},
      {"color-mix(in srgb, red 30%, blue)", ColorF{0.3f, 0, 0.7f, 1}, 1e-6f},
      {"color-mix(in srgb, 30% red, blue)", ColorF{0.3f, 0, 0.7f, 1}, 1e-6f},
      {"color-mix(in srgb, red, blue 30%)", ColorF{0.7f, 0, 0.3f, 1}, 1e-6f},
      {"color-mix(in srgb, red 20%, blue 60%)", ColorF{0.25f, 0, 0.75f, 1}, 1e-6f},
      {"color-mix(in srgb, red 0%, blue 0%)", ColorF{0.5f, 0, 0.5f, 1}, 1e-6f},
      {"color-mix(in srgb, red 150%, blue)", ColorF{1, 0, 0, 1}, 1e-6f},
      {"color-mix(in oklch longer hue, red, blue)", read("color-mix(in oklch, red, blue)"), 0},
      // color-mix() structure.
      {"color-mix(srgb, red, blue)", none, 0},
      {"color-mix(in srgb, red)", none, 0},
      {"color-mix(in , red, blue)", none, 0},
      {"color-mix(in srgb, red, green)", none, 0},
      {"color-mix(in srgb, red, blue, white)", ColorF{0.5f, 0, 0.5f, 1}, 1e-6f},
      {"color-mix(in srgb, color-mix(in srgb, red, blue), white)", ColorF{0.75f, 0.5f, 0.75f, 1}, 1e-6f},
      // Relative colours.
      {"rgb(from red b g r)", ColorF{0, 0, 1, 1}, 0},
      {"rgb(from halfred r g b / alpha)", ColorF{1, 0, 0, 0.5f}, 0},
      {"rgb(from halfred r g b)", ColorF{1, 0, 0, 0.5f}, 0},
      {"rgb(from red r g b / 25%)", ColorF{1, 0, 0, 0.25f}, 0},
      {"rgb(from red r g b / x)", ColorF{1, 0, 0, 1}, 0},
      {"rgb(from red 50% g 255)", ColorF{0.5f, 0, 1, 1}, 1e-6f},
      {"rgb(from lab(50 0 0) r g b)", read("lab(50 0 0)"), 1e-6f},
      {"rgb (from red r g b)", none, 0},
      {"hsl(from red h s l)", none, 0},
      {"rgb(from red r g)", none, 0},
      {"rgb(from red r g q)", none, 0},
      {"rgb(from nosuch r g b)", none, 0},
      {"rgb(from red)", none, 0},
      {"lab(from red l a b)", ColorF{1, 0, 0, 1}, 1e-4f},
      {"oklch(from red l c h)", ColorF{1, 0, 0, 1}, 1e-4f},
      {"oklch(from blue l 0 h)", read("oklch(0.452 0 264)"), 1e-3f},
  };
  for (const Case& c : cases) expect_near(read(c.text), c.expected, c.tolerance, c.text);
}

TEST(ColorFunctions, InnerSteps) {
  // The second argument is the value that 100% stands for; "none" is 0 whatever it is.
  EXPECT_EQ(paint::parse_component(" none ", 5), 0.0f);
  // 50 / 100 × 4 = 2, and the space before the percent sign does no harm.
  EXPECT_EQ(paint::parse_component("50 %", 4), 2.0f);
  // A unit without a number is refused, not read as 0.
  EXPECT_EQ(paint::parse_component("%", 4), std::nullopt);
  EXPECT_EQ(paint::parse_component("10degdeg", 4), 10.0f);
  EXPECT_EQ(paint::parse_component("1e1", 4), 10.0f);
  // Blanks are trimmed at the ends only; one between digits makes the component unreadable.
  EXPECT_EQ(paint::parse_component("1 0", 4), std::nullopt);

  // The text before the slash comes back untrimmed, with its trailing space, and the alpha is
  // clamped to 0..1: 150% gives 1 and -1 gives 0. Without a slash the alpha is 1.
  auto [components, alpha] = paint::split_alpha("1 2 3 / 150%");
  EXPECT_EQ(components, "1 2 3 ");
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(paint::split_alpha("1 2 3 / -1").second, 0.0f);
  EXPECT_EQ(paint::split_alpha("1 2 3").second, 1.0f);

  using Pieces = std::vector<std::string_view>;
  // Commas inside parentheses do not split, pieces keep their leading blanks, and an empty piece
  // in the middle is kept so that later pieces hold their positions.
  EXPECT_EQ(paint::split_top_level_commas("a, f(b, c),, d"), (Pieces{"a", " f(b, c)", "", " d"}));
  // Unlike an empty piece in the middle, a blank one at the end is dropped.
  EXPECT_EQ(paint::split_top_level_commas("a, "), (Pieces{"a"}));
  // The stray ")" upsets the nesting depth, so the comma after it no longer counts as top level
  // and the text stays whole.
  EXPECT_EQ(paint::split_top_level_commas(")a, b"), (Pieces{")a, b"}));

  // Both trailing percentages are taken off the colour, and the last one written supplies the
  // weight, 0.2.
  paint::MixOperand operand = paint::parse_mix_operand(" rgb(1 2 3)  10% 20% ");
  EXPECT_EQ(operand.color, "rgb(1 2 3)");
  EXPECT_FLOAT_EQ(*operand.percentage, 0.2f);
  // A missing weight stays empty and does not become 0, because "red 0%" and "red" mix
  // differently.
  EXPECT_EQ(paint::parse_mix_operand("red").percentage, std::nullopt);
  // The percentage belongs to the inner function and is not at an end of the operand, so it stays
  // part of the colour.
  EXPECT_EQ(paint::parse_mix_operand("f(10%) x").color, "f(10%) x");
}

TEST(ColorFunctions, ChannelKeywords) {
  // The function name decides which keywords exist and on what scale. The tests below change only
  // that name and keep the same source colour.
  paint::RelativeColorContext context{"oklch", ColorF{1, 0, 0, 0.25f}, {1, 0, 0}};
  EXPECT_EQ(paint::channel_keyword(context, "alpha"), 0.25f);
  EXPECT_NEAR(*paint::channel_keyword(context, "l"), 0.628f, 1e-3f);
  EXPECT_NEAR(*paint::channel_keyword(context, "c"), 0.2577f, 1e-3f);
  EXPECT_NEAR(*paint::channel_keyword(context, "h"), 29.23f, 0.05f);
  EXPECT_EQ(paint::channel_keyword(context, "a"), std::nullopt);
  context.function = "rgb";
  // In rgb the channels run to 255, so the source's red of 1 reads as 255.
  EXPECT_EQ(paint::channel_keyword(context, "r"), 255.0f);
  EXPECT_EQ(paint::channel_keyword(context, "l"), std::nullopt);
  context.function = "hwb";
  // No channel is offered for hwb, not even the hue that oklch answers to.
  EXPECT_EQ(paint::channel_keyword(context, "h"), std::nullopt);
}

// Depth 2 gives "color-mix(in srgb, color-mix(in srgb, red, red), red)". Red mixed with red stays
// red, so an accepted text compares exactly at any depth.
std::string nested_mix(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "color-mix(in srgb, ";
  text += "red";
  for (int i = 0; i < depth; ++i) text += ", red)";
  return text;
}

TEST(ColorFunctions, NestingIsBounded) {
  // The limit itself is still accepted and one level more is refused. The resolver receives
  // nothing but text, so the depth has to be counted outside its arguments.
  EXPECT_EQ(read(nested_mix(paint::kMaxColorFunctionNesting)), (ColorF{1, 0, 0, 1}));
  EXPECT_EQ(read(nested_mix(paint::kMaxColorFunctionNesting + 1)), std::nullopt);
  // The count is released again: a shallow text reads after a refused one.
  EXPECT_EQ(read("color-mix(in srgb, red, blue)"), (ColorF{0.5f, 0, 0.5f, 1}));
  std::string relative = "red";
  // Each round wraps the previous text as the source of a new relative colour, which sends the
  // recursion through `parse_color_function` instead.
  for (int i = 0; i < 17; ++i) relative = "rgb(from " + relative + " r g b)";
  EXPECT_EQ(read(relative), std::nullopt);
  // The refusal has to come from the count, long before 20000 levels of recursion could use up the
  // stack.
  EXPECT_EQ(read(nested_mix(20000)), std::nullopt);
}

// Such numbers must still yield a colour, with its channels brought into range, and not a refusal.
TEST(ColorFunctions, HostileNumbersStayInRange) {
  for (const char* text :
       {"lab(nan nan nan)", "oklch(inf inf inf)", "lch(1e38 1e38 1e38)", "hwb(nan 0 0)", "color(srgb nan inf -inf)",
        "color-mix(in oklch, red nan%, blue)", "oklab(-infinity 0 0 / nan)"}) {
    std::optional<ColorF> c = read(text);
    ASSERT_TRUE(c.has_value()) << text;
    // Written as two comparisons that must hold, so NaN fails as well: it compares false with
    // everything.
    for (float v : {c->r, c->g, c->b}) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << text << " " << v;
  }
}

}  // namespace
