// YUV 4:2:0 to RGBA conversion.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "media/vp8_yuv.h"

namespace {

std::array<int, 3> convert_one(int y, int u, int v) {
  const std::uint8_t Y = static_cast<std::uint8_t>(y), U = static_cast<std::uint8_t>(u), V = static_cast<std::uint8_t>(v);
  std::uint8_t px[4] = {0, 0, 0, 255};
  media::vp8::yuv420_to_rgba(px, &Y, &U, &V, 1, 1, 16);
  return {px[0], px[1], px[2]};
}

TEST(Vp8Yuv, ColourMatrixIsStudioRangeBt601) {
  struct Case {
    int y, u, v;
    std::array<int, 3> rgb;
  } cases[] = {
      {16, 128, 128, {0, 0, 0}},       {235, 128, 128, {255, 255, 255}}, {128, 128, 128, {130, 130, 130}},
      {81, 90, 240, {254, 0, 0}},      {0, 0, 0, {0, 136, 0}},           {255, 255, 255, {255, 125, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_one(c.y, c.u, c.v), c.rgb) << c.y << " " << c.u << " " << c.v;
}

// Converts a picture with a flat luma of 128 and returns each pixel's red,
// which moves with V alone, so it shows the interpolated chroma.
std::vector<int> reds(unsigned w, unsigned h, const std::vector<std::uint8_t>& vplane) {
  const unsigned stride = 32, cs = stride / 2;
  std::vector<std::uint8_t> y(stride * h, 128), u(cs * ((h + 1) / 2), 128), v(cs * ((h + 1) / 2), 128);
  const unsigned cw = (w + 1) / 2;
  for (unsigned r = 0; r < (h + 1) / 2; ++r)
    for (unsigned c = 0; c < cw; ++c) v[r * cs + c] = vplane[r * cw + c];
  std::vector<std::uint8_t> rgba(w * h * 4, 255);
  media::vp8::yuv420_to_rgba(rgba.data(), y.data(), u.data(), v.data(), w, h, stride);
  std::vector<int> out;
  for (unsigned i = 0; i < w * h; ++i) {
    EXPECT_EQ(rgba[4 * i + 3], 255);
    out.push_back(rgba[4 * i]);
  }
  return out;
}

int red_for_v(int v) { return convert_one(128, 128, v)[0]; }

TEST(Vp8Yuv, ChromaIsInterpolatedPerPixel) {
  // Width 3, height 1: columns 1 and 2 blend chroma columns 0 and 1 3:1 and 1:3.
  EXPECT_EQ(reds(3, 1, {100, 200}),
            (std::vector<int>{red_for_v(100), red_for_v((300 + 200 + 2) >> 2), red_for_v((100 + 600 + 2) >> 2)}));
  // Width 2: the last column of an even width repeats the last chroma column.
  EXPECT_EQ(reds(2, 1, {100}), (std::vector<int>{red_for_v(100), red_for_v(100)}));
  // Height 2: both rows use chroma row 0 alone.
  EXPECT_EQ(reds(1, 2, {60}), (std::vector<int>{red_for_v(60), red_for_v(60)}));
  // Width 1, height 3: rows 1 and 2 blend chroma rows 3:1 with the nearer one.
  EXPECT_EQ(reds(1, 3, {40, 200}), (std::vector<int>{red_for_v(40), red_for_v((120 + 200 + 2) >> 2),
                                                      red_for_v((600 + 40 + 2) >> 2)}));
  // A uniform chroma plane gives every pixel that chroma.
  const auto flat = reds(7, 5, std::vector<std::uint8_t>(4 * 3, 77));
  for (int r : flat) EXPECT_EQ(r, red_for_v(77));
}

TEST(Vp8Yuv, TwoRowFormWeights9331) {
  // Width 3, height 3, pixel (1, 1): (9c0 + 3c1 + 3d0 + d1 + 8) >> 4.
  const auto r = reds(3, 3, {0, 160, 80, 240});
  EXPECT_EQ(r[4], red_for_v((9 * 0 + 3 * 160 + 3 * 80 + 240 + 8) >> 4));
}

}  // namespace

namespace {

int clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

TEST(Vp8Yuv, WideRowsMatchTheFixedPointFormulas) {
  // Rows of 256 pixels take the vector path; every Y against a grid of U, V.
  std::vector<std::uint8_t> y(256), u(128), v(128), rgba(256 * 4);
  for (int i = 0; i < 256; ++i) y[i] = static_cast<std::uint8_t>(i);
  for (int cu = 0; cu <= 255; cu += 5) {
    for (int cv = 0; cv <= 255; cv += 5) {
      std::fill(u.begin(), u.end(), static_cast<std::uint8_t>(cu));
      std::fill(v.begin(), v.end(), static_cast<std::uint8_t>(cv));
      std::fill(rgba.begin(), rgba.end(), 255);
      media::vp8::yuv420_to_rgba(rgba.data(), y.data(), u.data(), v.data(), 256, 1, 256);
      for (int i = 0; i < 256; ++i) {
        const int y1 = (i * 19077) >> 8;
        const int r = clamp8((y1 + ((cv * 26149) >> 8) - 14234) >> 6);
        const int g = clamp8((y1 - ((cu * 6419) >> 8) - ((cv * 13320) >> 8) + 8708) >> 6);
        const int b = clamp8((y1 + ((cu * 33050) >> 8) - 17685) >> 6);
        ASSERT_EQ(rgba[4 * i], r) << i << " " << cu << " " << cv;
        ASSERT_EQ(rgba[4 * i + 1], g) << i << " " << cu << " " << cv;
        ASSERT_EQ(rgba[4 * i + 2], b) << i << " " << cu << " " << cv;
        ASSERT_EQ(rgba[4 * i + 3], 255);
      }
    }
  }
}

TEST(Vp8Yuv, WideRowsInterpolateLikeNarrowOnes) {
  // A 150-pixel row converted whole equals its pixels converted through the
  // scalar formulas of the one-row form, chunk boundaries included.
  std::vector<std::uint8_t> y(160, 128), u(80), v(80), rgba(150 * 4, 255);
  for (int k = 0; k < 80; ++k) {
    u[k] = static_cast<std::uint8_t>(k * 7);
    v[k] = static_cast<std::uint8_t>(255 - k * 3);
  }
  media::vp8::yuv420_to_rgba(rgba.data(), y.data(), u.data(), v.data(), 150, 1, 160);
  for (int x = 0; x < 150; ++x) {
    int cv;
    if (x == 0 || x == 149)
      cv = v[x / 2];
    else if (x % 2)
      cv = (3 * v[(x - 1) / 2] + v[(x + 1) / 2] + 2) >> 2;
    else
      cv = (v[x / 2 - 1] + 3 * v[x / 2] + 2) >> 2;
    EXPECT_EQ(rgba[4 * x], red_for_v(cv)) << x;
  }
}

}  // namespace

namespace {

TEST(Vp8Yuv, WideTwoRowFormsInterpolateLikeTheFormula) {
  // Rows of 150 and 151 pixels between two chroma rows, both row orders: the
  // vector pairs, the scalar pairs and the edges all give 9-3-3-1 weights.
  for (unsigned width : {150u, 151u}) {
    const unsigned cw = (width + 1) / 2;
    std::vector<std::uint8_t> y(width, 128), near(cw + 8), far(cw + 8), rgba(width * 4, 255);
    for (unsigned k = 0; k < cw; ++k) {
      near[k] = static_cast<std::uint8_t>(k * 13 % 251);
      far[k] = static_cast<std::uint8_t>(255 - k * 5 % 200);
    }
    media::vp8::yuv_row_two_chroma_rows(rgba.data(), y.data(), near.data(), far.data(), near.data(), far.data(),
                                        width);
    const unsigned last_even = width % 2 == 0 ? width - 1 : width;
    auto col = [&](unsigned k) { return 3 * near[k] + far[k]; };
    for (unsigned x = 0; x < width; ++x) {
      int cv;
      if (x == 0 || x == last_even)
        cv = (col(x / 2) + 2) >> 2;
      else if (x % 2)
        cv = (3 * col((x - 1) / 2) + col((x + 1) / 2) + 8) >> 4;
      else
        cv = (col(x / 2 - 1) + 3 * col(x / 2) + 8) >> 4;
      EXPECT_EQ(rgba[4 * x], red_for_v(cv)) << width << " " << x;
    }
  }
}

}  // namespace

#include "vp8/yuv_rows.h"

namespace {

#if defined(__SSE2__)
TEST(Vp8Yuv, VectorRowsMatchTheScalarRowsOnRandomPictures) {
  // Random luma and random padded columns (each up to four times a sample),
  // widths around the sixteen-pixel steps: every byte, alpha included.
  std::uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (unsigned width : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 64u, 150u, 151u, 640u, 641u}) {
    for (int round = 0; round < 20; ++round) {
      const unsigned cols = (width + 1) / 2 + 2;
      std::vector<std::uint8_t> y(width), fast(width * 4, 0), slow(width * 4, 1);
      std::vector<std::uint16_t> u(cols), v(cols);
      for (auto& p : y) p = static_cast<std::uint8_t>(next());
      // Extreme rounds put every column at 0 or 1020 to reach the clamps.
      for (auto* c : {&u, &v})
        for (auto& p : *c) p = static_cast<std::uint16_t>(round < 4 ? (next() & 1) * 1020 : next() % 1021);
      media::vp8::yuv_row_from_columns_sse2(fast.data(), y.data(), u.data(), v.data(), width);
      media::vp8::yuv_row_from_columns_scalar(slow.data(), y.data(), u.data(), v.data(), width);
      ASSERT_EQ(fast, slow) << "width " << width << " round " << round;
    }
  }
}
#endif

}  // namespace
