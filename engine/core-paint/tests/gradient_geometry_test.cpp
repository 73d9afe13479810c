/*
 * Checks the text side of gradients through tables of input and expected result: cutting a
 * function into arguments, turning a radial shape and position into fractions of the box, and
 * replacing colour hints with real stops. The cases are independent and share no state. Failure
 * messages carry the input text or a case name, since the loops run many inputs through one
 * expectation. Expected texts are compared exactly, so spacing and number formatting are part of
 * the contract.
 */
#include "paint/gradient_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "paint/color_hints.h"

namespace gradient_geometry_test {

using paint::StopKind;
using paint::StopSpec;
using Texts = std::vector<std::string>;

TEST(GradientGeometry, SplitsArgumentsAtTopLevelCommas) {
  struct Case {
    const char* text;
    Texts want;
  };
  // Empty pieces between commas are kept but a trailing one is dropped, and spaces stay on the
  // pieces for the caller to trim. After an unmatched closing parenthesis the comma no longer
  // splits.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {"", {}},
      {"rgb(0, 0, 0), red", {"rgb(0, 0, 0)", " red"}},
      {") a, b", {") a, b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::split_arguments(c.text), c.want) << c.text;
}

TEST(GradientGeometry, FirstFunctionArgument) {
  struct Case {
    const char* text;
    const char* want;
  };
  // The argument runs from the first opening parenthesis to the first top-level comma or the end,
  // so an unclosed call still gives one. Text with no call and a call with no arguments both give
  // an empty string.
  const Case cases[] = {
      {"radial-gradient(circle at 10px 20px, rgb(0,0,0), red)", "circle at 10px 20px"},
      {"radial-gradient(red", "red"},
      {"no call", ""},
      {"f()", ""},
      {"f( a ,b)", " a "},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::first_function_argument(c.text), c.want) << c.text;
}

TEST(GradientGeometry, RadialShapeAndPosition) {
  struct Case {
    const char* text;
    float w, h;
    // Centre x, centre y, radius x, radius y. The x values are fractions of the width and the y
    // values of the height, so a circle has unequal radii in a box that is not square.
    std::array<float, 4> want;
  };
  // Without a size keyword the radius reaches the farthest corner: from the left top of 200 by 100
  // that is sqrt(200² + 100²) = 223.607px, giving 1.118 of the width and 2.236 of the height. A
  // radius that would be zero becomes 0.001px, as in the closest-corner case at the right edge. An
  // explicit size such as 40px gives the same result as no size, and a zero or negative side still
  // yields finite fractions.
  const Case cases[] = {
      {"red", 200, 100, {0.5f, 0.5f, 0.70710677f, 0.70710677f}},
      {"circle at left top", 200, 100, {0, 0, 1.118034f, 2.236068f}},
      {"circle closest-side at 50px 50%", 200, 100, {0.25f, 0.5f, 0.25f, 0.5f}},
      {"ellipse closest-corner at right", 200, 100, {1, 0.5f, 0.001f / 200, 0.5f}},
      {"ellipse closest-corner", 200, 100, {0.5f, 0.5f, 0.70710677f, 0.70710677f}},
      {"farthest-side at 25% 10px", 200, 100, {0.25f, 0.1f, 0.75f, 0.9f}},
      {"circle farthest-side at 25% 10px", 200, 100, {0.25f, 0.1f, 0.75f, 1.5f}},
      {"at top left", 200, 100, {0.5f, 0.5f, 0.70710677f, 0.70710677f}},
      {"  CIRCLE AT CENTER ", 100, 100, {0.5f, 0.5f, 0.70710677f, 0.70710677f}},
      {"circle 40px", 100, 100, {0.5f, 0.5f, 0.70710677f, 0.70710677f}},
      {"red", 0, 100, {0.5f, 0.5f, 0.5f, 0.70710677f}},
      {"red", 100, -3, {0.5f, 0.5f, 0.70710677f, 0.5f}},
  };
  for (const Case& c : cases) {
    const auto got = paint::radial_gradient_geometry(c.text, c.w, c.h);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-5f) << c.text << " [" << i << "]";
  }
}

TEST(ColorHints, SmoothHintBecomesFifteenStops) {
  // The exponent is ln 0.5 / ln 0.25 = 0.5, which puts the even mix exactly on the hint. For j =
  // 1, t = sqrt(1/16) = 0.25, so red is 255 * 0.75 = 191.25, written as 191.
  const Texts got = paint::expand_color_hints({"red 0%", "25%", "blue 100%"});
  // t = (j / 16)^0.5 from red to blue, at j / 16 of the line.
  const Texts want = {"red 0%",
                      "rgb(191, 0, 64) 6.25%",
                      "rgb(165, 0, 90) 12.5%",
                      "rgb(145, 0, 110) 18.75%",
                      "rgb(128, 0, 128) 25%",
                      "rgb(112, 0, 143) 31.25%",
                      "rgb(99, 0, 156) 37.5%",
                      "rgb(86, 0, 169) 43.75%",
                      "rgb(75, 0, 180) 50%",
                      "rgb(64, 0, 191) 56.25%",
                      "rgb(53, 0, 202) 62.5%",
                      "rgb(44, 0, 211) 68.75%",
                      "rgb(34, 0, 221) 75%",
                      "rgb(25, 0, 230) 81.25%",
                      "rgb(16, 0, 239) 87.5%",
                      "rgb(8, 0, 247) 93.75%",
                      "blue 100%"};
  EXPECT_EQ(got, want);
}

TEST(ColorHints, HintsThatBecomeOneStopOrStay) {
  struct Case {
    const char* name;
    Texts in;
    Texts want;
  };
  // A hint halfway between its neighbours, or one whose neighbours use px and so can't be compared
  // with a percentage, becomes a single even mix at the hint. That mix is cut down to 127, while
  // the fifteen-stop path rounds 127.5 up to 128. A hint lacking a readable colour on either side
  // stays as it was.
  const Case cases[] = {
      {"midpoint", {"red", "50%", "blue"}, {"red", "rgb(127, 0, 127) 50%", "blue"}},
      {"px stops", {"red 0px", "30%", "blue 100px"}, {"red 0px", "rgb(127, 0, 127) 30%", "blue 100px"}},
      {"first", {"30%", "red", "blue"}, {"30%", "red", "blue"}},
      {"last", {"red", "blue", "30%"}, {"red", "blue", "30%"}},
      {"bad neighbour", {"red", "30%", "nocolour"}, {"red", "30%", "nocolour"}},
      {"translucent", {"rgba(255, 0, 0, 0.5)", " 50% ", "blue"}, {"rgba(255, 0, 0, 0.5)", "rgb(127, 0, 127) 50%", "blue"}},
      {"no hints", {"red", "blue"}, {"red", "blue"}},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::expand_color_hints(c.in), c.want) << c.name;
  // Two hints in a row refer to the same pair of stops.
  const Texts two = paint::expand_color_hints({"red", "50%", "50%", "blue"});
  EXPECT_EQ(two, (Texts{"red", "rgb(127, 0, 127) 50%", "rgb(127, 0, 127) 50%", "blue"}));
  // The translucent stop loses its alpha in the generated smooth texts too.
  const Texts smooth = paint::expand_color_hints({"rgba(255, 0, 0, 0.5) 0%", "25%", "blue 100%"});
  // Index 0 is the untouched input stop, so index 1 is the first generated text, equal to the one
  // made from opaque red.
  EXPECT_EQ(smooth[1], "rgb(191, 0, 64) 6.25%");
}

TEST(ColorHints, StopLists) {
  constexpr paint::Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
  struct Case {
    const char* name;
    Texts in;
    bool angle;
    // An empty optional means the whole list is refused, not just the bad entry.
    std::optional<std::vector<StopSpec>> want;
  };
  // With the angle flag a bare number is degrees, so 10 becomes 10/360; without it only a bare
  // zero passes, as a length. Two positions on one colour give two stops of that colour. Turn
  // units are refused here, although parse_conic_gradient accepts them. Blank entries are skipped,
  // but an entry with no colour fails the list.
  const Case cases[] = {
      {"angles", {"red 10 20deg", "blue"}, true,
       std::vector<StopSpec>{{StopKind::Fraction, 10.0f / 360, kRed},
                             {StopKind::Fraction, 20.0f / 360, kRed},
                             {StopKind::None, 0, kBlue}}},
      {"turn is no position", {"red 90deg", "blue 0.5turn"}, true, std::nullopt},
      {"lengths", {"red 0", "rgb(0, 0, 255) 10px 50%"}, false,
       std::vector<StopSpec>{{StopKind::Length, 0, kRed},
                             {StopKind::Length, 10, kBlue},
                             {StopKind::Fraction, 0.5f, kBlue}}},
      {"bare 10 in length mode", {"red 10", "blue"}, false, std::nullopt},
      {"single", {"red"}, false, std::nullopt},
      {"blank skipped", {"red", "  ", "blue"}, false,
       std::vector<StopSpec>{{StopKind::None, 0, kRed}, {StopKind::None, 0, kBlue}}},
      {"only a position", {"10%", "blue"}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(paint::parse_color_stop_list(c.in, c.angle), c.want) << c.name;
}

}  // namespace gradient_geometry_test
