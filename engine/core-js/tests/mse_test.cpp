// The Media Source byte store and segment index: container detection, WebM
// and MP4 walks over appends of any size, the timestamp offset and append
// window, buffered ranges, removal and the playable stream.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../core-demux/tests/clip_fixtures.h"
#include "../../core-demux/tests/mp4_test_bytes.h"
#include "../../core-demux/tests/webm_test_bytes.h"
#include "js/mse.h"

namespace {

using webm_test::ByteRun;
using webm_test::cat;
using webm_test::cluster_at;
using webm_test::init_segment;

// Drops the byte ranges and keeps index order, so one comparison checks both the times and the
// order of the segments.
std::vector<std::pair<double, double>> mse_index_times(const js::SourceBufferState& s) {
  std::vector<std::pair<double, double>> out;
  for (const auto& e : s.segments) out.emplace_back(e.start_ms, e.end_ms);
  return out;
}

// Feeds the bytes in pieces of `chunk`, where 0 means one single append. The state keeps its
// default timestamp offset and append window, so a test that needs others sets them on its own
// state before appending. Each append is expected to be accepted even when the stream cannot be
// followed: that outcome shows in parse_ok, not in the return value.
js::SourceBufferState mse_appended(const ByteRun& bytes, std::size_t chunk = 0) {
  js::SourceBufferState s;
  // Empty input gets a step of 1, so the loop step is never zero.
  if (chunk == 0) chunk = bytes.size() ? bytes.size() : 1;
  for (std::size_t at = 0; at < bytes.size(); at += chunk)
    EXPECT_TRUE(js::mse_append_bytes(s, std::span(bytes).subspan(at, std::min(chunk, bytes.size() - at))));
  return s;
}

// A span has no equality operator, so the bytes are copied out before they are compared.
ByteRun mse_bytes_of(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// The indexed end is the time of the last block, with nothing added for that block's own length:
// these two clusters read as 0 to 960 ms and 1000 to 1960 ms in the tests below.
const ByteRun kMseFirst = cluster_at(0, {0, 480, 960});
const ByteRun kMseSecond = cluster_at(1000, {0, 480, 960});

TEST(MseContainer, DecidedFromTheFirstEightStoredBytes) {
  js::SourceBufferState s;
  const ByteRun ftyp = mp4_test::ftyp();
  // Seven bytes are one short of a decision. They have to be kept, because the next append brings
  // only the rest of the box.
  js::mse_append_bytes(s, std::span(ftyp).first(7));
  EXPECT_EQ(s.container, js::ContainerKind::Unknown);
  js::mse_append_bytes(s, std::span(ftyp).subspan(7));
  EXPECT_EQ(s.container, js::ContainerKind::Mp4);
  EXPECT_EQ(mse_appended(init_segment()).container, js::ContainerKind::WebM);
  // Eight bytes that match neither container leave the kind Unknown; there is no default to fall
  // back on.
  EXPECT_EQ(mse_appended(ByteRun{0xEC, 0x83, 0, 0, 0, 0, 0, 0}).container, js::ContainerKind::Unknown);
}

TEST(MseWebm, IndexesClustersInAnyAppendPieces) {
  const ByteRun stream = cat({init_segment(), kMseFirst, kMseSecond});
  const auto whole = mse_appended(stream);
  EXPECT_TRUE(whole.parse_ok);
  EXPECT_EQ(mse_index_times(whole), (std::vector<std::pair<double, double>>{{0, 960}, {1000, 1960}}));
  EXPECT_EQ(js::mse_buffered_ranges(whole), (js::TimeRangeList{{0, 1.96}}));  // a 0.04 s gap merges
  EXPECT_FALSE(whole.reordered);
  EXPECT_EQ(whole.init_start, 0u);
  // init_end is exclusive: the segment occupies [init_start, init_end) in the store.
  EXPECT_EQ(whole.init_end, init_segment().size());
  // Small pieces cut through element headers as well as payloads, so the walk must stop at an
  // incomplete element and pick it up on a later append with the same result as one large append.
  for (std::size_t chunk : {1, 2, 7, 64}) {
    const auto pieces = mse_appended(stream, chunk);
    EXPECT_EQ(mse_index_times(pieces), mse_index_times(whole)) << chunk;
    EXPECT_EQ(js::mse_buffered_ranges(pieces), js::mse_buffered_ranges(whole)) << chunk;
    EXPECT_EQ(pieces.init_end, whole.init_end) << chunk;
    // Nothing is left waiting: once the last piece is in, the walk has consumed the whole store.
    EXPECT_EQ(pieces.parse_pos, stream.size()) << chunk;
  }
  // The declared duration stretches the last range.
  EXPECT_EQ(js::mse_buffered_ranges(mse_appended(cat({init_segment({webm_test::TrackSpec{}}, 1'000'000, 5000.0), kMseFirst,
                                                  kMseSecond}))),
            (js::TimeRangeList{{0, 5}}));
}

TEST(MseWebm, RangesMergeAcrossAQuarterSecondAtMost) {
  struct Case {
    std::uint64_t second_start;
    js::TimeRangeList want;
  };
  // The first cluster ends at 1000 ms, so a second one at 1250 sits exactly on the limit, which
  // shows that the limit itself still merges.
  const Case cases[] = {
      {1250, {{0, 2.25}}},             // gap 0.25 s: merged
      {1300, {{0, 1}, {1.3, 2.3}}},  // gap 0.3 s: two ranges
  };
  for (const auto& c : cases) {
    const auto s = mse_appended(cat({init_segment(), cluster_at(0, {0, 1000}), cluster_at(c.second_start, {0, 1000})}));
    const auto got = js::mse_buffered_ranges(s);
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(got.size(), c.want.size()) << c.second_start;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Times are indexed in milliseconds and reported in seconds, and values such as 1.3 and 2.3
      // have no exact double, hence the tolerance.
      EXPECT_NEAR(got[i].first, c.want[i].first, 1e-12);
      EXPECT_NEAR(got[i].second, c.want[i].second, 1e-12);
    }
  }
}

TEST(MseWebm, StreamsThatCannotBeFollowed) {
  // A Cluster before any initialization segment: the ranges come from the
  // whole store read as one WebM file.
  const auto early = mse_appended(cat({kMseSecond, init_segment(), kMseFirst}));
  // The append itself was accepted, as mse_appended checks; only parse_ok records that the walk
  // gave up.
  EXPECT_FALSE(early.parse_ok);
  // The store holds the later cluster first, yet the answer is one range from 0, so the fallback
  // orders the media by time and not by position in the store.
  EXPECT_EQ(js::mse_buffered_ranges(early), (js::TimeRangeList{{0, 1.96}}));
  // Later appends only store their bytes.
  auto more = early;
  EXPECT_TRUE(js::mse_append_bytes(more, kMseSecond));
  EXPECT_EQ(more.bytes.size(), early.bytes.size() + kMseSecond.size());
  // The cluster just stored is a complete one, but the walk does not start again after a failure,
  // so the index stays as it was.
  EXPECT_EQ(more.segments.size(), early.segments.size());
  // A Cluster of unknown size.
  EXPECT_FALSE(mse_appended(cat({init_segment(), webm_test::el_unknown(0x1F43B675, webm_test::uint_el(0xE7, 0))})).parse_ok);
  // Any other element of unknown size at the walk's level.
  EXPECT_FALSE(mse_appended(cat({init_segment(), webm_test::el_unknown(0x1254C367, {})})).parse_ok);
}

TEST(MseWebm, ReplacedSegmentsAndNewInitializationSegments) {
  const ByteRun init = init_segment();
  // The same media segment twice: the second replaces the first.
  auto twice = mse_appended(cat({init, kMseFirst, kMseSecond, kMseFirst}));
  EXPECT_EQ(mse_index_times(twice), (std::vector<std::pair<double, double>>{{0, 960}, {1000, 1960}}));
  // The store now holds four pieces while the index names two clusters, so the raw bytes can no
  // longer be handed out as the playable stream.
  EXPECT_TRUE(twice.reordered);
  // The assembled stream is the initialization segment followed by the indexed clusters in time
  // order, with the replaced copy left out.
  EXPECT_EQ(mse_bytes_of(js::mse_playable_bytes(twice)), cat({init, kMseFirst, kMseSecond}));
  // A second initialization segment: the playable stream starts with it.
  const ByteRun init2 = init_segment({webm_test::TrackSpec{1, 1, "V_VP8", 32, 32}});
  auto reinit = mse_appended(cat({init, kMseFirst, init2, kMseSecond}));
  EXPECT_TRUE(reinit.reordered);
  // Only the latest initialization segment is kept, and it goes in front of a cluster that was
  // appended before it.
  EXPECT_EQ(mse_bytes_of(js::mse_playable_bytes(reinit)), cat({init2, kMseFirst, kMseSecond}));
  // In order with one initialization segment: the store as appended.
  auto plain = mse_appended(cat({init, kMseFirst, kMseSecond}));
  // This compares addresses, not contents: the result is a view of the store itself and no copy
  // was assembled.
  EXPECT_EQ(js::mse_playable_bytes(plain).data(), plain.bytes.data());
}

TEST(MseWebm, TimestampOffsetAndAppendWindow) {
  // The offset is in milliseconds but the window bounds are in seconds. An infinite end means no
  // upper bound.
  struct Case {
    const char* name;
    double offset_ms, window_start, window_end;
    std::vector<std::pair<double, double>> want;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"offset 10 s", 10'000, 0, inf, {{10'000, 10'960}, {11'000, 11'960}}},
      {"window end 1 s leaves out a segment starting at 1000 ms", 0, 0, 1, {{0, 960}}},
      {"window start 1.96 s leaves out a segment ending at 1960 ms", 0, 1.96, inf, {}},
      {"window start 0.96 s", 0, 0.96, inf, {{1000, 1960}}},
      {"NaN offset", std::nan(""), 0, inf, {}},
  };
  for (const auto& c : cases) {
    js::SourceBufferState s;
    // These have to be set before the append, because a segment gets its times, and is tested
    // against the window, when it is indexed.
    s.timestamp_offset_ms = c.offset_ms;
    s.append_window_start = c.window_start;
    s.append_window_end = c.window_end;
    const ByteRun stream = cat({init_segment(), kMseFirst, kMseSecond});
    js::mse_append_bytes(s, stream);
    // NaN never equals itself, so the list comparison below could not pass and `want` is not used
    // for this case. Both segments must still be indexed: NaN times neither fall outside the
    // window nor count as replacing one another.
    if (std::isnan(c.offset_ms)) {
      ASSERT_EQ(s.segments.size(), 2u) << c.name;
      EXPECT_TRUE(std::isnan(s.segments[0].start_ms)) << c.name;
      continue;
    }
    EXPECT_EQ(mse_index_times(s), c.want) << c.name;
    EXPECT_EQ(s.bytes, stream) << c.name;  // the store keeps every byte
  }
}

TEST(MseWebm, RemovingRanges) {
  const ByteRun init = init_segment();
  auto s = mse_appended(cat({init, kMseFirst, kMseSecond}));
  // Removal works on whole segments. The first, 0 to 0.96 s, lies inside the range and goes; the
  // second starts at 1 s but runs on to 1.96 s, past the end of the range, and stays whole.
  js::mse_remove_range(s, 0, 1.5);
  EXPECT_EQ(mse_index_times(s), (std::vector<std::pair<double, double>>{{1000, 1960}}));
  // The removed media leaves the playable stream too.
  EXPECT_TRUE(s.reordered);
  EXPECT_EQ(mse_bytes_of(js::mse_playable_bytes(s)), cat({init, kMseSecond}));
  js::mse_remove_range(s, 0, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(s.segments.empty());
  // Even removing everything leaves the initialization segment, so media appended later still has
  // its header in front.
  EXPECT_EQ(mse_bytes_of(js::mse_playable_bytes(s)), init);
  // Nothing removed: nothing changes.
  auto kept = mse_appended(cat({init, kMseFirst, kMseSecond}));
  // The range lies inside the first segment and covers none completely.
  js::mse_remove_range(kept, 0.5, 0.6);
  EXPECT_FALSE(kept.reordered);
  EXPECT_EQ(kept.segments.size(), 2u);
  // A stream that failed: a removal covering the whole store empties it.
  auto failed = mse_appended(cat({kMseSecond, init, kMseFirst}));
  // With no usable index, removal is decided on the whole store, which spans 0 to 1.96 s: an end
  // of 1 does not cover it, an end of 2 does.
  js::mse_remove_range(failed, 0, 1);
  EXPECT_FALSE(failed.bytes.empty());
  js::mse_remove_range(failed, 0, 2);
  EXPECT_TRUE(failed.bytes.empty());
  // The position must go back together with the bytes, or it would point past the end of an empty
  // store.
  EXPECT_EQ(failed.parse_pos, 0u);
}

TEST(MsePlayable, AssembledOncePerStoreLengthAndIndexVersion) {
  // The repeated cluster forces an assembled stream; an in-order store would be returned directly
  // and would not exercise the cached one.
  auto s = mse_appended(cat({init_segment(), kMseFirst, kMseSecond, kMseFirst}));
  const auto first = js::mse_playable_bytes(s);
  const auto again = js::mse_playable_bytes(s);
  EXPECT_EQ(first.data(), again.data());
  EXPECT_EQ(first.size(), again.size());
  const ByteRun third = cluster_at(3000, {0});
  js::mse_append_bytes(s, third);
  // The append changed the store, so the cached stream is out of date and the new cluster must
  // appear at the end.
  EXPECT_EQ(mse_bytes_of(js::mse_playable_bytes(s)), cat({init_segment(), kMseFirst, kMseSecond, third}));
}

TEST(MseStore, RefusesAppendsPastTheCap) {
  js::SourceBufferState s;
  const std::vector<std::uint8_t> half(js::kMseStoreCap / 2, 0);
  EXPECT_TRUE(js::mse_append_bytes(s, half));
  EXPECT_TRUE(js::mse_append_bytes(s, half));
  // Filling the store to exactly the cap is allowed; the next single byte is refused and leaves
  // the size unchanged.
  EXPECT_EQ(s.bytes.size(), js::kMseStoreCap);
  const std::uint8_t one = 0;
  EXPECT_FALSE(js::mse_append_bytes(s, std::span(&one, 1)));
  EXPECT_EQ(s.bytes.size(), js::kMseStoreCap);
}

using mp4_test::BoxRun;

BoxRun mse_mp4_init() { return mp4_test::join({mp4_test::ftyp(), mp4_test::moov(1000, 0, {mp4_test::TrakSpec{}})}); }
// Two samples of 45000 ticks make 90000 ticks a fragment, which the index reports as 1000 ms. A
// base of 90000 therefore starts exactly where a fragment with base 0 ends.
BoxRun mse_fragment(std::uint64_t base_ticks) {
  return mp4_test::join({mp4_test::moof({mp4_test::traf(1, base_ticks, {45000, 45000})}), mp4_test::mdat(300)});
}
BoxRun mse_styp() { return mp4_test::box("styp", BoxRun{'m', 's', 'd', 'h', 0, 0, 0, 0}); }

TEST(MseMp4, FragmentsAreIndexedWhenTheirMdatCompletes) {
  const BoxRun init = mse_mp4_init(), f0 = mse_fragment(0), f1 = mse_fragment(90000);
  js::SourceBufferState s;
  js::mse_append_bytes(s, init);
  EXPECT_TRUE(s.mp4_init);
  EXPECT_EQ(s.init_end, init.size());
  // Everything but the last byte of the mdat is present, so the moof could already be read, yet
  // nothing may be indexed.
  js::mse_append_bytes(s, std::span(f0).first(f0.size() - 1));
  EXPECT_TRUE(s.segments.empty());
  EXPECT_EQ(s.parse_pos, init.size());  // resumes at the moof
  js::mse_append_bytes(s, std::span(f0).last(1));
  js::mse_append_bytes(s, f1);
  EXPECT_EQ(mse_index_times(s), (std::vector<std::pair<double, double>>{{0, 1000}, {1000, 2000}}));
  // The byte range runs from the start of the moof to the end of the mdat, since both are needed
  // to play the fragment.
  EXPECT_EQ(s.segments[0].byte_start, init.size());
  EXPECT_EQ(s.segments[0].byte_end, init.size() + f0.size());
  EXPECT_EQ(js::mse_buffered_ranges(s), (js::TimeRangeList{{0, 2}}));
  // A moof before any moov fails the stream.
  EXPECT_FALSE(mse_appended(mp4_test::join({mp4_test::ftyp(), f0})).parse_ok);
}

TEST(MseMp4, StypPrefixedSegmentsStayLinear) {
  // Each media segment begins with styp: it is passed over like sidx, so
  // appends go on from where they stopped and old fragments keep the
  // offset they were indexed with.
  const BoxRun init = mse_mp4_init();
  js::SourceBufferState s;
  js::mse_append_bytes(s, init);
  js::mse_append_bytes(s, mp4_test::join({mse_styp(), mse_fragment(0)}));
  s.timestamp_offset_ms = 10'000;
  // This fragment has the same base time as the first, and only the new offset keeps the two
  // apart. Had the walk gone back to the start, the first fragment would have moved to 10 s as
  // well.
  js::mse_append_bytes(s, mp4_test::join({mse_styp(), mse_fragment(0)}));
  EXPECT_TRUE(s.parse_ok);
  // The styp was not taken for the start of another initialization segment.
  EXPECT_FALSE(s.pending_init_start);
  EXPECT_EQ(mse_index_times(s), (std::vector<std::pair<double, double>>{{0, 1000}, {10'000, 11'000}}));
  EXPECT_FALSE(s.reordered);
  EXPECT_EQ(s.parse_pos, s.bytes.size());
  EXPECT_EQ(js::mse_playable_bytes(s).size(), s.bytes.size());
  EXPECT_EQ(s.init_start, 0u);
  EXPECT_EQ(s.init_end, init.size());
}

TEST(MseMp4, RealFragmentedStreamInPieces) {
  // At 25 frames a second with a keyframe every 25 frames, and a new fragment at each keyframe, 3
  // s of video gives three fragments of 1 s. empty_moov keeps all samples out of the moov, so the
  // media is found in the fragments alone.
  const std::string path = clip_fixtures::make_clip(
      "frag.mp4",
      "ffmpeg -nostdin -hide_banner -y -f lavfi -i testsrc2=size=160x120:rate=25 -t 3 -c:v mpeg4 -g 25 "
      "-movflags frag_keyframe+empty_moov+default_base_moof {out}");
  const auto bytes = clip_fixtures::read_bytes(path);
  const auto whole = mse_appended(bytes);
  EXPECT_TRUE(whole.parse_ok);
  EXPECT_EQ(whole.container, js::ContainerKind::Mp4);
  // The lines below read segments[0] and segments[2], so the count must hold first.
  ASSERT_EQ(whole.segments.size(), 3u);
  EXPECT_DOUBLE_EQ(whole.segments[0].start_ms, 0);
  EXPECT_DOUBLE_EQ(whole.segments[2].end_ms, 3000);
  EXPECT_EQ(js::mse_buffered_ranges(whole), (js::TimeRangeList{{0, 3}}));
  for (std::size_t chunk : {1, 1000}) {
    const auto pieces = mse_appended(bytes, chunk);
    EXPECT_EQ(mse_index_times(pieces), mse_index_times(whole)) << chunk;
  }
}

}  // namespace
