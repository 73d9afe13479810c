/*
 * Checks the conversion of absolute lengths to px, the number syntax beneath it, and style
 * settings that are held per thread. Lengths relative to a font, a box or the viewport are
 * refused, not guessed at. The settings outlive a test, so the test that changes them puts them
 * back.
 */
#include "css/length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "css/style_settings.h"

namespace {

TEST(Length, AbsoluteUnits) {
  struct Case {
    const char* text;
    float px;
  };
  // An inch is 96px, so a cm is 96 / 25.4 * 10 px and a Q, a quarter of a millimetre, is 96 /
  // 101.6 px.
  const Case cases[] = {{"12px", 12},       {" 1in ", 96},      {"2pc", 32},         {"72pt", 96},
                        {"2.54cm", 96},     {"-5mm", -5 * 96.0f / 25.4f},            {"4Q", 4 * 96.0f / 101.6f},
                        {"4q", 4 * 96.0f / 101.6f}, {"12PX", 12},  {"1e1px", 10},      {"12 px", 12},
                        {"+.5px", 0.5f},    {"3.px", 3}};
  for (const Case& c : cases) {
    auto v = css::parse_length(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_FLOAT_EQ(*v, c.px) << c.text;
  }
  // A bare number is refused, zero included, because it has no unit.
  for (const char* text : {"0", "12", "12em", "50%", "10vw", "px", "abc", "", "1 2px", "1e px", "--1px", "1.2.3px"})
    EXPECT_FALSE(css::parse_length(text).has_value()) << text;
  // unit_to_px takes the unit as spelled, so "PX" is refused here although parse_length accepts
  // "12PX".
  EXPECT_FALSE(css::unit_to_px(1, "PX").has_value());
  EXPECT_FLOAT_EQ(*css::unit_to_px(1, "Q"), 96.0f / 101.6f);
}

TEST(Length, NumberSyntax) {
  // A number beyond the float range becomes infinity and one too small becomes zero; neither is a
  // syntax error.
  EXPECT_TRUE(std::isinf(*css::parse_number("1e60")));
  EXPECT_EQ(*css::parse_number("1e-60"), 0.0f);
  EXPECT_TRUE(std::isnan(*css::parse_number("NaN")));
  EXPECT_EQ(*css::parse_number("-Infinity"), -INFINITY);
  // Passing false refuses the spelled-out non-finite values.
  EXPECT_FALSE(css::parse_number("inf", false).has_value());
  EXPECT_FALSE(css::parse_number(" 1").has_value());
  EXPECT_FALSE(css::parse_number("0x10").has_value());
}

TEST(StyleSettings, PerThread) {
  EXPECT_FALSE(css::preferred_color_scheme());
  css::set_preferred_color_scheme(true);
  // Starts as true so that false can only come from the other thread's own setting; join() makes
  // the write visible before it is read.
  bool other = true;
  std::thread([&] { other = css::preferred_color_scheme(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(css::preferred_color_scheme());
  css::set_preferred_color_scheme(false);

  css::set_element_hiding_sheet("a { display: none }");
  // The second sheet replaces the first and is not appended to it.
  css::set_element_hiding_sheet(".ad { display: none }");
  EXPECT_EQ(css::element_hiding_sheet(), ".ad { display: none }");
  css::set_element_hiding_sheet("");
  EXPECT_EQ(css::element_hiding_sheet(), "");
}

}  // namespace
