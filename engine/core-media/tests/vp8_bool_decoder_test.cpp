// The boolean decoder and motion vector prediction.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "vp8/bool_decoder.h"
#include "vp8/motion_vectors.h"
#include "vp8_test_util.h"

namespace {

using namespace media::vp8;

using vp8_test::BoolEncoder;

TEST(Vp8BoolDecoder, ReadsBackWhatTheEncoderWrote) {
  std::vector<std::pair<int, int>> bits;
  std::uint32_t seed = 3;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int prob = 1 + (seed >> 24) % 255;
    bits.emplace_back(((seed >> 8) & 255) >= static_cast<unsigned>(prob) ? 1 : 0, prob);
  }
  BoolEncoder enc;
  for (auto [bit, prob] : bits) enc.put(bit, prob);
  const auto data = enc.finish();
  BoolDecoder dec;
  dec.init(data.data(), data.size());
  for (auto [bit, prob] : bits) ASSERT_EQ(dec.read_bool(prob), bit);
  EXPECT_FALSE(dec.is_past_end());
}

TEST(Vp8BoolDecoder, ReadsOptionalSignedValues) {
  BoolEncoder enc;
  for (int b : {1, 0, 1, 0, 1, 1, 0}) enc.put(b, 128);  // -5, then 0
  const auto data = enc.finish();
  BoolDecoder dec;
  dec.init(data.data(), data.size());
  EXPECT_EQ(dec.read_optional_signed(4), -5);
  EXPECT_EQ(dec.read_optional_signed(4), 0);
}

TEST(Vp8BoolDecoder, AllowsOneZeroByteOfGraceThenReportsThePastEnd) {
  BoolDecoder never;
  EXPECT_EQ(never.read_flag(), 0);
  EXPECT_TRUE(never.is_past_end());

  BoolDecoder empty;
  empty.init(nullptr, 0);
  EXPECT_EQ(empty.read_flag(), 0);  // loads the zero byte of grace
  EXPECT_FALSE(empty.is_past_end());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(empty.read_flag(), 0);
  EXPECT_TRUE(empty.is_past_end());

  const std::uint8_t one[] = {0xff};
  BoolDecoder d;
  d.init(one, 1);
  int reads = 0;
  while (!d.is_past_end() && reads < 100) {
    d.read_flag();
    ++reads;
  }
  // Eight bits of data and eight of grace fill the window twice at most.
  EXPECT_GE(reads, 9);
  EXPECT_LE(reads, 17);
}

Vp8Macroblock inter(Vp8MotionVector mv, std::uint8_t ref = kLastFrame, std::uint8_t mode = kNew) {
  Vp8Macroblock mb;
  mb.ref_frame = ref;
  mb.inter_mode = mode;
  mb.mv = mv;
  return mb;
}

TEST(Vp8MotionVectors, NearVectorSearch) {
  const std::array<bool, 4> bias{};
  // No neighbours: all zero, the first row of the mode contexts.
  NearMvs n = find_near_mvs(nullptr, nullptr, nullptr, kLastFrame, bias, 0, 0, 10, 10);
  EXPECT_EQ(n.mode_probs, (std::array<std::uint8_t, 4>{7, 1, 1, 143}));
  EXPECT_TRUE(n.best.is_zero() && n.nearest.is_zero() && n.near.is_zero());

  // Above and left agree: one candidate with weight 4.
  const Vp8Macroblock a = inter({4, -6}), l = inter({4, -6});
  n = find_near_mvs(&a, &l, nullptr, kLastFrame, bias, 3, 3, 10, 10);
  EXPECT_EQ(n.nearest, (Vp8MotionVector{4, -6}));
  EXPECT_EQ(n.best, (Vp8MotionVector{4, -6}));
  EXPECT_TRUE(n.near.is_zero());
  EXPECT_EQ(n.mode_probs[1], 134);  // mode context row 4

  // Above (2,2), left (4,4), above-left (2,2): the third candidate equals the
  // first and raises its count.
  const Vp8Macroblock a2 = inter({2, 2}), l2 = inter({4, 4}), al2 = inter({2, 2});
  n = find_near_mvs(&a2, &l2, &al2, kLastFrame, bias, 3, 3, 10, 10);
  EXPECT_EQ(n.nearest, (Vp8MotionVector{2, 2}));
  EXPECT_EQ(n.near, (Vp8MotionVector{4, 4}));

  // A neighbour on a reference of the other sign bias is negated.
  std::array<bool, 4> golden_bias{};
  golden_bias[kGoldenFrame] = true;
  const Vp8Macroblock lg = inter({6, -2}, kGoldenFrame);
  n = find_near_mvs(nullptr, &lg, nullptr, kLastFrame, golden_bias, 3, 3, 10, 10);
  EXPECT_EQ(n.nearest, (Vp8MotionVector{-6, 2}));

  // Candidates are clamped to the frame.
  const Vp8Macroblock far = inter({0, -200});
  n = find_near_mvs(nullptr, &far, nullptr, kLastFrame, bias, 0, 3, 10, 10);
  EXPECT_EQ(n.nearest.col, -128);
  EXPECT_EQ(clamp_mv({0, 300}, 9, 0, 10, 10).col, 128);
}

TEST(Vp8MotionVectors, LongFormComponentImpliesBitThree) {
  // Long form, bits 0-2 = 3, bits 9..4 = 0: bit 3 is implied, value 11.
  BoolEncoder enc;
  std::uint8_t p[19];
  for (auto& v : p) v = 128;
  enc.put(1, p[0]);
  for (int i = 0; i < 3; ++i) enc.put((3 >> i) & 1, p[9 + i]);
  for (int i = 9; i > 3; --i) enc.put(0, p[9 + i]);
  enc.put(1, p[1]);  // negative
  const auto data = enc.finish();
  BoolDecoder dec;
  dec.init(data.data(), data.size());
  EXPECT_EQ(read_mv_component(dec, p), -11);
}

}  // namespace

namespace {

TEST(Vp8BoolDecoder, SignedReadsTakeTheSameBitsAsFlags) {
  // Flags between bools of every probability, read once as flags and once
  // through read_signed: the same signs, and the streams stay in step.
  std::vector<std::pair<int, int>> bits;
  std::uint32_t seed = 11;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int prob = i % 3 == 0 ? 128 : 1 + (seed >> 24) % 255;
    bits.emplace_back(((seed >> 8) & 255) >= static_cast<unsigned>(prob) ? 1 : 0, prob);
  }
  BoolEncoder enc;
  for (auto [bit, prob] : bits) enc.put(bit, prob);
  const auto data = enc.finish();
  BoolDecoder flags, signs;
  flags.init(data.data(), data.size());
  signs.init(data.data(), data.size());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const auto [bit, prob] = bits[i];
    if (prob != 128) {
      ASSERT_EQ(flags.read_bool(prob), bit) << i;
      ASSERT_EQ(signs.read_bool(prob), bit) << i;
      continue;
    }
    const int magnitude = 1 + static_cast<int>(i % 2047);
    ASSERT_EQ(flags.read_flag(), bit) << i;
    ASSERT_EQ(signs.read_signed(magnitude), bit ? -magnitude : magnitude) << i;
  }
  EXPECT_FALSE(signs.is_past_end());
}

}  // namespace
