// The WebM reader over hand-built byte runs: element headers, the header's
// tracks and time base, blocks with each lacing, and the cluster walks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demux/ebml.h"
#include "webm_test_bytes.h"

namespace {

using namespace webm_test;

TEST(EbmlElementHeader, ReadsIdsAndSizesAndRefusesBadOrCutHeaders) {
  struct Case {
    ByteRun bytes;
    std::optional<demux::EbmlElementHeader> want;
  };
  const std::uint64_t unknown = demux::kEbmlUnknownSize;
  const Case cases[] = {
      {{0x1A, 0x45, 0xDF, 0xA3, 0x84}, demux::EbmlElementHeader{0x1A45DFA3, 4, 5, 5}},
      {{0xA3, 0x40, 0x02}, demux::EbmlElementHeader{0xA3, 2, 3, 3}},
      {{0xA3, 0xFF}, demux::EbmlElementHeader{0xA3, unknown, 2, 2}},
      {{0xA3, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, demux::EbmlElementHeader{0xA3, unknown, 9, 9}},
      {{0xA3, 0x7F, 0xFF}, demux::EbmlElementHeader{0xA3, unknown, 3, 3}},
      {{0xA3, 0x7F, 0xFE}, demux::EbmlElementHeader{0xA3, 0x3FFE, 3, 3}},
      {{0x00, 0x81}, std::nullopt},           // id first byte 0
      {{0x0F, 0x81}, std::nullopt},           // id longer than four bytes
      {{0x1A, 0x45, 0xDF}, std::nullopt},     // id cut
      {{0xA3}, std::nullopt},                 // no size byte
      {{0xA3, 0x00, 0x01}, std::nullopt},     // size longer than eight bytes
      {{0xA3, 0x20, 0x00}, std::nullopt},     // size cut
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = demux::read_ebml_element_header(c.bytes, 0);
    ASSERT_EQ(h.has_value(), c.want.has_value()) << testing::PrintToString(c.bytes);
    if (!h) continue;
    EXPECT_EQ(h->id, c.want->id);
    EXPECT_EQ(h->size, c.want->size);
    EXPECT_EQ(h->data_start, c.want->data_start);
    EXPECT_EQ(h->header_len, c.want->header_len);
  }
  EXPECT_FALSE(demux::read_ebml_element_header(ByteRun{0xA3, 0x81}, 2));
}

TEST(WebmHeader, ReadsTracksTimeBaseAndDuration) {
  auto h = demux::read_webm_header(init_segment(
      {TrackSpec{1, 1, "V_VP8", 640, 360}, TrackSpec{2, 2, "A_OPUS"}, TrackSpec{3, 17, "S_TEXT/WEBVTT"}}, 500'000, 2500.0));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->timecode_scale, 500'000u);
  EXPECT_EQ(h->duration, 2500.0);
  ASSERT_EQ(h->tracks.size(), 3u);
  EXPECT_EQ(h->tracks[0].kind, demux::TrackKind::Video);
  EXPECT_EQ(h->tracks[0].pixel_width, 640u);
  EXPECT_EQ(h->tracks[0].pixel_height, 360u);
  EXPECT_EQ(h->tracks[1].kind, demux::TrackKind::Audio);
  EXPECT_EQ(h->tracks[1].channels, 2u);
  EXPECT_EQ(h->tracks[1].sampling_frequency, 48000.0);
  EXPECT_EQ(h->tracks[1].codec_id, "A_OPUS");
  EXPECT_EQ(h->tracks[2].kind, demux::TrackKind::Other);
  EXPECT_EQ(h->tracks[2].number, 3u);
}

ByteRun segment_with(const ByteRun& info, const ByteRun& tracks) {
  return cat({ebml_header(), el(0x18538067, cat({el(0x1549A966, info), el(0x1654AE6B, tracks)}))});
}

TEST(WebmHeader, EdgeCasesOfTheHeaderWalk) {
  const ByteRun entry = track_entry(TrackSpec{});
  const ByteRun tracks = el(0x1654AE6B, entry);
  const ByteRun info = el(0x1549A966, uint_el(0x2AD7B1, 1'000'000));
  // Segment of unknown size: read to the end of the data.
  auto unknown = demux::read_webm_header(cat({ebml_header(), el_unknown(0x18538067, cat({info, tracks}))}));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->tracks.size(), 1u);
  // Something before the Segment of unknown size, or reaching the data's end.
  EXPECT_FALSE(demux::read_webm_header(cat({el_unknown(0xEC, {}), el(0x18538067, cat({info, tracks}))})));
  EXPECT_FALSE(demux::read_webm_header(el_sized(0xEC, 3, {0, 0, 0})));
  // TrackEntries without TrackNumber are dropped; only such gives none.
  const ByteRun numberless = el(0xAE, cat({uint_el(0x83, 1), text_el(0x86, "V_VP8")}));
  EXPECT_FALSE(demux::read_webm_header(segment_with({}, numberless)));
  auto one = demux::read_webm_header(segment_with({}, cat({numberless, entry})));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->tracks.size(), 1u);
  // NUL padding after a CodecID is removed.
  auto padded = demux::read_webm_header(segment_with(
      {}, el(0xAE, cat({uint_el(0xD7, 1), el(0x86, {'V', '_', 'V', 'P', '8', 0, 0, 0})}))));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->tracks[0].codec_id, "V_VP8");
  // No TimecodeScale gives 1,000,000; a stored 0 stays 0.
  EXPECT_EQ(demux::read_webm_header(segment_with({}, entry))->timecode_scale, 1'000'000u);
  EXPECT_EQ(demux::read_webm_header(segment_with(uint_el(0x2AD7B1, 0), entry))->timecode_scale, 0u);
  // A 2-byte Duration is absent, and the Info walk goes on past it.
  auto two = demux::read_webm_header(segment_with(cat({el(0x4489, {1, 2}), uint_el(0x2AD7B1, 250)}), entry));
  ASSERT_TRUE(two);
  EXPECT_FALSE(two->duration);
  EXPECT_EQ(two->timecode_scale, 250u);
  // A 4-byte Duration is a single-precision float.
  auto single = demux::read_webm_header(segment_with(el(0x4489, {0x45, 0x9C, 0x40, 0x00}), entry));
  EXPECT_EQ(single->duration, 5000.0);
}

