/*
 * Checks how track list text is read into TrackSize values, from whole lists with repeat() down to
 * single sizes and the token splitting they need. Table cases feed parse_track_list and
 * parse_track_size, while parse_grid_tracks counts tracks from the text alone, without a width.
 * The later tests hold both list readers to the same cap of kMaxGridTracks under huge counts and
 * deep nesting. Malformed text is expected to give a fallback value rather than an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/grid_tracks.h"
#include "layout/length.h"

namespace layout {
namespace {

// The first number is the size or the flex factor. The second serves the minmax kinds as their
// minimum, so it is zero in these helpers.
TrackSize fixed(float a) { return {TrackKind::Fixed, a, 0}; }
TrackSize flex(float a) { return {TrackKind::Flex, a, 0}; }
TrackSize autot() { return {TrackKind::Auto, 0, 0}; }

// The reference is the space that percentages and automatic repetition measure against, and the
// gap counts between repeated tracks.
struct TrackListCase {
  const char* text;
  float reference;
  float gap;
  std::vector<TrackSize> expected;
};

class TrackListTest : public ::testing::TestWithParam<TrackListCase> {};

TEST_P(TrackListTest, ParsesTracks) {
  const TrackListCase& c = GetParam();
  EXPECT_EQ(parse_track_list(c.text, c.reference, 16, c.gap), c.expected) << c.text;
}

// Auto-fill takes as many tracks as fit, gaps included: in 350 with gaps of 10, three need 320 and
// four would need 430. At least one is made even when none fits. With minmax(120px, 1fr) the
// minimum decides, so 500 holds four. An unreadable or negative count repeats once, while zero or
// a missing comma drops the repeat() and keeps what follows. An unclosed repeat() reads as one
// token and ends up as a zero-sized fixed track.
INSTANTIATE_TEST_SUITE_P(
    Lists, TrackListTest,
    ::testing::Values(
        TrackListCase{"100px 1fr auto", 0, 0, {fixed(100), flex(1), autot()}},
        TrackListCase{"repeat(3, 1fr 2fr)", 0, 0, {flex(1), flex(2), flex(1), flex(2), flex(1), flex(2)}},
        TrackListCase{"repeat(auto-fill, 100px)", 350, 10, {fixed(100), fixed(100), fixed(100)}},
        TrackListCase{"repeat(auto-fill, 100px)", 50, 10, {fixed(100)}},
        TrackListCase{"repeat(auto-fit, minmax(120px, 1fr))",
                      500,
                      0,
                      {{TrackKind::MinMaxFlex, 1, 120},
                       {TrackKind::MinMaxFlex, 1, 120},
                       {TrackKind::MinMaxFlex, 1, 120},
                       {TrackKind::MinMaxFlex, 1, 120}}},
        TrackListCase{"repeat(auto-fill, 1fr)", 900, 0, {flex(1)}},
        TrackListCase{"repeat(x, 10px)", 0, 0, {fixed(10)}},
        TrackListCase{"repeat(+2, 10px)", 0, 0, {fixed(10), fixed(10)}},
        TrackListCase{"repeat(-2, 10px)", 0, 0, {fixed(10)}},
        TrackListCase{"repeat(0, 10px) 5px", 0, 0, {fixed(5)}},
        TrackListCase{"repeat(2 10px) 5px", 0, 0, {fixed(5)}},
        TrackListCase{"repeat(2, 10px 5px", 0, 0, {fixed(0)}},
        TrackListCase{"minmax(100px, 1fr) 2fr", 0, 0, {{TrackKind::MinMaxFlex, 1, 100}, flex(2)}},
        TrackListCase{"  20px\t\u3000 30px  ", 0, 0, {fixed(20), fixed(30)}},
        TrackListCase{"", 0, 0, {}}));

struct TrackSizeCase {
  const char* text;
  float reference;
  TrackSize expected;
};

class TrackSizeTest : public ::testing::TestWithParam<TrackSizeCase> {};

TEST_P(TrackSizeTest, ReadsOneTrack) {
  const TrackSizeCase& c = GetParam();
  EXPECT_EQ(parse_track_size(c.text, c.reference, 16), c.expected) << c.text;
}

// An auto maximum in minmax() is read as one fr above the minimum, and an auto minimum as 0.
// Percentages resolve at once, so 10% of 500 becomes a minimum of 50. A calc() result below zero
// is held at 0, whereas one that cannot be parsed makes the track auto.
INSTANTIATE_TEST_SUITE_P(Sizes, TrackSizeTest,
                         ::testing::Values(TrackSizeCase{"minmax(auto, 200px)", 0, {TrackKind::MinMaxFixed, 200, 0}},
                                           TrackSizeCase{"minmax(100px, auto)", 0, {TrackKind::MinMaxFlex, 1, 100}},
                                           TrackSizeCase{"minmax(10%, 2fr)", 500, {TrackKind::MinMaxFlex, 2, 50}},
                                           TrackSizeCase{"minmax(100px)", 0, autot()},
                                           TrackSizeCase{"50%", 800, fixed(400)},
                                           TrackSizeCase{"x%", 800, fixed(0)},
                                           TrackSizeCase{"2em", 0, fixed(32)},
                                           TrackSizeCase{"12", 0, fixed(12)},
                                           TrackSizeCase{"10fr", 0, flex(10)},
                                           TrackSizeCase{"fr", 0, flex(1)},
                                           TrackSizeCase{"min-content", 0, {TrackKind::MinContent, 0, 0}},
                                           TrackSizeCase{"max-content", 0, {TrackKind::MaxContent, 0, 0}},
                                           TrackSizeCase{"fit-content(200px)", 0, {TrackKind::FitContent, 200, 0}},
                                           TrackSizeCase{"fit-content(30%)", 600, {TrackKind::FitContent, 180, 0}},
                                           TrackSizeCase{"fit-content(auto)", 600, autot()},
                                           TrackSizeCase{"AUTO", 0, autot()},
                                           TrackSizeCase{"calc(100% - 20px)", 300, fixed(280)},
                                           TrackSizeCase{"calc(10px - 20px)", 300, fixed(0)},
                                           TrackSizeCase{"calc(10px +)", 300, autot()}));

TEST(TrackSizeTest, RemUsesTheRootFontSize) {
  // The root font size is shared state, so it is put back at the end to keep other tests
  // unaffected. EXPECT_EQ lets the test run on after a failure, so the restore still happens.
  float saved = root_font_size();
  set_root_font_size(20);
  // Rem follows the root size, 1.5 * 20 = 30, and not the 16 passed in, which would give 24.
  EXPECT_EQ(parse_track_size("1.5rem", 0, 16), fixed(30));
  set_root_font_size(saved);
}

// No width is passed here, so an auto-fill repetition counts its tracks once: one plus the 1fr
// after it makes 2. Nested repetitions multiply, 2 * 3 = 6.
TEST(GridTrackCountTest, CountsDeclaredTracks) {
  struct Case {
    const char* text;
    std::uint64_t count;
  } cases[] = {{"100px 1fr auto", 3},           {"repeat(3, 1fr 2fr)", 6}, {"repeat(auto-fill, 100px) 1fr", 2},
               {"repeat(0, 1px)", 0},           {"repeat(2 1px)", 0},     {"", 0},
               {"repeat(2, repeat(3, 1px))", 6}};
  for (const Case& c : cases) EXPECT_EQ(parse_grid_tracks(c.text), c.count) << c.text;
}

TEST(GridTrackCapTest, NoListExceedsTenThousandTracks) {
  // The last list asks for 4000000000 * 4000000000 * 2 tracks, which is more than 64 bits can
  // hold. The count has to be capped along the way, since a wrapped product could come out small.
  const char* lists[] = {"repeat(100000, 1px)", "repeat(1000, repeat(1000, 1px))", "repeat(4000000000, 1px)",
                         "repeat(4000000000, repeat(4000000000, 1px 2px)) 3px"};
  for (const char* text : lists) {
    EXPECT_EQ(parse_track_list(text, 0, 16, 0).size(), kMaxGridTracks) << text;
    EXPECT_EQ(parse_grid_tracks(text), kMaxGridTracks) << text;
  }
  // The number of repetitions computed from these widths fits no integer type, so it must be
  // limited while still a float; converting such a value is undefined.
  EXPECT_EQ(parse_track_list("repeat(auto-fill, 1px)", 1e30f, 16, 0).size(), kMaxGridTracks);
  EXPECT_EQ(parse_track_list("repeat(auto-fill, 1px)", std::numeric_limits<float>::infinity(), 16, 0).size(),
            kMaxGridTracks);
}

// Taken literally, the nesting asks for 2^2000 tracks through 2000 levels. Only the upper bound is
// pinned, which leaves the readers free to give up at some depth.
TEST(GridTrackCapTest, DeepNestingEndsQuietly) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "repeat(2, ";
  text += "1px";
  for (int i = 0; i < 2000; ++i) text += ")";
  EXPECT_LE(parse_track_list(text, 0, 16, 0).size(), kMaxGridTracks);
  EXPECT_LE(parse_grid_tracks(text), kMaxGridTracks);
  std::string minmax;
  for (int i = 0; i < 2000; ++i) minmax += "minmax(1px, ";
  minmax += "1fr";
  for (int i = 0; i < 2000; ++i) minmax += ")";
  // However deep the nesting goes, the outer minmax() is a single token and so gives exactly one
  // track.
  EXPECT_EQ(parse_track_list(minmax, 0, 16, 0).size(), 1u);
}

TEST(GridTokenTest, TokensAndTopLevelCommas) {
  // Whitespace inside parentheses does not end a token, so the whole minmax() is taken, 18
  // characters long.
  EXPECT_EQ(grid_token_len("minmax(100px, 1fr) 2fr"), 18u);
  EXPECT_EQ(grid_token_len("abc"), 3u);
  // A no-break space ends a token just as a plain space does.
  EXPECT_EQ(grid_token_len("a\u00A0b"), 1u);
  // The split happens at the first comma outside parentheses. The rest comes back untouched, with
  // its leading space and any further commas.
  auto split = split_top_level_comma("minmax(1px, 2px), x, y");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->first, "minmax(1px, 2px)");
  EXPECT_EQ(split->second, " x, y");
  EXPECT_FALSE(split_top_level_comma("f(a, b)"));
}

}  // namespace
}  // namespace layout
