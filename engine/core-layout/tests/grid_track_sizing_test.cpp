/*
 * Checks how parsed tracks turn into pixel sizes. The table drives size_grid_tracks with
 * ready-made TrackSize values, so text parsing plays no part in it. The later tests go through
 * size_grid_axis, which starts from track list text and a track count, and then through
 * snap_last_track, which adjusts finished sizes so that the last edge meets the container's.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "layout/grid_tracks.h"

namespace layout {
namespace {

// The hints are the content sizes of the tracks, and the min_hints are the floors they may not
// shrink below. Both may be shorter than the track list; a track without an entry counts as having
// no content.
struct SizingCase {
  const char* name;
  std::vector<TrackSize> tracks;
  float available;
  float gap;
  std::vector<float> hints;
  std::vector<float> min_hints;
  bool stretch;
  std::vector<float> expected;
};

class TrackSizingTest : public ::testing::TestWithParam<SizingCase> {};

TEST_P(TrackSizingTest, SizesTracks) {
  const SizingCase& c = GetParam();
  // Sizes are compared exactly, so even a small rounding change in the sizing shows up here.
  EXPECT_EQ(size_grid_tracks(c.tracks, c.available, c.gap, c.hints, c.min_hints, c.stretch), c.expected) << c.name;
}

const TrackSize kFr1{TrackKind::Flex, 1, 0};
const TrackSize kFr2{TrackKind::Flex, 2, 0};
const TrackSize kAuto{TrackKind::Auto, 0, 0};

// In the second case each fr gets 200, the floor lifts the first to 300, and the 100 of overflow
// comes out of the other track. When minmax shrinks, 150 + 250 exceeds 300 by 100, but the first
// track can give up only 50 before it reaches its minimum, so the rest overflows. In the
// fit-content case the first three tracks take 180 + 100 + 250 = 530, which leaves 470 for the
// auto track.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSizingTest,
    ::testing::Values(
        SizingCase{"fixed and fr", {{TrackKind::Fixed, 100, 0}, kFr1, kFr2}, 700, 0, {}, {}, true, {100, 200, 400}},
        SizingCase{"fr over its min-content floor, then shrunk", {kFr1, kFr1}, 400, 0, {}, {300, 0}, true, {300, 100}},
        SizingCase{"auto tracks stretched", {kAuto, kAuto}, 400, 0, {50, 150}, {}, true, {150, 250}},
        SizingCase{"auto tracks not stretched", {kAuto, kAuto}, 400, 0, {50, 150}, {}, false, {50, 150}},
        SizingCase{"fr beside auto takes the free space", {kAuto, kFr1}, 400, 0, {50}, {}, true, {50, 350}},
        SizingCase{"gaps leave less space", {kFr1, kFr1}, 210, 10, {}, {}, true, {100, 100}},
        SizingCase{"minmax with fr", {{TrackKind::MinMaxFlex, 1, 100}, kFr1}, 300, 0, {}, {}, true, {150, 150}},
        SizingCase{"minmax shrinks to its minimum",
                   {{TrackKind::MinMaxFlex, 1, 100}, kFr1},
                   300,
                   0,
                   {},
                   {0, 250},
                   true,
                   {100, 250}},
        SizingCase{"minmax fixed takes the larger bound",
                   {{TrackKind::MinMaxFixed, 50, 80}},
                   500,
                   0,
                   {},
                   {},
                   true,
                   {80}},
        SizingCase{"fixed tracks overflow", {{TrackKind::Fixed, 300, 0}, {TrackKind::Fixed, 300, 0}}, 400, 0, {}, {},
                   true, {300, 300}},
        SizingCase{"content tracks",
                   {{TrackKind::MinContent, 0, 0}, {TrackKind::MaxContent, 0, 0}},
                   500,
                   0,
                   {70, 90},
                   {30, 40},
                   true,
                   {30, 90}},
        SizingCase{"fit-content: clamped to its limit, then content, then the min-content floor; autos stretch",
                   {{TrackKind::FitContent, 180, 0}, {TrackKind::FitContent, 180, 0},
                    {TrackKind::FitContent, 180, 0}, kAuto},
                   1000,
                   0,
                   {400, 100, 300, 20},
                   {50, 50, 250, 20},
                   true,
                   {180, 100, 250, 470}},
        SizingCase{"overflow of 0.01 or less is kept", {kAuto}, 100, 0, {100.005f}, {}, true, {100.005f}},
        SizingCase{"overflow shrinks towards the floor", {kAuto}, 100, 0, {150}, {50}, true, {100}},
        SizingCase{"no tracks", {}, 100, 0, {}, {}, true, {}}));

// A comparison with NaN is false, so the order of operands in a maximum decides whether NaN
// spreads. Here the hint must drop out and leave the track the full 100.
TEST(TrackSizingTest, NanHintsAreIgnoredByTheMaxima) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  auto sizes = size_grid_tracks(std::vector<TrackSize>{kFr1}, 100, 0, {}, std::vector<float>{nan}, true);
  EXPECT_EQ(sizes, std::vector<float>{100});
}

TEST(GridAxisTest, CountsAndContentSizedAxes) {
  std::vector<float> none;
  // The requested count cuts the list short: three tracks are listed but two come back.
  EXPECT_EQ(size_grid_axis("10px 20px 30px", std::nullopt, 2, 0, true, 500, 16, 0, none, false).size(), 2u);
  EXPECT_TRUE(size_grid_axis(std::nullopt, std::nullopt, 0, 0, true, 500, 16, 0, none, true).empty());
  // With a track list present, a count of zero still yields the first track; without one the axis
  // above stays empty.
  EXPECT_EQ(size_grid_axis("10px 20px", std::nullopt, 0, 0, true, 500, 16, 0, none, false), std::vector<float>{10});
  std::vector<float> content{40, 60};
  // On an axis sized by its content the tracks keep their hints. They are not shrunk to the
  // available size of 0, and the gap is not added to them.
  EXPECT_EQ(size_grid_axis(std::nullopt, std::nullopt, 2, 0, false, 0, 16, 10, content, true),
            (std::vector<float>{40, 60}));
  // Tracks beyond the listed ones take their size from the second list, so the 50px repeats for
  // the last two.
  EXPECT_EQ(size_grid_axis("100px", "50px", 3, 0, true, 500, 16, 0, none, false),
            (std::vector<float>{100, 50, 50}));
  EXPECT_EQ(size_grid_axis(std::nullopt, "", 2, 0, true, 100, 16, 0, none, true), (std::vector<float>{50, 50}));
}

TEST(SnapLastTrackTest, LastTrackEndsExactlyOnTheEdge) {
  std::vector<float> sizes{33.333336f, 33.333336f, 33.333336f};
  snap_last_track(sizes, 0.1f, 0, 100);
  // This adds up the sizes in the order a layout would, starting from the origin. Float addition
  // depends on order, so only the same sequence can be expected to land exactly on the edge.
  float end = 0.1f + (sizes[0] + 0) + (sizes[1] + 0);
  EXPECT_EQ(end + sizes[2], 0.1f + 100.0f);

  // These sizes end a whole pixel short of 100. That is a real gap and not a rounding error, so
  // the last track must keep its size.
  std::vector<float> short_sizes{33, 33, 33};
  snap_last_track(short_sizes, 0.1f, 0, 100);
  EXPECT_EQ(short_sizes, (std::vector<float>{33, 33, 33}));

  std::vector<float> empty;
  snap_last_track(empty, 0, 0, 100);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace layout
