/*
 * Checks paint::repeat_gradient_stops, which turns stop specs and a line length into positioned
 * stops that repeat across the line from 0 to 1. The tests start with the exact output of a plain
 * pattern, go on to how lengths and open positions resolve, and end with lists that are empty,
 * collapsed, far off the line or non-finite. For those last lists they pin the covered range or an
 * upper bound on the size instead of each stop.
 */
#include "paint/gradient_stops.h"

#include <gtest/gtest.h>

#include <vector>

namespace gradient_stops_test {

using paint::Color;
using paint::GradientStop;
using paint::StopKind;
using paint::StopSpec;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 128, 0, 255};

TEST(RepeatGradientStops, TilesTheHalfPatternWithAHardEdgeWhereCopiesMeet) {
  auto out = paint::repeat_gradient_stops({{StopKind::Fraction, 0, kRed}, {StopKind::Fraction, 0.5f, kBlue}}, 100);
  // The period is 0.5 and the copies start at -0.5, 0, 0.5, 1 and 1.5, so one whole copy lies
  // before 0 and one after 1. At each seam the ending blue must come before the starting red at
  // the same position, or the hard edge is lost.
  const std::vector<std::pair<float, Color>> want = {{-0.5f, kRed}, {0, kBlue},  {0, kRed},    {0.5f, kBlue},
                                                     {0.5f, kRed},  {1, kBlue},  {1, kRed},    {1.5f, kBlue},
                                                     {1.5f, kRed},  {2, kBlue}};
  // Fatal on mismatch, because the loop below indexes out by the length of want.
  ASSERT_EQ(out.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_FLOAT_EQ(out[i].position, want[i].first) << i;
    EXPECT_EQ(out[i].color, want[i].second) << i;
  }
}

TEST(RepeatGradientStops, ResolvesPositions) {
  struct Case {
    const char* name;
    std::vector<StopSpec> stops;
    float line;
    float first, last;   // the emitted range
    std::size_t count;
    float middle;        // the resolved second stop of the first copy at or after 0
  };
  // Lengths are divided by the line: 10 and 30 px on 100 give 0.1 and 0.3, a period of 0.2 and
  // nine copies from -0.3 to 1.5, hence 18 stops. A line under 1 px counts as 1 px, so 0.5 px on
  // 0.25 resolves to 0.5 and not to 2.
  const Case cases[] = {
      {"px on 100", {{StopKind::Length, 10, kRed}, {StopKind::Length, 30, kBlue}}, 100, -0.3f, 1.5f, 18, 0.3f},
      {"open middle",
       {{StopKind::Fraction, 0, kRed}, {StopKind::None, 0, kGreen}, {StopKind::Fraction, 1, kBlue}},
       100, -1, 3, 12, 0.5f},
      {"open ends", {{StopKind::None, 0, kRed}, {StopKind::None, 0, kBlue}}, 100, -1, 3, 8, 1},
      {"line below 1 px", {{StopKind::Length, 0, kRed}, {StopKind::Length, 0.5f, kBlue}}, 0.25f, -0.5f, 2, 10, 0.5f},
  };
  for (const Case& c : cases) {
    auto out = paint::repeat_gradient_stops(c.stops, c.line);
    ASSERT_EQ(out.size(), c.count) << c.name;
    EXPECT_NEAR(out.front().position, c.first, 1e-5f) << c.name;
    EXPECT_NEAR(out.back().position, c.last, 1e-5f) << c.name;
    bool found = false;
    // The colour is compared too, because two stops share one position at a seam.
    for (const GradientStop& s : out) found |= std::abs(s.position - c.middle) < 1e-5f && s.color == c.stops[1].color;
    EXPECT_TRUE(found) << c.name;
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].position, out[i].position) << c.name;
  }
}

TEST(RepeatGradientStops, SingleAndEmptyLists) {
  EXPECT_TRUE(paint::repeat_gradient_stops({}, 100).empty());
  // One stop sits at 0 with the period floor: about ten thousand copies, no more.
  auto out = paint::repeat_gradient_stops({{StopKind::None, 0, kRed}}, 100);
  EXPECT_GT(out.size(), 10000u);
  EXPECT_LT(out.size(), 10010u);
  EXPECT_LE(out.front().position, 0);
  EXPECT_GE(out.back().position, 1);
}

TEST(RepeatGradientStops, FarOffPatternIsMovedOntoTheLine) {
  struct Case {
    const char* name;
    std::vector<StopSpec> stops;
  };
  const Case cases[] = {
      {"both far below", {{StopKind::Length, -1e9f, kRed}, {StopKind::Length, -1e9f, kBlue}}},
      {"far above", {{StopKind::Fraction, 1e6f, kRed}, {StopKind::Fraction, 1e6f + 0.25f, kBlue}}},
      {"below by periods", {{StopKind::Fraction, -3.9f, kRed}, {StopKind::Fraction, -3.4f, kBlue}}},
  };
  for (const Case& c : cases) {
    auto out = paint::repeat_gradient_stops(c.stops, 100);
    ASSERT_FALSE(out.empty()) << c.name;
    // Two stops per copy and about ten thousand copies at the period floor give this ceiling.
    EXPECT_LT(out.size(), 20020u) << c.name;
    EXPECT_LE(out.front().position, 0) << c.name;
    EXPECT_GE(out.back().position, 1) << c.name;
  }
  // Moving by whole periods keeps the picture: red still starts each period at 0.1 mod 0.5.
  auto out = paint::repeat_gradient_stops({{StopKind::Fraction, -3.9f, kRed}, {StopKind::Fraction, -3.4f, kBlue}}, 1);
  bool red_at = false;
  // -3.9 plus eight periods of 0.5 is 0.1.
  for (const GradientStop& s : out) red_at |= s.color == kRed && std::abs(s.position - 0.1f) < 1e-5f;
  EXPECT_TRUE(red_at);
}

TEST(RepeatGradientStops, NonFinitePositionsStayBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<StopSpec> cases[] = {
      {{StopKind::Fraction, -inf, kRed}, {StopKind::Fraction, 0, kBlue}},
      {{StopKind::Fraction, inf, kRed}, {StopKind::Fraction, inf, kBlue}},
      {{StopKind::Fraction, nan, kRed}, {StopKind::Fraction, 1, kBlue}},
      {{StopKind::Fraction, 0, kRed}, {StopKind::Fraction, inf, kBlue}},
  };
  // Just the size is pinned: a copy count worked out from infinity or NaN must not turn into an
  // endless or huge list.
  for (const auto& stops : cases) EXPECT_LE(paint::repeat_gradient_stops(stops, 100).size(), 20020u);
}

}  // namespace gradient_stops_test
