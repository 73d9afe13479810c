// Pixel operations of the VP8 decoder: transforms, the vector SSE2 forms
// against the scalar ones, inter prediction at the plane edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "vp8/idct.h"
#include "vp8/inter_predict.h"
#include "vp8/loop_filter.h"

namespace {

using namespace media::vp8;

// Checks the pixel routines directly, without a bitstream. The Vp8Simd tests, built only where
// SSE2 is available, run a scalar and a vector form on equal input and compare whole buffers, so a
// write outside the block shows up as well. The transform and prediction tests use values worked
// out by hand, or a padded copy of the picture as the model for edge handling. Random input comes
// from next, a linear congruential generator that drops the weak low 8 bits of its state; each
// test starts from a fixed seed, so a failing round can be repeated.
std::uint32_t next(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// The two transforms round differently, by 4 and by 3 before the shift. For d = 4 the first gives
// 8 >> 3 = 1 and the second 7 >> 3 = 0; for d = -4 they give 0 and -1. Swapped rounding terms
// would therefore fail.
TEST(Vp8Transforms, DcOnlyBlocksGiveTheRoundedDcEverywhere) {
  for (int d : {-5, -4, 0, 3, 4, 1000}) {
    std::int16_t block[16] = {static_cast<std::int16_t>(d)};
    idct4x4(block);
    for (int v : block) EXPECT_EQ(v, (d + 4) >> 3) << d;
    std::int16_t y2[16] = {static_cast<std::int16_t>(d)};
    std::int16_t luma[16 * 16] = {};
    iwht4x4(y2, luma);
    // The second transform yields one DC for each of the 16 luma blocks, written to the first
    // coefficient of each block, hence the stride of 16.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(luma[16 * i], (d + 3) >> 3) << d;
  }
  std::int16_t zero[16] = {};
  idct4x4(zero);
  for (int v : zero) EXPECT_EQ(v, 0);
}

// The upper two rows reach 200 + 300 = 500 and must stop at 255; the lower two reach 50 - 300 =
// -250 and must stop at 0. Plain conversion to a byte would wrap instead.
TEST(Vp8Transforms, ResidualAdditionClamps) {
  std::uint8_t px[4 * 4];
  std::int16_t residual[16];
  for (int i = 0; i < 16; ++i) {
    px[i] = i < 8 ? 200 : 50;
    residual[i] = i < 8 ? 300 : -300;
  }
  add_residue(px, 4, residual);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], i < 8 ? 255 : 0);
}

#if defined(__SSE2__)
TEST(Vp8Simd, TransformsAndResidualAdditionMatchTheScalarForms) {
  std::uint32_t seed = 3;
  for (int round = 0; round < 20000; ++round) {
    // Full 16-bit coefficients make the intermediate sums wrap; small ones
    // are what streams carry.
    const int range = round % 3 == 0 ? 65536 : round % 3 == 1 ? 2048 : 64;
    // Both arrays get the same coefficients. Every fifth round keeps just the first three and
    // zeroes the rest, so sparse blocks are covered too.
    std::int16_t a[16], b[16];
    for (int i = 0; i < 16; ++i)
      a[i] = b[i] = static_cast<std::int16_t>(round % 5 == 0 && i > 2 ? 0 : int(next(seed) % range) - range / 2);
    idct4x4_scalar(a);
    idct4x4_sse2(b);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(a[i], b[i]) << round << " " << i;

    // With a stride of 7 and blocks 4 wide, three columns per row lie outside the block and must
    // stay as they were.
    std::uint8_t px_scalar[4 * 7], px_simd[4 * 7];
    for (int i = 0; i < 4 * 7; ++i) px_scalar[i] = px_simd[i] = static_cast<std::uint8_t>(next(seed));
    add_residue_scalar(px_scalar, 7, a);
    add_residue_sse2(px_simd, 7, a);
    const auto dc = static_cast<std::int16_t>(int(next(seed) % range) - range / 2);
    // Starting at column 3, the block ends exactly on the last byte of the buffer: 3 + 3 * 7 + 4 =
    // 28.
    add_dc_residue_scalar(px_scalar + 3, 7, dc);
    add_dc_residue_sse2(px_simd + 3, 7, dc);
    for (int i = 0; i < 4 * 7; ++i) ASSERT_EQ(px_scalar[i], px_simd[i]) << round << " " << i;

    // Rows of DC-only blocks side by side, zero DCs among them.
    std::int16_t blocks[4 * 16] = {};
    for (int j = 0; j < 4; ++j)
      blocks[16 * j] = static_cast<std::int16_t>(next(seed) % 4 == 0 ? 0 : int(next(seed) % range) - range / 2);
    // The blocks span 8 or 16 pixels from column 2 of 20, which leaves untouched columns on both
    // sides for the comparison.
    for (int count : {2, 4}) {
      std::uint8_t row_scalar[4 * 20], row_simd[4 * 20];
      for (int i = 0; i < 4 * 20; ++i) row_scalar[i] = row_simd[i] = static_cast<std::uint8_t>(next(seed));
      add_dc_residues_scalar(row_scalar + 2, 20, blocks, count);
      add_dc_residues_sse2(row_simd + 2, 20, blocks, count);
      for (int i = 0; i < 4 * 20; ++i) ASSERT_EQ(row_scalar[i], row_simd[i]) << round << " " << count << " " << i;
    }
  }
}

