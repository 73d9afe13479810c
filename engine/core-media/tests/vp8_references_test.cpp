// Reference frame bookkeeping between frames, on small synthetic streams of
// one macroblock whose headers set the update flags.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "media/vp8.h"
#include "vp8/vp8_tables.h"
#include "vp8_test_util.h"

namespace {

using vp8_test::BoolEncoder;

// Loop-filter delta updates, reference deltas then mode deltas; an absent
// entry is sent with its update flag clear.
using DeltaUpdates = std::array<std::optional<int>, 8>;

void put_common_header(BoolEncoder& e, const DeltaUpdates* deltas = nullptr) {
  e.put(0, 128);         // segmentation
  e.put(0, 128);         // filter type
  e.put_literal(0, 6);   // filter level
  e.put_literal(0, 3);   // sharpness
  e.put(deltas != nullptr, 128);  // loop-filter deltas
  if (deltas) {
    e.put(1, 128);  // update them
    for (const std::optional<int>& d : *deltas) {
      e.put(d.has_value(), 128);
      if (!d) continue;
      e.put_literal(std::abs(*d), 6);
      e.put(*d < 0, 128);
    }
  }
  e.put_literal(0, 2);   // one token partition
  e.put_literal(10, 7);  // quantiser
  for (int i = 0; i < 5; ++i) e.put(0, 128);
}

void put_probability_updates(BoolEncoder& e, bool keyframe) {
  for (int i = 0; i < 4 * 8 * 3 * 11; ++i) e.put(0, (&media::vp8::kCoeffUpdateProbs[0][0][0][0])[i]);
  e.put(1, 128);
  e.put_literal(1, 8);  // prob_skip_false
  if (keyframe) return;
  e.put_literal(128, 8);  // prob_intra
  e.put_literal(128, 8);  // prob_last
  e.put_literal(128, 8);  // prob_golden
  e.put(0, 128);
  e.put(0, 128);
  for (int i = 0; i < 2 * 19; ++i) e.put(0, (&media::vp8::kMvUpdateProbs[0][0])[i]);
}

std::vector<std::uint8_t> with_tag(bool keyframe, const std::vector<std::uint8_t>& first) {
  const std::uint32_t tag = (keyframe ? 0 : 1) | 1 << 4 | static_cast<std::uint32_t>(first.size()) << 5;
  std::vector<std::uint8_t> out;
  out.reserve(10 + first.size());
  for (int shift : {0, 8, 16}) out.push_back(static_cast<std::uint8_t>(tag >> shift));
  if (keyframe)
    for (std::uint8_t b : {0x9d, 0x01, 0x2a, 16, 0, 16, 0}) out.push_back(b);
  for (std::uint8_t b : first) out.push_back(b);
  return out;
}

// A 16x16 key frame: one skipped DC-predicted macroblock.
std::vector<std::uint8_t> key_frame(const DeltaUpdates* deltas = nullptr) {
  BoolEncoder e;
  e.put_literal(0, 2);  // colour space, clamping
  put_common_header(e, deltas);
  e.put(1, 128);  // refresh entropy
  put_probability_updates(e, true);
  e.put(1, 1);    // skip
  e.put(1, 145);  // not B_PRED
  e.put(0, 156);
  e.put(0, 163);  // DC_PRED
  e.put(0, 142);  // chroma DC_PRED
  return with_tag(true, e.finish());
}

// An inter frame predicting its macroblock from the last frame, zero vector.
std::vector<std::uint8_t> inter_frame(int copy_to_golden, int copy_to_altref, bool refresh_last,
                                      const DeltaUpdates* deltas = nullptr) {
  BoolEncoder e;
  put_common_header(e, deltas);
  e.put(0, 128);  // refresh golden
  e.put(0, 128);  // refresh altref
  e.put_literal(copy_to_golden, 2);
  e.put_literal(copy_to_altref, 2);
  e.put(0, 128);
  e.put(0, 128);  // sign biases
  e.put(1, 128);  // refresh entropy
  e.put(refresh_last, 128);
  put_probability_updates(e, false);
  e.put(1, 1);    // skip
  e.put(1, 128);  // inter
  e.put(0, 128);  // last frame
  e.put(0, 7);    // zero vector
  return with_tag(false, e.finish());
}

TEST(Vp8References, CopiesAndRefreshesFollowTheReferenceDecoder) {
  media::Vp8Decoder d;
  ASSERT_TRUE(d.decode_frame(key_frame()).has_value());
  const media::Vp8Frame* key = d.last();
  EXPECT_EQ(d.golden(), key);
  EXPECT_EQ(d.altref(), key);

  // A new last frame; golden and altref stay the key frame.
  auto a = d.decode_frame(inter_frame(0, 0, true));
  ASSERT_TRUE(a.has_value()) << a.error().text();
  const media::Vp8Frame* last = d.last();
  EXPECT_NE(last, key);
  EXPECT_EQ(d.golden(), key);

  // Not refreshing last: the frame is returned but stored nowhere.
  ASSERT_TRUE(d.decode_frame(inter_frame(0, 0, false)).has_value());
  EXPECT_EQ(d.last(), last);

  // Golden from last, altref from golden: altref takes the old golden.
  ASSERT_TRUE(d.decode_frame(inter_frame(1, 2, false)).has_value());
  EXPECT_EQ(d.golden(), last);
  EXPECT_EQ(d.altref(), key);

  // Golden from altref together with altref from golden: altref is copied
  // first, so golden sees the altref just copied and both hold the old golden.
  ASSERT_TRUE(d.decode_frame(inter_frame(2, 2, false)).has_value());
  EXPECT_EQ(d.altref(), last);
  EXPECT_EQ(d.golden(), last);

  // The reserved copy value 3 copies nothing.
  ASSERT_TRUE(d.decode_frame(inter_frame(3, 3, false)).has_value());
  EXPECT_EQ(d.golden(), last);
  EXPECT_EQ(d.altref(), last);
}

// A delta whose update flag is clear keeps its value; only a key frame
// starts them from 0 again.
TEST(Vp8References, LoopFilterDeltasWithoutAnUpdateFlagKeepTheirValues) {
  const DeltaUpdates on_key = {2, std::nullopt, -2, -2, 4, -2, 2, 4};
  auto key = media::vp8_decode_frame_with(key_frame(&on_key), nullptr, nullptr);
  ASSERT_TRUE(key.has_value()) << key.error().text();
  EXPECT_EQ(key->entropy.ref_lf_deltas, (std::array<std::int32_t, 4>{2, 0, -2, -2}));

  const DeltaUpdates last_only = {std::nullopt, 5, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, -7, std::nullopt};
  const media::Vp8References refs{&key->frame, &key->frame, &key->frame};
  auto inter = media::vp8_decode_frame_with(inter_frame(0, 0, true, &last_only), &refs, &key->entropy);
  ASSERT_TRUE(inter.has_value()) << inter.error().text();
  EXPECT_EQ(inter->entropy.ref_lf_deltas, (std::array<std::int32_t, 4>{2, 5, -2, -2}));
  EXPECT_EQ(inter->entropy.mode_lf_deltas, (std::array<std::int32_t, 4>{4, -2, -7, 4}));

  auto next_key = media::vp8_decode_frame_with(key_frame(), nullptr, &inter->entropy);
  ASSERT_TRUE(next_key.has_value()) << next_key.error().text();
  EXPECT_EQ(next_key->entropy.ref_lf_deltas, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(next_key->entropy.mode_lf_deltas, (std::array<std::int32_t, 4>{}));
}

}  // namespace
