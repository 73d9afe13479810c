/*
 * Checks how length texts and the gap properties become pixels for flex layout. Tables feed texts
 * to flex_length with a font size of 16 and a percentage base, and parameterized cases pass styled
 * boxes to resolve_gaps. The viewport size and the root font size outlive a test, so the tests
 * that change them save the old values first and restore them last.
 */
#include <gtest/gtest.h>

#include <optional>

#include "layout/flex.h"
#include "layout/length.h"
#include "styled_boxes.h"

namespace layout {
namespace {

TEST(FlexLengthTest, ResolvesLengthTexts) {
  struct Case {
    const char* text;
    // Percentages resolve against this: 50% of 300 is 150, and calc(100% - 10px) of 200 is 190.
    float base;
    std::optional<float> px;
  } cases[] = {{"50%", 300, 150},        {" 50 % ", 300, 150},  {"x%", 300, std::nullopt}, {"10px", 0, 10},
               {"10PX", 0, 10},          {"1in", 0, 96},        {"1.5em", 0, 24},          {"2EM", 0, std::nullopt},
               {"0", 0, 0},              {"5", 0, std::nullopt}, {"auto", 0, std::nullopt}, {"", 0, std::nullopt},
               {"xpx", 0, std::nullopt}, {"calc(100% - 10px)", 200, 190},
               {"min(10px, 5px)", 0, 5}, {"calc(1px +", 0, std::nullopt}, {"inf px", 0, std::numeric_limits<float>::infinity()},
               {"infpx", 0, std::numeric_limits<float>::infinity()}};
  // An empty optional means the text gave no length; "2EM" gives none although "10PX" reads as 10,
  // so case matters for em but not for px.
  for (const Case& c : cases) EXPECT_EQ(flex_length(c.text, 16, c.base), c.px) << c.text;
}

TEST(FlexLengthTest, OtherUnitsReadAsEveryLengthReadsThem) {
  const auto [width, height] = viewport_size();
  set_viewport_size(500, 400);
  EXPECT_EQ(flex_length("10vw", 16, 0), 50.0f);
  EXPECT_EQ(flex_length("10vh", 16, 0), 40.0f);
  // Without fonts to measure, a ch is half an em.
  EXPECT_EQ(flex_length("3ch", 16, 0), 24.0f);
  EXPECT_EQ(flex_length("3zz", 16, 0), std::nullopt);
  set_viewport_size(width, height);
}

TEST(FlexLengthTest, RemUsesTheRootFontSize) {
  float saved = root_font_size();
  set_root_font_size(20);
  EXPECT_EQ(flex_length("2rem", 16, 0), 40.0f);
  EXPECT_EQ(flex_length("xrem", 16, 0), std::nullopt);
  set_root_font_size(saved);
}

struct GapCase {
  testing::Props props;
  bool is_row;
  // The main gap comes first: "10px 20px" is row-gap then column-gap, so a row gets {20, 10} and a
  // column {10, 20}.
  std::pair<float, float> gaps;
};

class FlexGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(FlexGapTest, MainGapThenLineGap) {
  const GapCase& c = GetParam();
  testing::StyledBoxes sb;
  LayoutBox box = sb.styled(c.props);
  // In a row the column gap takes percentages of the 200 and the row gap of the 100, so "10% 10%"
  // gives {20, 10}; a lone "10%" is taken of 100 for both.
  EXPECT_EQ(resolve_gaps(sb.style(box), 16, c.is_row, 200, 100), c.gaps);
}

INSTANTIATE_TEST_SUITE_P(Gaps, FlexGapTest,
                         ::testing::Values(GapCase{{{"gap", "10px 20px"}}, true, {20, 10}},
                                           GapCase{{{"gap", "10px 20px"}}, false, {10, 20}},
                                           GapCase{{{"gap", "8px"}, {"column-gap", "3px"}}, true, {3, 8}},
                                           GapCase{{{"gap", "10px bogus"}}, true, {10, 10}},
                                           GapCase{{{"gap", "normal"}}, true, {0, 0}},
                                           GapCase{{{"gap", "10%"}}, true, {10, 10}},
                                           GapCase{{{"gap", "10% 10%"}}, true, {20, 10}},
                                           GapCase{{{"gap", "4px"}, {"row-gap", "normal"}}, false, {4, 4}},
                                           GapCase{{{"gap", "-4px"}}, true, {-4, -4}},
                                           GapCase{{}, true, {0, 0}}));

TEST(FlexGapTest, NoStyleNoGaps) { EXPECT_EQ(resolve_gaps(nullptr, 16, true, 10, 10), (std::pair<float, float>{0, 0})); }

}  // namespace
}  // namespace layout
