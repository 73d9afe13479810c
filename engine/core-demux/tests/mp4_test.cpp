// The MP4 box reader over hand-built boxes: headers with 32- and 64-bit
// sizes, the movie box of an initialization segment, fragment time spans.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "demux/mp4.h"
#include "mp4_test_bytes.h"

namespace {

using namespace mp4_test;

TEST(Mp4BoxHeader, SizesAndRefusals) {
  struct Case {
    BoxRun bytes;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> want;  // content start, end
  };
  BoxRun large = {0, 0, 0, 1, 'f', 'r', 'e', 'e'};
  put64(large, 24);
  large.resize(24);
  BoxRun large_small = {0, 0, 0, 1, 'f', 'r', 'e', 'e'};
  put64(large_small, 8);
  BoxRun large_overflow = {0, 0, 0, 1, 'f', 'r', 'e', 'e'};
  put64(large_overflow, std::numeric_limits<std::uint64_t>::max());
  const Case cases[] = {
      {{0, 0, 0, 0, 'm', 'd', 'a', 't', 1, 2, 3}, std::pair{8ull, 11ull}},  // size 0: to the end of the data
      {large, std::pair{16ull, 24ull}},                                    // 64-bit size of 24
      {{0, 0, 0, 12, 'f', 'r', 'e', 'e'}, std::pair{8ull, 12ull}},         // the end is not checked here
      {{0, 0, 0, 4, 'f', 'r', 'e', 'e'}, std::nullopt},                    // ends before its content
      {large_small, std::nullopt},
      {{0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0}, std::nullopt},  // 64-bit size cut
      {{0, 0, 0, 8, 'f', 'r', 'e'}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = demux::read_mp4_box_header(c.bytes, 0);
    ASSERT_EQ(h.has_value(), c.want.has_value()) << testing::PrintToString(c.bytes);
    if (!h) continue;
    EXPECT_EQ(h->content_start, c.want->first);
    EXPECT_EQ(h->end, c.want->second);
  }
  // pos + a 64-bit size past the largest position.
  BoxRun at_one = {0};
  at_one.insert(at_one.end(), large_overflow.begin(), large_overflow.end());
  EXPECT_FALSE(demux::read_mp4_box_header(at_one, 1));
  EXPECT_TRUE(demux::read_mp4_box_header(large_overflow, 0));
  EXPECT_EQ(demux::read_mp4_box_header(large, 0)->box_type, (std::array<char, 4>{'f', 'r', 'e', 'e'}));
}

TEST(Mp4Init, MovieAndTracks) {
  auto init = demux::read_mp4_init(join({ftyp(), moov(1000, 5000,
                                                      {TrakSpec{1, 90000, "vide", "vp08"},
                                                       TrakSpec{2, 48000, "soun", "mp4a", 0, 0},
                                                       TrakSpec{3, 1000, "text", "wvtt"}})}));
  ASSERT_TRUE(init);
  EXPECT_EQ(init->timescale, 1000u);
  EXPECT_EQ(init->duration_ms, 5000.0);
  ASSERT_EQ(init->tracks.size(), 3u);
  EXPECT_EQ(init->tracks[0].codec, "vp08");
  EXPECT_EQ(init->tracks[0].width, 320u);
  EXPECT_EQ(init->tracks[0].height, 240u);
  EXPECT_EQ(init->tracks[0].kind, demux::TrackKind::Video);
  EXPECT_EQ(init->tracks[0].timescale, 90000u);
  EXPECT_EQ(init->tracks[1].kind, demux::TrackKind::Audio);
  EXPECT_FALSE(init->tracks[1].width);  // a width field of 0
  EXPECT_FALSE(init->tracks[1].height);
  EXPECT_EQ(init->tracks[2].kind, demux::TrackKind::Other);
  EXPECT_EQ(init->tracks[2].track_id, 3u);
}

TEST(Mp4Init, EdgeCases) {
  // Timescale 0: the tracks stay, the duration goes.
  auto zero = demux::read_mp4_init(moov(0, 5000, {TrakSpec{}}));
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->tracks.size(), 1u);
  EXPECT_FALSE(zero->duration_ms);
  EXPECT_FALSE(demux::read_mp4_init(moov(1000, 0xFFFFFFFFu, {TrakSpec{}}))->duration_ms);
  // A trak without mdhd is left out; one without stsd has no codec.
  TrakSpec no_mdhd;
  no_mdhd.with_mdhd = false;
  TrakSpec no_stsd;
  no_stsd.with_stsd = false;
  no_stsd.track_id = 7;
  auto some = demux::read_mp4_init(moov(1000, 1, {no_mdhd, no_stsd}));
  ASSERT_TRUE(some);
  ASSERT_EQ(some->tracks.size(), 1u);
  EXPECT_EQ(some->tracks[0].track_id, 7u);
  EXPECT_EQ(some->tracks[0].codec, "");
  EXPECT_FALSE(demux::read_mp4_init(moov(1000, 1, {no_mdhd})));
  EXPECT_FALSE(demux::read_mp4_init(ftyp()));
  EXPECT_FALSE(demux::read_mp4_init(BoxRun{0, 0, 0}));
  // A moov cut short is not a box the walk can take.
  BoxRun cut = moov(1000, 1, {TrakSpec{1}, TrakSpec{2}});
  cut.resize(cut.size() - 20);
  EXPECT_FALSE(demux::read_mp4_init(cut));
}

demux::Mp4Init init_of(std::initializer_list<TrakSpec> traks) { return *demux::read_mp4_init(moov(1000, 0, traks)); }

std::optional<demux::Mp4TimeRange> range_of(const BoxRun& moof_box, const demux::Mp4Init& init) {
  auto h = demux::read_mp4_box_header(moof_box, 0);
  return demux::mp4_fragment_time_range(moof_box, h->content_start, h->end, init);
}

TEST(Mp4Fragment, TimeSpans) {
  const auto init = init_of({TrakSpec{1, 90000, "vide"}, TrakSpec{2, 48000, "soun"}});
  struct Case {
    const char* name;
    BoxRun moof_box;
    std::optional<std::pair<double, double>> want;
  };
  // A trun without durations in a traf whose tfhd has no default: nothing.
  BoxRun bare_trun = box("traf", join({box("tfhd", full(0, 0, words({1}))), box("trun", full(0, 0, words({3})))}));
  // The same with a default duration of 1500 ticks.
  BoxRun defaulted = box("traf", join({box("tfhd", full(0, 0x000008, words({1, 1500}))),
                                       box("tfdt", full(0, 0, words({90000}))), box("trun", full(0, 0, words({4})))}));
  // Only the first trun counts.
  BoxRun two_truns = traf(1, 90000, {3000});
  const BoxRun extra = box("trun", full(0, 0x100, words({1, 900000})));
  two_truns.insert(two_truns.end(), extra.begin(), extra.end());
  two_truns[3] = static_cast<std::uint8_t>(two_truns.size());
  const Case cases[] = {
      {"tfdt 90000, three samples of 3000", moof({traf(1, 90000, {3000, 3000, 3000})}), std::pair{1000.0, 1100.0}},
      {"unknown track uses the first video track", moof({traf(9, 90000, {9000})}), std::pair{1000.0, 1100.0}},
      {"audio timescale", moof({traf(2, 48000, {960, 960})}), std::pair{1000.0, 1040.0}},
      {"two trafs", moof({traf(1, 90000, {9000}), traf(2, 0, {480})}), std::pair{0.0, 1100.0}},
      {"64-bit tfdt", moof({traf(1, 900000000000ull, {9000})}), std::pair{1e10, 1e10 + 100}},
      {"no durations, no default", moof({bare_trun}), std::nullopt},
      {"default duration", moof({defaulted}), std::pair{1000.0, 1000.0 + 4 * 1500 / 90.0}},
      {"first trun only", moof({two_truns}), std::pair{1000.0, 1000.0 + 3000 / 90.0}},
      {"no traf", moof({}), std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = range_of(c.moof_box, init);
    ASSERT_EQ(r.has_value(), c.want.has_value()) << c.name;
    if (!r) continue;
    EXPECT_DOUBLE_EQ(r->start_ms, c.want->first) << c.name;
    EXPECT_DOUBLE_EQ(r->end_ms, c.want->second) << c.name;
  }
  // A trun whose sample records run past the data skips its traf.
  BoxRun cut = moof({traf(1, 0, {3000, 3000, 3000})});
  cut.resize(cut.size() - 10);
  EXPECT_FALSE(demux::mp4_fragment_time_range(cut, 8, cut.size(), init));
}

}  // namespace