TEST(Vp8Simd, SixtapMatchesTheScalarForm) {
  // An SSE2 build doesn't imply SSSE3, so the processor is asked at run time before that form is
  // called.
  const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  std::uint32_t seed = 7;
  std::vector<std::uint8_t> src(40 * 40);
  for (int round = 0; round < 200; ++round) {
    // Flat, extreme and random pictures: the extremes drive the partial sums
    // to their limits.
    for (auto& p : src) p = round % 3 == 0 ? static_cast<std::uint8_t>(next(seed)) : round % 3 == 1 ? 255 : (next(seed) & 1) * 255;
    // Phase 0 is the whole-pixel position and needs no filter, so the phases start at 1. A step of
    // 1 filters along the row and a step of 40, the stride of src, down the column.
    for (int phase = 1; phase < 8; ++phase)
      for (int w : {4, 8, 16})
        for (int step : {1, 40})
          for (int rows : {16, 9, 1}) {
            // All start as zeros and are compared over the full 16x16, so writing past w or rows
            // is caught, not just wrong pixels.
            std::uint8_t a[16 * 16] = {}, b[16 * 16] = {}, c3[16 * 16] = {};
            // The six taps reach 2 pixels before and 3 after the current one. From row 3 and
            // column 3, with up to 16 rows, the reads stay within rows 1 to 21 of 40.
            const std::uint8_t* s = src.data() + 3 * 40 + 3;
            sixtap_rows_scalar(a, 16, s, 40, step, w, rows, kSixtap[phase]);
            sixtap_rows_sse2(b, 16, s, 40, step, w, rows, kSixtap[phase]);
            if (has_ssse3) sixtap_rows_ssse3(c3, 16, s, 40, step, w, rows, kSixtap[phase]);
            for (int r = 0; r < 16; ++r)
              for (int c = 0; c < 16; ++c) {
                ASSERT_EQ(a[r * 16 + c], b[r * 16 + c]) << phase << " " << w << " " << step << " " << rows;
                if (has_ssse3) {
                  ASSERT_EQ(a[r * 16 + c], c3[r * 16 + c]) << "ssse3 " << phase << " " << w << " " << step << " " << rows;
                }
              }
          }
  }
}

TEST(Vp8Simd, LoopFilterMatchesTheScalarForm) {
  std::uint32_t seed = 99;
  for (int round = 0; round < 3000; ++round) {
    // Smooth areas with small steps, so that every branch of the filters runs.
    std::array<std::uint8_t, 16 * 16> plane{};
    const int base = next(seed) % 256, spread = 1 + next(seed) % (round % 4 == 0 ? 255 : 24);
    for (auto& p : plane) p = static_cast<std::uint8_t>(std::clamp<int>(base + int(next(seed) % spread) - spread / 2, 0, 255));
    // Level starts at 1 because 0 means no filtering. The edge limit below follows from these two:
    // level 10 and interior 5 give 12 * 2 + 5 = 29.
    const int level = 1 + next(seed) % 63, interior = 1 + next(seed) % 20;
    const EdgeParams e{(level + 2) * 2 + interior, interior, static_cast<int>(next(seed) % 4)};
    const EdgeKind kind = static_cast<EdgeKind>(round % 3);
    for (bool vertical : {false, true}) {
      // across steps from pixel to pixel over the edge, along from one filtered position to the
      // next. A vertical edge is crossed within a row, so across is 1 and along is the stride of
      // 16.
      const int across = vertical ? 1 : 16, along = vertical ? 16 : 1;
      // Luma: a 16-position edge through the middle of the plane.
      auto scalar = plane, simd = plane;
      filter_edge_scalar(scalar.data() + (vertical ? 8 : 8 * 16), across, along, 16, kind, e);
      filter_luma_edge_sse2(simd.data() + (vertical ? 8 : 8 * 16), 16, vertical, kind, e);
      ASSERT_EQ(scalar, simd) << round << " vertical " << vertical;
      // Chroma: 8-position edges of two planes at once.
      auto u_scalar = plane, v_scalar = plane;
      // Reversing V makes it differ from U, so a vector form that mixed up the two planes would be
      // noticed.
      std::reverse(v_scalar.begin(), v_scalar.end());
      auto u_simd = u_scalar, v_simd = v_scalar;
      // The 8 positions start at 4 of 16, which leaves 4 positions at either end of the edge that
      // must not change.
      const int at = vertical ? 4 * 16 + 8 : 8 * 16 + 4;
      filter_edge_scalar(u_scalar.data() + at, across, along, 8, kind, e);
      filter_edge_scalar(v_scalar.data() + at, across, along, 8, kind, e);
      filter_chroma_edge_sse2(u_simd.data() + at, v_simd.data() + at, 16, vertical, kind, e);
      ASSERT_EQ(u_scalar, u_simd) << round;
      ASSERT_EQ(v_scalar, v_simd) << round;
    }
  }
}
#endif

