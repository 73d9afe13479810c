#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "base/file.h"
#include "libpng_reference.h"
#include "media/png.h"
#include "png/png_unfilter.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using media_test::read_bytes;

using media_test::libpng_decode;
using media_test::libpng_encode;

uint8_t ihdr_byte(const Bytes& file, size_t i) { return file.size() > 16 + i ? file[16 + i] : 0; }

TEST(Png, AgreesWithLibpngOnTheConformanceImages) {
  int compared = 0;
  for (const char* dir : {"/png/pngsuite", "/png/bugfixes"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OMBRIX_TESTDATA_DIR) + dir)) {
      if (entry.path().extension() != ".png") continue;
      const std::string name = entry.path().filename().string();
      const Bytes file = read_bytes(entry.path().string());
      auto got = media::decode_png(file);
      // "xcs" files differ only in a chunk CRC, which the decoder does not check.
      const bool damaged = name[0] == 'x' && !name.starts_with("xcs");
      const uint8_t depth = ihdr_byte(file, 8), type = ihdr_byte(file, 9);
      const bool packed = depth < 8 && (type == 0 || type == 3);
      const bool supported = (depth == 8 || packed) && ihdr_byte(file, 12) == 0;
      if (damaged || !supported) {
        EXPECT_FALSE(got.has_value()) << name;
        continue;
      }
      ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
      Bytes want;
      ASSERT_TRUE(libpng_decode(file, want)) << name;
      EXPECT_EQ(got->rgba.size(), size_t{got->width} * got->height * 4);
      EXPECT_TRUE(got->rgba == want) << name;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

// Builds PNG files chunk by chunk.
struct PngWriter {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  void chunk(const char* type, const Bytes& body) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(body.size() >> s));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), {0xDE, 0xAD, 0xBE, 0xEF});  // CRCs are not checked
  }
  void ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0) {
    Bytes b;
    for (uint32_t v : {w, h})
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    b.insert(b.end(), {depth, type, 0, 0, interlace});
    chunk("IHDR", b);
  }
  void idat(const Bytes& scanlines) {
    uLongf n = compressBound(scanlines.size());
    Bytes z(n);
    compress(z.data(), &n, scanlines.data(), scanlines.size());
    z.resize(n);
    chunk("IDAT", z);
  }
};

base::Result<media::DecodedImage> one_row(uint8_t type, const Bytes& row, const std::function<void(PngWriter&)>& extra = {}) {
  PngWriter w;
  size_t bpp = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  w.ihdr(static_cast<uint32_t>((row.size() - 1) / bpp), 1, 8, type);
  if (extra) extra(w);
  w.idat(row);
  w.chunk("IEND", {});
  return media::decode_png(w.out);
}

TEST(Png, ColourTypesPaletteAndTransparency) {
  auto rgba = one_row(6, {0, 1, 2, 3, 4});
  ASSERT_TRUE(rgba.has_value()) << rgba.error();
  EXPECT_EQ(rgba->rgba, (Bytes{1, 2, 3, 4}));

  // Two PLTE chunks make one palette; the second tRNS wins and covers index 0
  // only; index 2 is past the palette: opaque black.
  auto palette = one_row(3, {0, 0, 1, 2}, [](PngWriter& w) {
    w.chunk("PLTE", {10, 20, 30, 99});
    w.chunk("PLTE", {40, 50, 60});
    w.chunk("tRNS", {1, 2});
    w.chunk("tRNS", {7});
  });
  ASSERT_TRUE(palette.has_value()) << palette.error();
  EXPECT_EQ(palette->rgba, (Bytes{10, 20, 30, 7, 40, 50, 60, 255, 0, 0, 0, 255}));

  auto no_palette = one_row(3, {0, 5});
  ASSERT_TRUE(no_palette.has_value());
  EXPECT_EQ(no_palette->rgba, (Bytes{0, 0, 0, 255}));

  // A colour key on grey or RGB is ignored.
  auto keyed = one_row(0, {0, 9}, [](PngWriter& w) { w.chunk("tRNS", {0, 9}); });
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyed->rgba, (Bytes{9, 9, 9, 255}));
  auto grey_alpha = one_row(4, {0, 9, 100});
  ASSERT_TRUE(grey_alpha.has_value());
  EXPECT_EQ(grey_alpha->rgba, (Bytes{9, 9, 9, 100}));
}

TEST(Png, FiltersIncludingPaethTies) {
  // 2x2 grey, row 0 Sub, row 1 Paeth. Row 0: 10, 10+5=15. Row 1 pixel 0:
  // a=0,b=10,c=0 -> b; pixel 1: a=11,b=15,c=10: p=16, pa=5, pb=1, pc=6 -> b.
  PngWriter w;
  w.ihdr(2, 2, 8, 0);
  w.idat({1, 10, 5, 4, 1, 2});
  auto got = media::decode_png(w.out);  // no IEND: the walk ends at the data's end
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->rgba, (Bytes{10, 10, 10, 255, 15, 15, 15, 255, 11, 11, 11, 255, 17, 17, 17, 255}));
  // A tie between a and b goes to a: a = b = 4, c = 0.
  auto tie = one_row(0, {4, 4, 0});  // first row: b = c = 0, pixel 1 a = 4
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(tie->rgba[4], 4);
  auto average = one_row(0, {3, 200, 100});  // 100 + floor(200 / 2)
  ASSERT_TRUE(average.has_value());
  EXPECT_EQ(average->rgba[4], 200);
}