std::vector<demux::WebmBlock> blocks_of(const ByteRun& cluster_bytes) {
  auto clusters = demux::read_webm_clusters(cluster_bytes);
  std::vector<demux::WebmBlock> out;
  for (const auto& c : clusters) out.insert(out.end(), c.blocks.begin(), c.blocks.end());
  return out;
}

std::vector<std::uint64_t> frame_sizes(const std::vector<demux::WebmBlock>& blocks) {
  std::vector<std::uint64_t> out;
  for (const auto& b : blocks) out.push_back(b.end - b.start);
  return out;
}

TEST(WebmBlocks, KeyframeFlagsAndTimecodes) {
  const ByteRun frame = {1, 2, 3};
  auto blocks = blocks_of(cluster(10, {simple_block(1, 0, 0x80, frame), simple_block(1, -1, 0x00, frame),
                                       block_group(1, 40, frame, false), block_group(1, 80, frame, true)}));
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_TRUE(blocks[0].keyframe);
  EXPECT_FALSE(blocks[1].keyframe);
  EXPECT_EQ(blocks[1].timecode, 9);  // 0xFFFF on a cluster Timecode of 10
  // A Block's own flags never count: the group is a keyframe exactly when
  // it names no ReferenceBlock.
  EXPECT_TRUE(blocks[2].keyframe);
  EXPECT_FALSE(blocks[3].keyframe);
  EXPECT_EQ(blocks[3].timecode, 90);
  EXPECT_EQ(blocks[0].track, 1u);
  EXPECT_EQ(frame_sizes(blocks), (std::vector<std::uint64_t>{3, 3, 3, 3}));
}

ByteRun filler(std::size_t n) { return ByteRun(n, 0x55); }

TEST(WebmBlocks, LacedBlocks) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    ByteRun rest;  // lace count, sizes and frames
    std::vector<std::uint64_t> want;
    demux::WebmLacing lacing;
  };
  // Xiph, N = 2, sizes 300 (255, 45) and 10, L = 400: 300, 10 and 86 bytes.
  const ByteRun xiph = cat({{2, 255, 45, 10}, filler(396)});
  // EBML: first size 100, then +20 (coded 0xBF + 20 - 63 + 63 = 0x80 | (63 + 20)).
  const ByteRun ebml = cat({{2, 0x80 | 100, 0x80 | (63 + 20)}, filler(250)});
  // EBML with a negative difference: 100, then -30.
  const ByteRun ebml_down = cat({{2, 0x80 | 100, 0x80 | (63 - 30)}, filler(250)});
  const Case cases[] = {
      {"xiph", 0x82, xiph, {300, 10, 86}, demux::WebmLacing::Xiph},
      {"fixed", 0x84, cat({{3}, filler(40)}), {10, 10, 10, 10}, demux::WebmLacing::Fixed},
      {"fixed not a multiple", 0x84, cat({{3}, filler(41)}), {}, demux::WebmLacing::Fixed},
      {"ebml", 0x86, ebml, {100, 120, 30}, demux::WebmLacing::Ebml},
      {"ebml down", 0x86, ebml_down, {100, 70, 80}, demux::WebmLacing::Ebml},
      {"ebml one frame", 0x86, cat({{0}, filler(9)}), {9}, demux::WebmLacing::Ebml},
      {"ebml negative size", 0x86, cat({{1, 0x80 | 10, 0x80 | 0}, filler(5)}), {}, demux::WebmLacing::Ebml},
      {"ebml first size all ones", 0x86, cat({{1, 0xFF}, filler(5)}), {}, demux::WebmLacing::Ebml},
      {"xiph sizes past the block", 0x82, {2, 255, 255}, {}, demux::WebmLacing::Xiph},
      {"xiph sizes beyond the frames", 0x82, cat({{1, 200}, filler(20)}), {}, demux::WebmLacing::Xiph},
      {"lace count beyond the bytes left", 0x84, {200, 1, 2}, {}, demux::WebmLacing::Fixed},
      {"laced without a count", 0x82, {}, {}, demux::WebmLacing::Xiph},
  };
  for (const auto& c : cases) {
    // A plain block after the laced one shows the cluster's other blocks stay.
    auto blocks = blocks_of(cluster(0, {simple_block(2, 5, c.flags, c.rest), simple_block(1, 6, 0x80, {7})}));
    ASSERT_FALSE(blocks.empty()) << c.name;
    EXPECT_EQ(blocks.back().track, 1u) << c.name;
    blocks.pop_back();
    EXPECT_EQ(frame_sizes(blocks), c.want) << c.name;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].timecode, 5) << c.name;
      EXPECT_EQ(blocks[i].lacing, c.lacing) << c.name;
      if (i > 0) {
        EXPECT_EQ(blocks[i].start, blocks[i - 1].end) << c.name;
      }
    }
  }
}