#if defined(__SSE2__)
TEST(Vp8Simd, MacroblockVerticalEdgesMatchTheScalarFormEdgeByEdge) {
  std::uint32_t seed = 7;
  constexpr int kStride = 32;  // 8 columns left of the block, 16 in it, 8 after
  for (int round = 0; round < 2000; ++round) {
    std::array<std::uint8_t, 16 * kStride> plane{};
    const int base = next(seed) % 256, spread = 1 + next(seed) % (round % 4 == 0 ? 255 : 24);
    for (auto& p : plane) p = static_cast<std::uint8_t>(std::clamp<int>(base + int(next(seed) % spread) - spread / 2, 0, 255));
    const int level = 1 + next(seed) % 63, interior = 1 + next(seed) % 20, hev = static_cast<int>(next(seed) % 4);
    // Macroblock edges get the higher limit: level 10 and interior 5 give 29 there and 10 * 2 + 5
    // = 25 for the inner edges.
    const EdgeParams mbe{(level + 2) * 2 + interior, interior, hev}, sbe{level * 2 + interior, interior, hev};
    // left and inner are switched off in different rounds, never both at once. The cycles of 3 and
    // 5 rounds have no common factor, so each filter type meets each combination.
    const bool simple = round % 3 == 0, left = round % 5 != 1, inner = round % 5 != 2;
    const EdgeKind mb_kind = simple ? EdgeKind::Simple : EdgeKind::Macroblock;
    const EdgeKind sb_kind = simple ? EdgeKind::Simple : EdgeKind::Subblock;
    for (int width : {16, 8}) {
      // For width 8 rows 0-7 stand for U and rows 8-15 for V.
      auto scalar = plane, simd = plane;
      std::uint8_t* block = scalar.data() + 8;
      // The order matters: every edge changes pixels that the next one reads, so the left edge
      // goes first and the inner edges follow from left to right. The single vector call has to
      // give the same result.
      if (left) filter_edge_scalar(block, 1, kStride, 16, mb_kind, mbe);
      if (inner)
        for (int c = 4; c < width; c += 4) filter_edge_scalar(block + c, 1, kStride, 16, sb_kind, sbe);
      // The 16 rows are passed as two halves of 8, starting at rows 0 and 8; with width 8 these
      // halves are the two chroma planes.
      const BlockRows rows{simd.data() + 8, simd.data() + 8 * kStride + 8, kStride};
      filter_vertical_edges_sse2(rows, width, left, inner, simple, mbe, sbe);
      ASSERT_EQ(scalar, simd) << round << " width " << width;
    }
  }
}
#endif

