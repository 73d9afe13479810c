/*
 * Checks how CSS colour texts become byte colours, from hexadecimal digits and names to rgb, hsl,
 * light-dark and the colour functions. Most tests are tables whose rows go through the fixture's
 * `check`, which wants either exact bytes or a refusal. The preferred colour scheme is shared
 * state outside the fixture, so it is put back after each test. The last tests compare the float
 * readings with the byte reading and confirm that all nested forms draw on one depth count.
 */
#include "paint/color_parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "css/style_settings.h"

namespace {

using paint::Color;

// An empty `expected` means that the text must be refused.
struct Case {
  const char* text;
  std::optional<Color> expected;
};

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

class ColorParse : public ::testing::Test {
 protected:
  // The scheme outlives a test, and this runs even after a failed assertion. Left dark, it would
  // make later tests pick the second colour of light-dark().
  void TearDown() override { css::set_preferred_color_scheme(false); }
  // The fatal assertion returns from here only, so the remaining rows of a table still run. The
  // quotes in its message make blank and empty texts visible.
  static void check(const Case& c) {
    std::optional<Color> got = paint::parse_css_color(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (got) {
      EXPECT_EQ(got->r, c.expected->r) << c.text;
      EXPECT_EQ(got->g, c.expected->g) << c.text;
      EXPECT_EQ(got->b, c.expected->b) << c.text;
      EXPECT_EQ(got->a, c.expected->a) << c.text;
    }
  }
};

TEST_F(ColorParse, HexadecimalForms) {
  // Short forms double each digit: "a" becomes aa, 170, and a fourth digit "d" gives alpha 221.
  // Signs are refused although many number readers accept them. The literal with the accented
  // letter is split because the "f" after it would otherwise join the escape. It has three
  // characters but four bytes, both valid lengths, so only the check of the digits can refuse it.
  const Case cases[] = {
      {"#abc", Color{170, 187, 204, 255}},
      {"#abcd", Color{170, 187, 204, 221}},
      {"#0000", Color{0, 0, 0, 0}},
      {"#AbCdEf", Color{171, 205, 239, 255}},
      {"#ff000080", Color{255, 0, 0, 128}},
      {"  #fff  ", kWhite},
      {"#12345", std::nullopt},
      {"#+f+f+f", std::nullopt},
      {"#ggg", std::nullopt},
      {"#", std::nullopt},
      {"#1234567", std::nullopt},
      {"#f\xc3\xa9"
       "f",
       std::nullopt},
      // The hexadecimal branch never falls through to the keywords.
      {"#red", std::nullopt},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ColorParse, NamedColours) {
  // Letter case is ignored and white space trimmed at the ends, but not inside a name, so "re d"
  // fails. "currentcolor" is refused because its value depends on the element and no fixed bytes
  // can stand for it.
  const Case cases[] = {
      {" RED ", kRed},
      {"Red", kRed},
      {"\xc2\xa0red\xe2\x80\x83", kRed},  // Unicode white space trims
      {"snow", Color{255, 250, 250, 255}},
      {"ivory", Color{255, 255, 240, 255}},
      {"transparent", Color{0, 0, 0, 0}},
      {"cornflowerblue", Color{100, 149, 237, 255}},
      {"gray", Color{128, 128, 128, 255}},
      {"green", Color{0, 128, 0, 255}},
      {"slategrey", Color{112, 128, 144, 255}},
      {"rebeccapurple", Color{102, 51, 153, 255}},
      {"aliceblue", Color{240, 248, 255, 255}},
      {"lightgoldenrodyellow", Color{250, 250, 210, 255}},
      {"yellowgreen", Color{154, 205, 50, 255}},
      {"currentcolor", std::nullopt},
      {"re d", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ColorParse, RgbFunction) {
  // Channels and alpha are cut off, not rounded: 50% is 127.5 and gives 127, and 254.99 gives 254.
  // Values outside the range clamp, so 300 is 255 and -5 is 0. An unreadable channel or alpha
  // counts as 0, which makes "rgb(1, 2, 3, x)" fully transparent and not a refusal. A fifth piece
  // is ignored.
  const Case cases[] = {
      {"rgb(255 0 0 / 50%)", Color{255, 0, 0, 127}},
      {"rgba(0,0,0,0.5)", Color{0, 0, 0, 127}},
      {"rgb(300, -5, 0)", kRed},
      {"rgb(50%, 0, 0)", Color{127, 0, 0, 255}},
      {"RGB( 10 , 20 , 30 )", Color{10, 20, 30, 255}},
      {"rgb(10.9, 0.5, 254.99)", Color{10, 0, 254, 255}},
      {"rgb(x, 10, 20)", Color{0, 10, 20, 255}},
      {"rgb(1, 2, 3, x)", Color{1, 2, 3, 0}},
      {"rgb(1, 2, 3, 2)", Color{1, 2, 3, 255}},
      {"rgb(1, 2, 3, 0.5, 9)", Color{1, 2, 3, 127}},
      {"rgba(1 2 3)", Color{1, 2, 3, 255}},
      {"rgb(1e2, 1e-2, 0)", Color{100, 0, 0, 255}},
      // Too few pieces fall through to the colour functions, which refuse.
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3", std::nullopt},
      // Unreadable and extreme numbers never reach a conversion out of range.
      {"rgb(nan, inf, -inf)", Color{0, 255, 0, 255}},
      {"rgb(1e39, -1e39, nan%)", Color{255, 0, 0, 255}},
      {"rgb(0, 0, 0, nan)", Color{0, 0, 0, 0}},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ColorParse, HslFunction) {
  // Here the channels round while alpha is still cut off: 50% gray is 127.5 and gives 128, but
  // alpha 0.5 gives 127. Hues wrap, so -120 is 240, blue. For 210, 50%, 40% the chroma is 0.4 and
  // the base 0.2, giving 0.2, 0.4, 0.6, or 51, 102, 153. An unreadable or infinite hue counts as
  // 0, hence the red rows.
  const Case cases[] = {
      {"hsl(120deg, 100%, 50%)", Color{0, 255, 0, 255}},
      {"hsl(-120, 100%, 50%)", kBlue},
      {"hsl(360, 100%, 50%)", kRed},
      {"hsl(720deg 100% 50%)", kRed},
      {"hsla(0, 100%, 50%, 0.5)", Color{255, 0, 0, 127}},
      {"hsl(0 100% 50% / 25%)", Color{255, 0, 0, 63}},
      {"hsl(0, 100, 50)", kRed},  // no "%" is needed
      {"hsl(0, 0%, 50%)", Color{128, 128, 128, 255}},
      {"hsl(30, 100%, 50%)", Color{255, 128, 0, 255}},
      {"hsl(210, 50%, 40%)", Color{51, 102, 153, 255}},
      {"hsl(x, 100%, 50%)", kRed},
      {"hsl(0.5turn, 100%, 50%)", kRed},
      // Saturation and lightness clamp to 0..100% first.
      {"hsl(120, 200%, 25%)", Color{0, 128, 0, 255}},
      {"hsl(0, -50%, 50%)", Color{128, 128, 128, 255}},
      {"hsl(0, 100%, 150%)", kWhite},
      {"hsl(0, 1e38%, 1e38%)", kWhite},
      {"hsl(0, nan%, 50%)", Color{128, 128, 128, 255}},
      {"hsl(inf, 100%, 50%)", kRed},
      {"hsl(0, 100%)", std::nullopt},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ColorParse, LightDarkFollowsTheScheme) {
  // These rows need the light scheme, so they run before the switch below. The first colour is
  // chosen, and if it cannot be read the whole text is refused with no fallback to the second. The
  // commas inside rgb(1,2,3) do not separate the two choices.
  const Case light[] = {
      {"light-dark(white, black)", kWhite},
      {"light-dark(rgb(1,2,3), red)", Color{1, 2, 3, 255}},
      {"LIGHT-DARK( red , blue )", kRed},
      {"light-dark(light-dark(red, blue), black)", kRed},
      {"light-dark(nosuch, black)", std::nullopt},
      {"light-dark(red)", std::nullopt},
      {"light-dark()", std::nullopt},
  };
  for (const Case& c : light) check(c);
  // Changes the scheme for every later reading until the fixture restores it.
  css::set_preferred_color_scheme(true);
  // The same texts now give their second colour, and a nested light-dark() follows the same scheme
  // at each level.
  const Case dark[] = {
      {"light-dark(white, black)", kBlack},
      {"light-dark(rgb(1,2,3), red)", kRed},
      {"light-dark(red, light-dark(white, #00f))", kBlue},
  };
  for (const Case& c : dark) check(c);
}

TEST_F(ColorParse, FunctionFormsGoToTheColourFunctions) {
  // Alpha rounds on this route: 0.5 gives 128, where rgb(0 0 0 / 0.5) in the plain form would give
  // 127. An operand may be any text the byte reader knows. Under the light scheme light-dark(red,
  // blue) is red, and mixed with white it becomes 1, 0.5, 0.5, or 255, 128, 128.
  const Case cases[] = {
      {"oklab(1 0 0)", kWhite},
      {"oklab(0 0 0 / 0.5)", Color{0, 0, 0, 128}},
      {"rgb(from red b g r)", kBlue},
      {"rgb(from #0000ff80 r g b)", Color{0, 0, 255, 128}},
      {"lab(from red l a b)", kRed},
      {"color-mix(in srgb, red, blue)", Color{128, 0, 128, 255}},
      {"color-mix(in srgb, light-dark(red, blue), white)", Color{255, 128, 128, 255}},
      {"color-mix(in srgb, red 150%, blue)", kRed},
      {"hwb(120 0% 0%)", Color{0, 255, 0, 255}},
      {"color(srgb 1 0.5 0)", Color{255, 128, 0, 255}},
      {"rgb (from red r g b)", std::nullopt},
      {"lab(50, 0, 0)", std::nullopt},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(ColorParse, FloatsAreBytesOver255) {
  // The floats are derived from the byte colour: 20% alpha becomes byte 51 first and then 51 /
  // 255. That is why an exact comparison holds.
  std::optional<paint::ColorF> f = paint::parse_color_floats("rgb(51 102 255 / 20%)");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(*f, (paint::ColorF{0.2f, 0.4f, 1.0f, 51 / 255.0f}));
  EXPECT_EQ(paint::parse_color_floats("nope"), std::nullopt);
  // The unrounded reading keeps a colour function's own channels.
  auto none = [](std::string_view) { return std::optional<paint::ColorF>(); };
  // The light scheme picks the first colour, in capitals here. It must equal the direct reading
  // exactly, which a detour through bytes would spoil.
  EXPECT_EQ(paint::parse_css_color_unrounded("light-dark(OKLAB(0.5 0 0), red)"),
            paint::parse_color("oklab(0.5 0 0)", none));
  // Hexadecimal digits already are bytes, so nothing is lost by rounding and both readings agree.
  EXPECT_EQ(paint::parse_css_color_unrounded("#336699"), paint::parse_color_floats("#336699"));
}

// nest("light-dark(", "red", ", blue)", 2) gives "light-dark(light-dark(red, blue), blue)". An
// empty `close` builds texts that are never closed. The depth must not be negative, since it is
// multiplied as an unsigned size for the reservation.
std::string nest(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  std::string text;
  text.reserve((open.size() + close.size()) * depth + inner.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST_F(ColorParse, NestingIsBoundedAcrossEveryRoute) {
  // Each route is tried at exactly this depth, which must pass, and one level deeper, which must
  // not. The inner text sits where the light scheme or the mix passes red through unchanged, so
  // every accepted text gives red.
  const int limit = paint::kMaxColorFunctionNesting;
  EXPECT_EQ(paint::parse_css_color(nest("light-dark(", "red", ", blue)", limit)), kRed);
  EXPECT_EQ(paint::parse_css_color(nest("light-dark(", "red", ", blue)", limit + 1)), std::nullopt);
  EXPECT_EQ(paint::parse_css_color(nest("color-mix(in srgb, ", "red", ", red)", limit)), kRed);
  EXPECT_EQ(paint::parse_css_color(nest("color-mix(in srgb, ", "red", ", red)", limit + 1)), std::nullopt);
  EXPECT_EQ(paint::parse_css_color(nest("rgb(from ", "red", " r g b)", limit)), kRed);
  EXPECT_EQ(paint::parse_css_color(nest("rgb(from ", "red", " r g b)", limit + 1)), std::nullopt);
  // The routes share one count.
  std::string mixed = "red";
  // Even rounds wrap in color-mix() and odd ones in light-dark(), one layer over the limit in
  // total. Each kind supplies only about half the layers, so separate counts would let the text
  // through.
  for (int i = 0; i < limit + 1; ++i) {
    mixed = i % 2 ? "light-dark(" + mixed + ", red)" : "color-mix(in srgb, " + mixed + ", red)";
  }
  EXPECT_EQ(paint::parse_css_color(mixed), std::nullopt);
  // Deep texts are refused without exhausting the stack, and the count is
  // back to zero afterwards.
  EXPECT_EQ(paint::parse_css_color(nest("light-dark(", "red", ", blue)", 10000)), std::nullopt);
  EXPECT_EQ(paint::parse_css_color(nest("color-mix(in srgb, ", "red", ", red)", 100000)), std::nullopt);
  // The unclosed form must be refused as well, however many levels it opens.
  EXPECT_EQ(paint::parse_css_color(nest("light-dark(", "red", "", 10000)), std::nullopt);
  EXPECT_EQ(paint::parse_css_color("light-dark(red, blue)"), kRed);
  // A refusal does not outlive its reading, whichever entry starts the next.
  EXPECT_EQ(paint::parse_css_color(nest("light-dark(", "red", ", blue)", limit + 1)), std::nullopt);
  // The refusal just above came through `parse_css_color`, while this reading starts at
  // `parse_color` with the byte-based reader as its resolver. A count left over from the first
  // would refuse this shallow mix.
  EXPECT_EQ(paint::parse_color("color-mix(in srgb, red, blue)", paint::parse_color_floats),
            (paint::ColorF{0.5f, 0, 0.5f, 1}));
}

}  // namespace