// Random images of every colour type, at widths around the vector widths of
// the unfiltering and expansion loops, written by libpng with each filter.
TEST(Png, AgreesWithLibpngOnRandomImagesOfEveryShape) {
  std::mt19937 rng(3);
  const struct {
    int type, channels;
  } kinds[] = {{PNG_COLOR_TYPE_GRAY, 1}, {PNG_COLOR_TYPE_RGB, 3}, {PNG_COLOR_TYPE_PALETTE, 1},
               {PNG_COLOR_TYPE_GRAY_ALPHA, 2}, {PNG_COLOR_TYPE_RGBA, 4}};
  for (const auto& kind : kinds)
    for (uint32_t w : {1u, 2u, 5u, 11u, 16u, 33u, 67u, 301u})
      for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                          PNG_ALL_FILTERS}) {
        const uint32_t h = 5;
        Bytes pixels(size_t{w} * h * kind.channels);
        // Smooth runs and noise, so the predictors see small and large residuals.
        for (size_t i = 0; i < pixels.size(); ++i)
          pixels[i] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : i * 5 + (i / (w * kind.channels)) * 3);
        if (kind.type == PNG_COLOR_TYPE_PALETTE)
          for (auto& p : pixels) p %= 200;
        const Bytes file = libpng_encode(pixels, w, h, kind.type, kind.channels, filters);
        Bytes want;
        ASSERT_TRUE(libpng_decode(file, want));
        auto got = media::decode_png(file);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_TRUE(got->rgba == want) << "type " << kind.type << " width " << w << " filters " << filters;
      }
}

TEST(Png, ChunkLayoutTolerances) {
  PngWriter w;
  w.ihdr(1, 2, 8, 0);
  uLongf n = 64;
  Bytes z(n), scan = {0, 1, 0, 2, 0, 3, 4, 5};  // longer than needed: accepted
  compress(z.data(), &n, scan.data(), scan.size());
  z.resize(n);
  w.chunk("IDAT", Bytes(z.begin(), z.begin() + 3));
  w.chunk("tEXt", {'a', 0, 'b'});
  w.chunk("IDAT", {});
  w.chunk("IDAT", Bytes(z.begin() + 3, z.end()));
  w.out.insert(w.out.end(), {1, 2, 3, 4, 5, 6, 7});  // fewer than 8 bytes: the walk ends
  auto got = media::decode_png(w.out);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->rgba, (Bytes{1, 1, 1, 255, 2, 2, 2, 255}));
}

TEST(Png, RefusesWithItsTexts) {
  auto error_of = [](const std::function<void(PngWriter&)>& build) {
    PngWriter w;
    build(w);
    auto got = media::decode_png(w.out);
    return got ? std::string("decoded") : got.error();
  };
  EXPECT_EQ(media::decode_png(Bytes{0x89, 'P', 'N', 'G'}).error(), "not a PNG");
  EXPECT_EQ(error_of([](PngWriter& w) { w.chunk("IEND", {}); }), "missing/zero IHDR");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 16, 2); }), "unsupported bit depth 16");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 1, 2); }), "unsupported bit depth 1");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 4, 6); }), "unsupported bit depth 4");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 8, 2, 1); }), "interlaced PNG not supported");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 16, 2, 1); }), "unsupported bit depth 16");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 8, 5); }), "unsupported color type 5");
  EXPECT_EQ(error_of([](PngWriter& w) { w.chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8}); }), "IHDR chunk too short");
  EXPECT_EQ(error_of([](PngWriter& w) {
              w.ihdr(1, 1, 8, 0);
              w.out.insert(w.out.end(), {0, 0, 1, 0, 'I', 'D', 'A', 'T', 1});
            }),
            "chunk exceeds file");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(2, 2, 8, 0), w.idat({0, 1, 2}); }), "short pixel data: 3 < 6");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 2, 8, 0), w.idat({0, 1, 9, 1}); }), "unknown filter 9");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(1, 1, 8, 0), w.chunk("IDAT", {0x78, 0x9C, 0xFF, 0, 0, 0, 0}); }),
            "invalid block type");
  EXPECT_EQ(error_of([](PngWriter& w) { w.ihdr(65536, 65536, 8, 0), w.idat({0}); }), "image too large: 65536x65536");
}

// The vector rows against the scalar rows on random rows of every filter,
// for 3- and 4-byte pixels, widths around the vector steps, and residuals
// large and small (Paeth's ties come from the small ones).
TEST(Png, VectorUnfilterRowsEqualTheScalarRows) {
  std::mt19937 rng(9);
  for (media::UnfilterPath path : {media::UnfilterPath::kSse2, media::UnfilterPath::kSsse3}) {
    if (path == media::UnfilterPath::kSsse3 && media::best_unfilter_path() != media::UnfilterPath::kSsse3) continue;
    for (unsigned bpp : {1u, 2u, 3u, 4u, 6u, 8u})
      for (size_t width : {1u, 2u, 3u, 5u, 17u, 100u}) {
        const size_t stride = width * bpp, height = 12;
        Bytes data((stride + 1) * height);
        for (size_t y = 0; y < height; ++y) {
          data[y * (stride + 1)] = static_cast<uint8_t>(rng() % 5);
          for (size_t x = 1; x <= stride; ++x)
            data[y * (stride + 1) + x] = static_cast<uint8_t>(y % 2 ? rng() : rng() % 3);
        }
        Bytes scalar = data, vector = data;
        ASSERT_TRUE(media::png_unfilter(scalar, stride, height, bpp, media::UnfilterPath::kScalar).has_value());
        ASSERT_TRUE(media::png_unfilter(vector, stride, height, bpp, path).has_value());
        EXPECT_TRUE(scalar == vector) << "path " << static_cast<int>(path) << " bpp " << bpp << " width " << width;
      }
  }
}

}  // namespace