TEST(Vp8InterPrediction, VectorsFarOutsideReadTheNearestEdgePixels) {
  std::vector<std::uint8_t> plane(32 * 32);
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) plane[r * 32 + c] = static_cast<std::uint8_t>(r * 8 + c);
  const RefPlane ref{plane.data(), 32, 32, 32};
  std::uint8_t out[16 * 16];
  // 1000 pixels below and 16 to the left, with a fraction: every row is the
  // last row's first pixel, whatever the filter.
  predict_inter_block(out, 16, ref, 0, 0, {static_cast<std::int16_t>(8000 + 4), static_cast<std::int16_t>(-128 - 2)},
                      16, 16, false);
  // Row 31, column 0 holds 31 * 8 = 248.
  for (std::uint8_t v : out) EXPECT_EQ(v, plane[31 * 32]);
  // A whole-pixel vector is a copy.
  predict_inter_block(out, 16, ref, 8, 8, {16, -8}, 8, 8, false);
  // Vectors count eighths of a pixel, row first: {16, -8} is 2 rows down and 1 column left, so the
  // block at (8, 8) reads from row 10, column 7.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(out[r * 16 + c], plane[(10 + r) * 32 + 7 + c]);
  // A half-pixel horizontal vector on a flat area keeps it flat.
  std::vector<std::uint8_t> flat(32 * 32, 90);
  predict_inter_block(out, 16, {flat.data(), 32, 32, 32}, 4, 4, {0, 4}, 16, 16, false);
  // The filter taps add up to its scale, so equal pixels must come out unchanged, with no rounding
  // drift.
  for (std::uint8_t v : out) EXPECT_EQ(v, 90);
}

TEST(Vp8InterPrediction, BlocksAcrossThePlaneEdgesMatchAPaddedPlane) {
  // The same picture with 40 pixels of its edges repeated around it: there
  // every block reads inside, so it gives what the edge extension must.
  constexpr int kSize = 32, kPad = 40, kPadded = kSize + 2 * kPad;
  std::uint32_t seed = 11;
  std::vector<std::uint8_t> plane(kSize * kSize), padded(kPadded * kPadded);
  for (auto& p : plane) p = static_cast<std::uint8_t>(next(seed));
  for (int r = 0; r < kPadded; ++r)
    for (int c = 0; c < kPadded; ++c)
      padded[r * kPadded + c] =
          plane[std::clamp(r - kPad, 0, kSize - 1) * kSize + std::clamp(c - kPad, 0, kSize - 1)];
  const RefPlane ref{plane.data(), kSize, kSize, kSize};
  const RefPlane big{padded.data(), kPadded, kPadded, kPadded};
  for (int round = 0; round < 2000; ++round) {
    const int w = 4 << (round % 3);
    // x and y are multiples of w with the block inside the plane, so any read beyond an edge comes
    // from the vector or the filter's reach.
    const int x = static_cast<int>(next(seed) % (kSize / w)) * w, y = static_cast<int>(next(seed) % (kSize / w)) * w;
    // Up to 2 blocks beyond the edges, whole or fractional.
    const Vp8MotionVector mv{static_cast<std::int16_t>(int(next(seed) % 481) - 240),
                             static_cast<std::int16_t>(int(next(seed) % 481) - 240)};
    std::uint8_t a[16 * 16], b[16 * 16];
    predict_inter_block(a, 16, ref, x, y, mv, w, w, round % 7 == 0);
    // The same block of the picture, moved by the padding on both axes.
    predict_inter_block(b, 16, big, x + kPad, y + kPad, mv, w, w, round % 7 == 0);
    for (int r = 0; r < w; ++r)
      for (int c = 0; c < w; ++c) ASSERT_EQ(a[r * 16 + c], b[r * 16 + c]) << round;
  }
}

TEST(Vp8InterPrediction, ChromaVectorsRoundHalfAwayFromZero) {
  EXPECT_EQ(chroma_mv({-6, 10}, false), (Vp8MotionVector{-3, 5}));
  // With the flag set, the halved values -3 and 5 go down to multiples of 8, which are whole
  // pixels: -8 and 0.
  EXPECT_EQ(chroma_mv({-6, 10}, true), (Vp8MotionVector{-8, 0}));
  std::array<Vp8MotionVector, 16> mvs{};
  // Blocks 0, 1, 4 and 5 are the top left 2x2 group of the 4x4 grid, and 2, 3, 6 and 7 the one to
  // its right with the signs turned.
  for (int k : {0, 1, 4, 5}) mvs[k] = {static_cast<std::int16_t>(k < 4 ? 2 : 4), 0};
  for (int k : {2, 3, 6, 7}) mvs[k] = {static_cast<std::int16_t>(k < 4 ? -2 : -4), 0};
  const auto q = split_chroma_mvs(mvs, false);
  // The four rows add up to 2 + 2 + 4 + 4 = 12, and 12 / 8 = 1.5 rounds to 2. The neighbouring
  // group gives -1.5, which must become -2; truncating or rounding halves upwards would give -1.
  EXPECT_EQ(q[0].row, 2);
  EXPECT_EQ(q[1].row, -2);
}

}  // namespace
