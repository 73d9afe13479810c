// The video track decoder: the frame index, the choice of frame for a time,
// and decoding through the cache against a straight decode of the clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "../../core-demux/tests/clip_fixtures.h"
#include "../../core-demux/tests/webm_test_bytes.h"
#include "demux/ebml.h"
#include "media/vp8.h"
#include "video/video_decoder.h"

namespace {

using namespace webm_test;

std::vector<double> timestamps(const std::vector<video::FrameIndexEntry>& index) {
  std::vector<double> out;
  for (const auto& e : index) out.push_back(e.timestamp_ms);
  return out;
}

TEST(VideoFrameIndex, TimestampsLimitsAndTracks) {
  struct Case {
    const char* name;
    ByteRun bytes;
    double max_frames;
    std::vector<double> want;
  };
  const ByteRun vp8 = init_segment();
  const Case cases[] = {
      {"scale 1,000,000", cat({vp8, cluster_at(1000, {33})}), 100, {1033}},
      {"scale 500,000", cat({init_segment({TrackSpec{}}, 500'000), cluster_at(1000, {33})}), 100, {516.5}},
      {"scale 0", cat({init_segment({TrackSpec{}}, 0), cluster_at(1000, {0, 33})}), 100, {0, 0}},
      {"two hours is the last time indexed",
       cat({vp8, cluster_at(7'200'000, {-1, 0, 1}), cluster_at(7'200'001, {0})}), 100, {7'199'999, 7'200'000}},
      {"the frame bound", cat({vp8, cluster_at(0, {0, 40, 80, 120})}), 3, {0, 40, 80}},
      {"NaN bound is the limit", cat({vp8, cluster_at(0, {0, 40})}), std::nan(""), {0, 40}},
      {"other codec", cat({init_segment({TrackSpec{1, 1, "V_VP9"}}), cluster_at(0, {0})}), 100, {}},
      {"only the VP8 track's blocks",
       cat({init_segment({TrackSpec{1, 2, "A_OPUS"}, TrackSpec{2, 1, "V_VP8"}}), cluster(0, {simple_block(1, 0, 0x80, {1}),
                                                                                           simple_block(2, 7, 0x80, {1})})}),
       100, {7}},
      {"no header", cluster_at(0, {0}), 100, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(timestamps(video::build_frame_index(c.bytes, c.max_frames)), c.want) << c.name;
}

TEST(VideoDecoder, FrameChoiceByTime) {
  const ByteRun bytes = cat({init_segment(), cluster_at(0, {0, 40, 80})});
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  ASSERT_EQ(d.frame_count(), 3u);
  struct Case {
    double t;
    std::uint64_t want;
  };
  const Case cases[] = {{79.9, 1}, {80, 2}, {-5, 0}, {std::nan(""), 0}, {1e9, 2}, {0, 0}, {40, 1}};
  for (const auto& c : cases) EXPECT_EQ(d.frame_index_at_time(c.t), c.want) << c.t;
}

TEST(VideoDecoder, BudgetClampAndEmptyDecoders) {
  EXPECT_EQ(video::VideoDecoder::open({}, 30000, 0).budget(), 8'388'608u);
  EXPECT_EQ(video::VideoDecoder::open({}, 30000, 536'870'912).budget(), 536'870'912u);
  EXPECT_EQ(video::VideoDecoder::open({}, 30000, ~0ull).budget(), 536'870'912u);
  // Another codec, or no file at all: nothing to decode.
  for (const ByteRun& bytes : {cat({init_segment({TrackSpec{1, 1, "V_VP9"}}), cluster_at(0, {0})}), ByteRun{}}) {
    auto d = video::VideoDecoder::open(bytes, 30000, 0);
    EXPECT_FALSE(d.frame_at(0));
    EXPECT_FALSE(d.frame_at_time(0));
  }
  // A first frame that is an inter frame: every request gives none.
  const ByteRun inter = {0x01, 0x10, 0x00, 0, 0, 0, 0, 0};
  auto d = video::VideoDecoder::open(cat({init_segment(), cluster(0, {simple_block(1, 0, 0x00, inter),
                                                                      simple_block(1, 40, 0x00, inter)})}),
                                     30000, 0);
  ASSERT_EQ(d.frame_count(), 2u);
  EXPECT_FALSE(d.frame_at(0));
  EXPECT_FALSE(d.frame_at(1));
  EXPECT_FALSE(d.frame_at(2));
  EXPECT_FALSE(d.frame_at_time(100));
}

// Every frame of a clip decoded in order with a fresh decoder.
std::vector<std::vector<std::uint8_t>> straight_decode(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::vector<std::uint8_t>> out;
  media::Vp8Decoder vp8;
  for (const auto& e : video::build_frame_index(bytes, 30000)) {
    auto f = vp8.decode_frame(std::span(bytes).subspan(e.start, e.end - e.start));
    if (!f) break;
    out.push_back(media::vp8_frame_to_rgba(**f).rgba);
  }
  return out;
}

TEST(VideoDecoder, SeeksGiveTheFramesOfAStraightDecode) {
  // 640x360 pictures are 921,600 bytes: nine fit the smallest budget, so
  // random requests evict, restart at keyframes and jump ahead.
  const auto bytes = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(640, 360, 2.0, 5));
  const auto want = straight_decode(bytes);
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  ASSERT_EQ(d.frame_count(), 50u);
  ASSERT_EQ(want.size(), 50u);
  for (std::uint64_t i = 0; i < d.frame_count(); ++i) EXPECT_EQ(d.frames()[i].keyframe, i % 5 == 0) << i;

  std::vector<std::uint64_t> order(50);
  for (std::uint64_t i = 0; i < 50; ++i) order[i] = i;
  std::mt19937 rng(7);
  std::shuffle(order.begin(), order.end(), rng);
  for (int round = 0; round < 2; ++round)
    for (std::uint64_t i : order) {
      auto f = d.frame_at(i);
      ASSERT_TRUE(f) << i;
      EXPECT_EQ(f->width, 640u);
      EXPECT_EQ(f->height, 360u);
      EXPECT_DOUBLE_EQ(f->timestamp_ms, 40.0 * i);
      ASSERT_TRUE(*f->rgba == want[i]) << "frame " << i;
      EXPECT_LE(d.cached_bytes(), d.budget() + 921'600);
    }

  // A seek decodes from the nearest keyframe at or before the frame only.
  auto fresh = video::VideoDecoder::open(bytes, 30000, 0);
  ASSERT_TRUE(fresh.frame_at(48));
  EXPECT_EQ(fresh.decoded_frames(), 4u);  // 45, 46, 47, 48
  ASSERT_TRUE(fresh.frame_at(49));
  EXPECT_EQ(fresh.decoded_frames(), 5u);
  ASSERT_TRUE(fresh.frame_at(12));  // behind: restart at 10
  EXPECT_EQ(fresh.decoded_frames(), 8u);
  ASSERT_TRUE(fresh.frame_at_time(40.0 * 12 + 39.9));  // 12 again: from the cache
  EXPECT_EQ(fresh.decoded_frames(), 8u);
  // Frames passed on the way are not kept: asking for one restarts at its
  // keyframe.
  EXPECT_EQ(fresh.cached_indices(), std::vector<std::uint64_t>{12});
  ASSERT_TRUE(fresh.frame_at(11));
  EXPECT_EQ(fresh.decoded_frames(), 10u);
}

TEST(VideoDecoder, PicturesHeldByCallersOutliveTheirEviction) {
  // Nine 640x360 pictures fit the smallest budget: later frames evict the
  // held ones and reuse the memory of those nobody holds, never of a held one.
  const auto bytes = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(640, 360, 1.0, 5));
  const auto want = straight_decode(bytes);
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  ASSERT_EQ(d.frame_count(), 25u);
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> held;
  for (std::uint64_t i = 0; i < 25; ++i) {
    auto f = d.frame_at(i);
    ASSERT_TRUE(f && f->rgba) << i;
    ASSERT_TRUE(*f->rgba == want[i]) << "frame " << i;
    if (i % 3 == 0) held.push_back(f->rgba);
  }
  EXPECT_EQ(d.cached_indices().front(), 16u);
  for (std::size_t k = 0; k < held.size(); ++k) EXPECT_TRUE(*held[k] == want[3 * k]) << "frame " << 3 * k;
}

TEST(VideoDecoder, CacheServesEarlierFramesAndRestartsWhenEvicted) {
  const auto bytes = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(160, 120, 1.0, 25));
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  ASSERT_GE(d.frame_count(), 11u);
  for (std::uint64_t i = 0; i <= 10; ++i) ASSERT_TRUE(d.frame_at(i));
  EXPECT_EQ(d.decoded_frames(), 11u);
  ASSERT_TRUE(d.frame_at(3));  // cached: no decoding
  EXPECT_EQ(d.decoded_frames(), 11u);
  EXPECT_EQ(d.cached_indices().size(), 11u);

  // Pictures of 2048x1088 (8,912,896 bytes) exceed the smallest budget: the
  // cache keeps exactly the requested frame, and going back restarts at the
  // keyframe (frame 0, the only one in this clip).
  const auto big = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(2048, 1088, 0.2, 25));
  auto b = video::VideoDecoder::open(big, 30000, 0);
  ASSERT_EQ(b.frame_count(), 5u);
  for (std::uint64_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(b.frame_at(i));
    EXPECT_EQ(b.cached_indices(), std::vector<std::uint64_t>{i});
  }
  EXPECT_EQ(b.decoded_frames(), 5u);
  ASSERT_TRUE(b.frame_at(3));
  EXPECT_EQ(b.decoded_frames(), 9u);  // 0, 1, 2, 3 again
  EXPECT_EQ(b.cached_indices(), std::vector<std::uint64_t>{3});
}

TEST(VideoDecoder, DecodeFailureEndsDecodingUntilARestart) {
  auto bytes = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(160, 120, 1.0, 5));
  const auto index = video::build_frame_index(bytes, 30000);
  ASSERT_GE(index.size(), 11u);
  // Frame 6 (an inter frame after the keyframe at 5) becomes unreadable.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(index[6].start),
            bytes.begin() + static_cast<std::ptrdiff_t>(index[6].end), 0);
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  EXPECT_FALSE(d.frame_at(7));
  ASSERT_TRUE(d.frame_at(5));  // a restart at keyframe 5, before the failure
  ASSERT_TRUE(d.frame_at(2));  // a restart at keyframe 0
  EXPECT_FALSE(d.frame_at(8));  // restarts at 5 and meets the same failure
  ASSERT_TRUE(d.frame_at(12));  // past the next keyframe, 10
  const auto want = straight_decode(clip_fixtures::read_bytes(clip_fixtures::vp8_webm(160, 120, 1.0, 5)));
  EXPECT_TRUE(*d.frame_at(12)->rgba == want[12]);
}

TEST(VideoDecoder, I420PlanesOfAChosenFrame) {
  const auto bytes = clip_fixtures::read_bytes(clip_fixtures::vp8_webm(160, 120, 1.0, 5));
  auto d = video::VideoDecoder::open(bytes, 30000, 0);
  auto planes = d.i420_at(7);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->size(), 160u * 120 + 2 * 80 * 60);
  EXPECT_EQ(d.decoded_frames(), 0u);  // apart from the cache
  EXPECT_FALSE(d.i420_at(d.frame_count()));
}

}  // namespace
