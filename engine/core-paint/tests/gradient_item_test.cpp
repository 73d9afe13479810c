/*
 * Drives gradient parsing from the CSS text to the finished paint item and checks the angle,
 * centre and resolved stops it holds. Most tests call gradient_item and read the matching variant
 * alternative; others call the radial, conic, interpolation and extraction helpers directly to pin
 * down what those steps accept. An empty optional stands for refused text throughout. The linear,
 * radial and conic parsers differ in what they tolerate, so each has its own table.
 */
#include "paint/gradient_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "paint/gradient_geometry.h"

namespace gradient_item_test {

using paint::Color;
using paint::GradientStop;

constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 128, 0, 255};
constexpr paint::Rect kRect{0, 0, 100, 50};

// Reduces stops to plain pairs so that whole lists can be compared with ==. Positions are then
// compared exactly, without a tolerance.
std::vector<std::pair<float, Color>> stops_of(const std::vector<GradientStop>& stops) {
  std::vector<std::pair<float, Color>> out;
  for (const GradientStop& s : stops) out.push_back({s.position, s.color});
  return out;
}

TEST(Gradients, LinearForms) {
  struct Case {
    const char* text;
    // Empty when the text must produce no item; the stops are then not looked at.
    std::optional<float> angle;
    std::vector<std::pair<float, Color>> stops;
  };
  // Without a direction the angle is 180, and an unknown one such as "to middle" falls back to it.
  // A missing position comes from the index alone: green is stop 1 of 0 to 2, so it gets 0.5 even
  // between 10% and 30%. Descending positions are neither sorted nor clamped. This form refuses
  // two positions on one colour and a missing closing parenthesis.
  const Case cases[] = {
      {"linear-gradient(red, blue)", 180, {{0, kRed}, {1, kBlue}}},
      {"linear-gradient(45deg, red, blue)", 45, {{0, kRed}, {1, kBlue}}},
      {"linear-gradient(-90deg, red, blue)", -90, {{0, kRed}, {1, kBlue}}},
      {"linear-gradient(to top right, red, blue)", 45, {{0, kRed}, {1, kBlue}}},
      {"linear-gradient(to middle, red, blue)", 180, {{0, kRed}, {1, kBlue}}},
      {"linear-gradient(0.25turn, red, blue)", std::nullopt, {}},
      {"linear-gradient(red 80%, blue 20%)", 180, {{0.8f, kRed}, {0.2f, kBlue}}},
      {"linear-gradient(red 10%, green, blue 30%)", 180, {{0.1f, kRed}, {0.5f, kGreen}, {0.3f, kBlue}}},
      {"linear-gradient(rgb(255 0 0) 50%, blue)", 180, {{0.5f, kRed}, {1, kBlue}}},
      {"linear-gradient(red 10% 20%, blue)", std::nullopt, {}},
      {"linear-gradient(red, blue", std::nullopt, {}},
      {"-webkit-linear-gradient(red, blue)", std::nullopt, {}},
      {"linear-gradient(red)", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    auto item = paint::gradient_item(c.text, kRect, {});
    // Must be fatal: after a mismatch the code below would dereference an empty optional.
    ASSERT_EQ(item.has_value(), c.angle.has_value()) << c.text;
    if (!item) continue;
    // std::get throws if the item holds another alternative, so this line also checks the gradient
    // kind.
    const auto& g = std::get<paint::LinearGradient>(item->variant());
    EXPECT_EQ(g.angle, *c.angle) << c.text;
    EXPECT_EQ(stops_of(g.stops), c.stops) << c.text;
    EXPECT_EQ(g.rect.width, 100);
  }
  // The diagonal keywords are fixed angles whatever the rectangle.
  auto tall = paint::gradient_item("linear-gradient(to top right, red, blue)", {0, 0, 10, 500}, {});
  EXPECT_EQ(std::get<paint::LinearGradient>(tall->variant()).angle, 45);
}

TEST(Gradients, InterpolationSpaceWritesSixteenths) {
  auto item = paint::gradient_item("linear-gradient(in oklab, red, blue)", kRect, {});
  ASSERT_TRUE(item);
  const auto& g = std::get<paint::LinearGradient>(item->variant());
  // Two stops make one segment cut into 16 equal steps, hence 17 stops. The size check is fatal
  // because the lines below index into the list.
  ASSERT_EQ(g.stops.size(), 17u);
  EXPECT_EQ(g.stops.front().color, kRed);
  EXPECT_EQ(g.stops.back().color, kBlue);
  for (std::size_t i = 0; i < 17; ++i) EXPECT_FLOAT_EQ(g.stops[i].position, static_cast<float>(i) / 16) << i;
  // Oklab's midpoint of red and blue is not the sRGB one (127, 0, 127).
  EXPECT_NE(g.stops[8].color, (Color{127, 0, 127, 255}));

  // The direction and the colour space may share the first argument; the angle must survive when
  // the space is taken out.
  auto right = paint::gradient_item("linear-gradient(to right in oklab, red, blue)", kRect, {});
  ASSERT_TRUE(right);
  EXPECT_EQ(std::get<paint::LinearGradient>(right->variant()).angle, 90);
  EXPECT_EQ(std::get<paint::LinearGradient>(right->variant()).stops.size(), 17u);

  // If a colour can't be read the text comes back unchanged, and gradient_item then refuses it.
  EXPECT_EQ(paint::expand_interpolation_space("linear-gradient(in oklab, red, nosuchcolour)"),
            "linear-gradient(in oklab, red, nosuchcolour)");
  EXPECT_FALSE(paint::gradient_item("linear-gradient(in oklab, red, nosuchcolour)", kRect, {}));
  // The space argument is gone from the rewritten text, and the first stop keeps its 10% position.
  const std::string srgb = paint::expand_interpolation_space("linear-gradient(in srgb, red 10%, rgba(0, 0, 255, 0.5))");
  EXPECT_TRUE(srgb.starts_with("linear-gradient(rgba(255, 0, 0, 1) 10%, rgba(")) << srgb;
  // Alpha passes through a byte: 0.5 * 255 is cut to 127, and 127 / 255 prints as 0.49803922.
  EXPECT_TRUE(srgb.ends_with(", rgba(0, 0, 255, 0.49803922))")) << srgb;
  EXPECT_EQ(paint::expand_interpolation_space(")x(in oklab, red, blue"), ")x(in oklab, red, blue");
}

TEST(Gradients, RadialAndConicForms) {
  auto radial = paint::gradient_item("radial-gradient(circle at 25% 75%, red, blue)", {0, 0, 200, 100}, {});
  ASSERT_TRUE(radial);
  const auto& r = std::get<paint::RadialGradient>(radial->variant());
  EXPECT_FLOAT_EQ(r.center.x, 0.25f);
  EXPECT_FLOAT_EQ(r.center.y, 0.75f);
  EXPECT_EQ(stops_of(r.stops), (std::vector<std::pair<float, Color>>{{0, kRed}, {1, kBlue}}));

  struct Stops {
    const char* text;
    std::optional<std::vector<std::pair<float, Color>>> want;
  };
  // A leading shape or size argument is not counted as a stop, so the remaining colours still span
  // 0 to 1. Green again gets its position from its index, 0.5, and not the 0.55 halfway between
  // 10% and the end.
  const Stops radial_cases[] = {
      {"radial-gradient(red, blue)", {{{0, kRed}, {1, kBlue}}}},
      {"radial-gradient(closest-side, red, blue)", {{{0, kRed}, {1, kBlue}}}},
      {"radial-gradient(40px 20px, red, blue)", {{{0, kRed}, {1, kBlue}}}},
      {"radial-gradient(red 10%, green, blue)", {{{0.1f, kRed}, {0.5f, kGreen}, {1, kBlue}}}},
      {"radial-gradient(red)", std::nullopt},
  };
  for (const Stops& c : radial_cases) {
    auto got = paint::parse_radial_gradient(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(stops_of(*got), *c.want) << c.text;
    }
  }

  struct Conic {
    const char* text;
    float from;
    std::optional<std::vector<std::pair<float, Color>>> want;
  };
  // Positions become fractions of a full circle: 90deg, like 0.25turn, is 0.25, and 200grad is 180
  // degrees, so 0.5. Two positions on one colour make a hard edge, here red and blue both at 0.25.
  // Three positions or an empty argument refuse the whole gradient.
  const Conic conic_cases[] = {
      {"conic-gradient(from 90deg, red, blue)", 90, {{{0, kRed}, {1, kBlue}}}},
      {"conic-gradient(red 0deg 90deg, blue 90deg 180deg)", 0,
       {{{0, kRed}, {0.25f, kRed}, {0.25f, kBlue}, {0.5f, kBlue}}}},
      {"conic-gradient(red 0.25turn, blue)", 0, {{{0.25f, kRed}, {1, kBlue}}}},
      {"conic-gradient(at 10% 10%, rgb(0, 0, 255) 200grad, red)", 0, {{{0.5f, kBlue}, {1, kRed}}}},
      {"conic-gradient(red 1 2 3, blue)", 0, std::nullopt},
      {"conic-gradient(red, , blue)", 0, std::nullopt},
  };
  for (const Conic& c : conic_cases) {
    auto got = paint::parse_conic_gradient(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (!got) continue;
    // The result is a pair: the start angle in degrees, then the stops, whose positions are not
    // shifted by that angle.
    EXPECT_EQ(got->first, c.from) << c.text;
    EXPECT_EQ(stops_of(got->second), *c.want) << c.text;
  }
  auto conic = paint::gradient_item("conic-gradient(from 90deg, red, blue)", kRect, {});
  ASSERT_TRUE(conic);
  EXPECT_FLOAT_EQ(std::get<paint::ConicGradient>(conic->variant()).center.x, 0.5f);
  EXPECT_EQ(std::get<paint::ConicGradient>(conic->variant()).from_deg, 90);
}

TEST(Gradients, RepeatingForms) {
  auto item = paint::gradient_item("repeating-linear-gradient(90deg, red 0px, blue 10px)", {0, 0, 100, 40}, {});
  ASSERT_TRUE(item);
  const auto& g = std::get<paint::LinearGradient>(item->variant());
  EXPECT_EQ(g.angle, 90);
  ASSERT_GE(g.stops.size(), 4u);
  // One repeat as a fraction of the gradient line. At 90 degrees the line is |sin| * 100 + |cos| *
  // 40 = 100px long, so 10px is 0.1.
  const float period = 10.0f / (std::fabs(std::sin(90 * 0.017453292f)) * 100 + std::fabs(std::cos(90 * 0.017453292f)) * 40);
  // The repeats must reach at least one full period past both ends of the line.
  EXPECT_LE(g.stops.front().position, -period + 1e-6f);
  EXPECT_GE(g.stops.back().position, 1 + period - 1e-6f);
  // Neighbours may be equal, because one repeat's blue and the next one's red meet at the same
  // position.
  for (std::size_t i = 1; i < g.stops.size(); ++i) EXPECT_LE(g.stops[i - 1].position, g.stops[i].position);
  // Each repeat adds two stops, so the same colour returns two places later, exactly one period
  // further on.
  for (std::size_t i = 2; i < g.stops.size(); ++i) {
    if (g.stops[i].color == kRed && g.stops[i - 2].color == kRed) {
      EXPECT_NEAR(g.stops[i].position - g.stops[i - 2].position, period, 1e-5f);
    }
  }

  struct Case {
    const char* text;
    bool item;
  };
  // Lengths need a unit unless they are zero, and -0 counts as zero, while the conic form takes a
  // bare 30 as degrees. An empty argument is skipped in the linear form but makes the radial and
  // conic forms fail.
  const Case cases[] = {
      {"repeating-linear-gradient(red 0, blue 10px)", true},
      {"repeating-linear-gradient(red -0, blue 10px)", true},
      {"repeating-linear-gradient(red 5, blue 10px)", false},
      {"repeating-linear-gradient(red, , blue)", true},
      {"repeating-radial-gradient(red, , blue)", false},
      {"repeating-radial-gradient(circle, red 0px, blue 10px)", true},
      {"repeating-conic-gradient(from 45deg, red 0deg, blue 30)", true},
      {"repeating-conic-gradient(red, , blue)", false},
      {"repeating-linear-gradient(red)", false},
      {"repeating-linear-gradient(", false},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::gradient_item(c.text, kRect, {}).has_value(), c.item) << c.text;
  auto empty_arg = paint::gradient_item("repeating-linear-gradient(red, , blue)", kRect, {});
  auto plain = paint::gradient_item("repeating-linear-gradient(red, blue)", kRect, {});
  // The skipped argument leaves no trace: the stops match those of the same text without it.
  EXPECT_EQ(stops_of(std::get<paint::LinearGradient>(empty_arg->variant()).stops),
            stops_of(std::get<paint::LinearGradient>(plain->variant()).stops));
  auto conic = paint::gradient_item("repeating-conic-gradient(from 45deg, red 0deg, blue 90deg)", kRect, {});
  EXPECT_EQ(std::get<paint::ConicGradient>(conic->variant()).from_deg, 45);
}

TEST(Gradients, ExtractGradientAndSplitter) {
  // The result ends at the parenthesis that closes the gradient itself, so nested colour calls
  // stay whole and other layers or repeat keywords are left out. The repeating prefix is kept, and
  // a gradient that is never closed gives nothing.
  EXPECT_EQ(paint::extract_gradient("url(x.png), linear-gradient(red, rgba(0,0,0,0.5)) repeat"),
            "linear-gradient(red, rgba(0,0,0,0.5))");
  EXPECT_EQ(paint::extract_gradient("url(a.png), repeating-linear-gradient(red, rgb(0,0,255)) no-repeat"),
            "repeating-linear-gradient(red, rgb(0,0,255))");
  EXPECT_FALSE(paint::extract_gradient("linear-gradient(red"));
  EXPECT_FALSE(paint::extract_gradient("red"));
  EXPECT_EQ(paint::split_arguments("a,(b,c),d"), (std::vector<std::string>{"a", "(b,c)", "d"}));
  EXPECT_EQ(paint::split_arguments("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace gradient_item_test
