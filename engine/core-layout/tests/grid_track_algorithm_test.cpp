// The grid track sizing algorithm over track lists and item contributions,
// and the reading of track lists into sizing functions.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "layout/grid_track_algorithm.h"

namespace layout {
namespace {

// One run of the algorithm: a track list as text, the items lying on it, and the track sizes that
// must come out, one per track.
struct AlgorithmCase {
  const char* name;
  const char* tracks;
  std::optional<float> reference;  // what percentages refer to
  std::vector<TrackItem> items;
  float gap;
  TrackSpace space;
  std::vector<float> expected;
};

// Items start at a 0-based track index, unlike the 1-based lines of grid placement. Whatever is
// not set here keeps the defaults of TrackItem.
TrackItem item(std::size_t start, std::size_t span, float min_content, float max_content) {
  TrackItem t;
  t.start = start;
  t.span = span;
  t.min_content = min_content;
  t.max_content = max_content;
  return t;
}

// This helper and the two after it take the item by value and return the changed copy, so they can
// wrap item() and each other inside a case.
TrackItem with_min(TrackItem t, float min) {
  t.min_size = min;
  return t;
}

TrackItem sized(TrackItem t) {
  t.sized = true;
  return t;
}

TrackItem scrolling(TrackItem t) {
  t.scroll_container = true;
  return t;
}

// A definite space has a size to share out. Stretch is on by default, so a case that wants auto
// tracks to keep their content size must pass false.
TrackSpace definite(float size, bool stretch = true) { return TrackSpace{size, false, {}, {}, stretch}; }
// A default TrackSpace carries no definite size; the cases use it for sizing to max-content.
TrackSpace max_content() { return TrackSpace{}; }
// This has no size either, but the flag asks for min-content sizing, under which an fr track keeps
// its base instead of growing to its item's max-content.
TrackSpace min_content() { return TrackSpace{std::nullopt, true, {}, {}, true}; }

class TrackAlgorithmTest : public ::testing::TestWithParam<AlgorithmCase> {};

TEST_P(TrackAlgorithmTest, SizesTracks) {
  const AlgorithmCase& c = GetParam();
  // The gap goes into the parser as well as the algorithm, because it changes how often auto-fill
  // repeats: three 100px tracks with 30px gaps need 360px and do not fit in 350px, so two remain.
  // The 16 is the font size for relative lengths.
  const std::vector<TrackFunction> tracks = parse_track_functions(c.tracks, c.reference, 16, c.gap);
  const std::vector<float> got = run_track_sizing(tracks, c.items, c.gap, c.space);
  // A wrong track count has to end the test here, since the loop indexes the expected sizes by the
  // result's length.
  ASSERT_EQ(got.size(), c.expected.size()) << c.name;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.01f) << c.name << " track " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackAlgorithmTest,
    ::testing::Values(
        AlgorithmCase{"fixed and fr share the rest", "100px 1fr 2fr", 700, {}, 0, definite(700), {100, 200, 400}},
        AlgorithmCase{"gaps come off before the fr", "1fr 1fr", 210, {}, 10, definite(210), {100, 100}},
        AlgorithmCase{"an fr track never below its content-based minimum",
                      "1fr 1fr", 100, {item(0, 1, 80, 80)}, 0, definite(100), {80, 20}},
        AlgorithmCase{"minmax(0, 1fr) ignores its content", "minmax(0, 1fr) minmax(0, 1fr)", 100,
                      {item(0, 1, 80, 80)}, 0, definite(100), {50, 50}},
        AlgorithmCase{"a scroll container's automatic minimum is zero", "1fr 1fr", 100,
                      {scrolling(item(0, 1, 80, 80))}, 0, definite(100), {50, 50}},
        AlgorithmCase{"auto tracks maximize to max-content, then stretch", "auto auto", 400,
                      {item(0, 1, 20, 50), item(1, 1, 20, 150)}, 0, definite(400), {150, 250}},
        AlgorithmCase{"auto tracks without stretch keep max-content", "auto auto", 400,
                      {item(0, 1, 20, 50), item(1, 1, 20, 150)}, 0, definite(400, false), {50, 150}},
        AlgorithmCase{"auto tracks share a short space from min-content", "auto auto", 100,
                      {item(0, 1, 20, 100), item(1, 1, 20, 100)}, 0, definite(100), {50, 50}},
        AlgorithmCase{"fit-content() stops at its limit", "fit-content(40px) auto", 400,
                      {item(0, 1, 10, 100), item(1, 1, 10, 10)}, 0, definite(400, false), {40, 10}},
        AlgorithmCase{"fit-content() grows to the min-content size", "fit-content(40px)", 400,
                      {item(0, 1, 60, 100)}, 0, definite(400, false), {60}},
        AlgorithmCase{"a spanning item grows the intrinsic track, not the fixed one", "20px auto", std::nullopt,
                      {item(0, 2, 100, 100)}, 0, max_content(), {20, 80}},
        AlgorithmCase{"a spanning item's min-content grows min-content tracks evenly",
                      "min-content min-content", std::nullopt, {item(0, 2, 60, 100)}, 0, max_content(), {30, 30}},
        AlgorithmCase{"spanning max-content grows max-content tracks", "max-content max-content", std::nullopt,
                      {item(0, 2, 60, 100)}, 0, max_content(), {50, 50}},
        AlgorithmCase{"spanning items count their gaps", "auto auto", std::nullopt, {item(0, 2, 110, 110)}, 10,
                      max_content(), {50, 50}},
        AlgorithmCase{"a sized item crossing fr tracks grows them by their factors", "1fr 3fr", 40,
                      {sized(item(0, 2, 100, 100))}, 0, definite(40), {25, 75}},
        AlgorithmCase{"an unsized item spanning fr tracks has no automatic minimum", "1fr 3fr", 40,
                      {item(0, 2, 100, 100)}, 0, definite(40), {10, 30}},
        AlgorithmCase{"a specified minimum crosses fr tracks", "1fr 3fr", 40, {with_min(item(0, 2, 100, 100), 80)},
                      0, definite(40), {20, 60}},
        AlgorithmCase{"fr tracks with factors below one share equally", "0fr 0fr", 40,
                      {sized(item(0, 2, 100, 100))}, 0, definite(40), {50, 50}},
        AlgorithmCase{"an fr in an indefinite space fits the item's max-content", "1fr 1fr", std::nullopt,
                      {item(0, 1, 10, 30), item(1, 1, 10, 50)}, 0, max_content(), {50, 50}},
        AlgorithmCase{"fr factors below one sum to one in an indefinite space", "0.5fr", std::nullopt,
                      {item(0, 1, 0, 100)}, 0, max_content(), {50}},
        AlgorithmCase{"under a min-content constraint fr tracks keep their base", "1fr auto", std::nullopt,
                      {item(0, 1, 10, 30), item(1, 1, 20, 50)}, 0, min_content(), {10, 20}},
        AlgorithmCase{"a percentage without a reference reads as auto", "50% 100px", std::nullopt,
                      {item(0, 1, 30, 30)}, 0, max_content(), {30, 100}},
        AlgorithmCase{"a percentage with one is fixed", "50% 100px", 300, {item(0, 1, 30, 30)}, 0,
                      definite(300, false), {150, 100}},
        AlgorithmCase{"auto-fill repeats as often as fits", "repeat(auto-fill, 100px)", 350, {}, 0,
                      definite(350), {100, 100, 100}},
        AlgorithmCase{"auto-fill counts the gaps", "repeat(auto-fill, 100px)", 350, {}, 30, definite(350),
                      {100, 100}},
        AlgorithmCase{"auto-fill without a space repeats once", "repeat(auto-fill, 100px)", std::nullopt, {}, 0,
                      max_content(), {100}},
        AlgorithmCase{"an item beyond the tracks is left alone", "10px", 100, {item(5, 1, 50, 50)}, 0,
                      definite(100, false), {10}}),
    [](const ::testing::TestParamInfo<AlgorithmCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, and names
      // must be unique within the suite. Two case names that differ only in punctuation would
      // therefore clash: "minmax(0, 1fr)" becomes "minmax_0__1fr_".
      std::string name;
      // The cast matters because std::isalnum is undefined for negative char values.
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(TrackFunctionTest, ReadsMinimumsAndMaximums) {
  struct Case {
    const char* text;
    // Holds the minimum's kind and number, then the maximum's. The number is 0 for kinds that
    // carry none, such as auto and min-content.
    TrackFunction expected;
  };
  // A plain length sets both ends, while a bare fr is flexible only at its maximum and keeps an
  // auto minimum. A negative factor is rejected, and the whole track then reads as auto.
  const Case cases[] = {
      {"auto", {MinSizing::Auto, 0, MaxSizing::Auto, 0}},
      {"40px", {MinSizing::Fixed, 40, MaxSizing::Fixed, 40}},
      {"2fr", {MinSizing::Auto, 0, MaxSizing::Flex, 2}},
      {"minmax(10px, 1fr)", {MinSizing::Fixed, 10, MaxSizing::Flex, 1}},
      {"minmax(min-content, max-content)", {MinSizing::MinContent, 0, MaxSizing::MaxContent, 0}},
      {"minmax(auto, 30px)", {MinSizing::Auto, 0, MaxSizing::Fixed, 30}},
      {"fit-content(25px)", {MinSizing::Auto, 0, MaxSizing::FitContent, 25}},
      // A flexible minimum makes minmax() invalid: the track reads as auto.
      {"minmax(1fr, 10px)", {MinSizing::Auto, 0, MaxSizing::Auto, 0}},
      {"-1fr", {MinSizing::Auto, 0, MaxSizing::Auto, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_track_function(c.text, 100.0f, 16), c.expected) << c.text;
}

TEST(TrackFunctionTest, AutoFitMarksItsTracksCollapsible) {
  // The fixed track leaves 100 - 10 = 90 for the repetition, which holds four tracks of 20px, so
  // five come out in all.
  const auto fns = parse_track_functions("10px repeat(auto-fit, 20px)", 100.0f, 16, 0);
  // The lines below index the list, so a wrong count must stop the test first.
  ASSERT_EQ(fns.size(), 5u);
  EXPECT_FALSE(fns[0].collapsible);
  // Only the tracks made by auto-fit may be marked; the 10px track written before the repetition
  // is not.
  for (std::size_t i = 1; i < fns.size(); ++i) EXPECT_TRUE(fns[i].collapsible);
}

TEST(TrackAlgorithmHostileTest, HugeAndDegenerateInputsStayBounded) {
  // Ten thousand tracks at most, whatever the repetition asks for.
  EXPECT_LE(parse_track_functions("repeat(auto-fill, 0.0001px)", 1e9f, 16, 0).size(), 10000u);
  // The cap must hold for tracks, not repetitions, because each repetition here adds two.
  EXPECT_LE(parse_track_functions("repeat(999999999, 1px 2px)", 100.0f, 16, 0).size(), 10000u);
  const std::vector<TrackFunction> tracks = parse_track_functions("1fr auto minmax(0, 1fr)", 100.0f, 16, 0);
  // The first item spans far past the three tracks with huge contributions, the second spans none,
  // and the third has negative sizes. The algorithm has to clip or skip such items without reading
  // beyond the tracks.
  std::vector<TrackItem> items = {item(0, 100000, 1e30f, 1e30f), item(1, 0, 5, 5), item(2, 1, -5, -5)};
  const std::vector<float> got = run_track_sizing(tracks, items, 0, definite(100));
  ASSERT_EQ(got.size(), 3u);
  // Large sizes are acceptable here, so the check rules out only NaN, which would spread through
  // any position computed from it.
  for (float v : got) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
}  // namespace layout