TEST(WebmClusters, WalkEdgeCases) {
  // Blocks before the cluster's Timecode use 0 as their base.
  {
    const ByteRun body = cat({simple_block(1, 7, 0x80, {1}), uint_el(0xE7, 100), simple_block(1, 7, 0x80, {1})});
    auto blocks = blocks_of(el(0x1F43B675, body));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].timecode, 7);
    EXPECT_EQ(blocks[1].timecode, 107);
  }
  // A last child header cut by the end of the data drops the whole cluster.
  {
    auto clusters = demux::read_webm_clusters(
        cat({el_unknown(0x1F43B675, cat({uint_el(0xE7, 0), simple_block(1, 0, 0x80, {1, 2}), {0xA3}}))}));
    EXPECT_TRUE(clusters.empty());
  }
  // A last SimpleBlock cut short keeps its frame up to the end of the data.
  {
    const ByteRun bytes = el_unknown(0x1F43B675, cat({uint_el(0xE7, 0), el_sized(0xA3, 100, block_data(1, 0, 0x80, {1, 2, 3}))}));
    auto blocks = blocks_of(bytes);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].end, bytes.size());
    EXPECT_EQ(blocks[0].end - blocks[0].start, 3u);
  }
  // A Cluster of unknown size reaches to the end of its range: a Cluster
  // after it is an unknown child, so only the first one's blocks are read.
  {
    auto clusters = demux::read_webm_clusters(
        cat({el_unknown(0x1F43B675, cat({uint_el(0xE7, 0), simple_block(1, 0, 0x80, {1})})), cluster_at(50, {0, 1})}));
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].blocks.size(), 1u);
  }
  // Clusters at top level, inside Segments of known and unknown size, in order.
  {
    auto clusters = demux::read_webm_clusters(cat({cluster_at(1, {0}), el(0x18538067, cluster_at(2, {0})),
                                                   el_unknown(0x18538067, cat({cluster_at(3, {0}), cluster_at(4, {0})}))}));
    ASSERT_EQ(clusters.size(), 4u);
    for (std::uint64_t i = 0; i < 4; ++i) EXPECT_EQ(clusters[i].timecode, i + 1);
  }
  // A size past the end of the data is clamped and ends the walk.
  {
    auto clusters = demux::read_webm_clusters(cat({el_sized(0x1F43B675, 1'000'000, cat({uint_el(0xE7, 9),
                                                                                       simple_block(1, 0, 0x80, {1})}))}));
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].timecode, 9u);
  }
}

TEST(WebmClusters, DeeplyNestedSegmentsAreWalkedWithoutRecursion) {
  // Segments of unknown size nested far deeper than any real file: the walk
  // is a loop with a bounded stack, so this neither recurses nor grows
  // without bound, and clusters near the top are still found.
  ByteRun bytes = cat({el_unknown(0x18538067, cluster_at(1, {0}))});
  for (int i = 0; i < 200'000; ++i) bytes.insert(bytes.end(), {0x18, 0x53, 0x80, 0x67, 0xFF});
  bytes = cat({bytes, cluster_at(2, {0})});
  auto clusters = demux::read_webm_clusters(bytes);
  ASSERT_FALSE(clusters.empty());
  EXPECT_EQ(clusters[0].timecode, 1u);
  EXPECT_FALSE(demux::read_webm_header(bytes));
}

TEST(WebmCluster, ReadsOneClusterByRange) {
  const ByteRun bytes = cluster_at(1000, {0, 33});
  auto h = demux::read_ebml_element_header(bytes, 0);
  ASSERT_TRUE(h);
  auto c = demux::read_webm_cluster(bytes, h->data_start, h->data_start + h->size);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->timecode, 1000u);
  ASSERT_EQ(c->blocks.size(), 2u);
  EXPECT_EQ(c->blocks[1].timecode, 1033);
  // A child header that is invalid inside the range makes the cluster none.
  ByteRun bad = bytes;
  bad.insert(bad.end(), {0x00, 0x00});
  EXPECT_FALSE(demux::read_webm_cluster(bad, h->data_start, bad.size()));
}

}  // namespace
