#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "lib/checksums.h"
#include "lib/png_writer.h"
#include "media/png.h"
#include "paint/png.h"

namespace paint {
namespace {

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(PngChecksums, AgreeWithZlibInAnyPieces) {
  auto data = random_bytes(200003, 7);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{16}, size_t{5552}, size_t{65536}, data.size()}) {
    uint32_t crc = 0, adler = 1;
    for (size_t at = 0; at < data.size(); at += piece) {
      size_t n = std::min(piece, data.size() - at);
      crc = crc32_update(crc, data.data() + at, n);
      adler = adler32_update(adler, data.data() + at, n);
    }
    EXPECT_EQ(crc, ::crc32(0, data.data(), data.size())) << piece;
    EXPECT_EQ(adler, ::adler32(1, data.data(), data.size())) << piece;
  }
  EXPECT_EQ(adler32_update(1, nullptr, 0), 1u);
  // 0xFF bytes drive both Adler sums to their largest values.
  std::vector<uint8_t> ones(100000, 0xFF);
  EXPECT_EQ(adler32_update(1, ones.data(), ones.size()), ::adler32(1, ones.data(), ones.size()));
}

TEST(PngEncoder, OnePixelFileIsExact) {
  const uint8_t pixel[4] = {0x10, 0x20, 0x30, 0x00};
  auto png = encode_png(1, 1, pixel);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->size(), 73u);
  const std::vector<uint8_t> start = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,  // signature
                                      0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), png->begin()));
  // IDAT: length 16, zlib header, final stored block of 5 bytes, the row, Adler-32.
  const std::vector<uint8_t> idat = {0, 0, 0, 16, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF,
                                     0x00, 0x10, 0x20, 0x30, 0x00};
  EXPECT_TRUE(std::equal(idat.begin(), idat.end(), png->begin() + 33));
  const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png->end() - 12));
}

TEST(PngEncoder, EmptyImageIsRefused) {
  for (auto [w, h] : {std::pair{0u, 5u}, std::pair{5u, 0u}, std::pair{0u, 0u}}) {
    auto png = encode_png(w, h, {});
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error(), "png: empty image");
  }
}

TEST(PngEncoder, WrongPixelLengthStops) {
  std::vector<uint8_t> pixels(7);
  EXPECT_DEATH((void)encode_png(1, 2, pixels), "pixel buffer length");
}

// Stored blocks: a block is 65,535 bytes at most and the last is marked final.
TEST(PngEncoder, StoredBlockBoundaries) {
  struct Case {
    uint32_t width, height;
    std::vector<uint16_t> blocks;
  };
  const Case cases[] = {
      {1, 13107, {65535}},        // exactly one full block
      {1, 13108, {65535, 5}},     // one more row
      {16383, 1, {65533}},        // a row just under a block
      {16384, 1, {65535, 2}},     // a row just over
      {16384, 3, {65535, 65535, 65535, 6}},
  };
  for (const Case& c : cases) {
    auto pixels = random_bytes(size_t{c.width} * 4 * c.height, c.width + c.height);
    auto png = encode_png(c.width, c.height, pixels);
    ASSERT_TRUE(png);
    size_t at = 33 + 8 + 2;  // past IHDR, the IDAT length and type, and the zlib header
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      const bool last = i + 1 == c.blocks.size();
      EXPECT_EQ((*png)[at], last ? 1 : 0) << c.width << "x" << c.height << " block " << i;
      const uint16_t len = (*png)[at + 1] | (*png)[at + 2] << 8;
      const uint16_t nlen = (*png)[at + 3] | (*png)[at + 4] << 8;
      EXPECT_EQ(len, c.blocks[i]);
      EXPECT_EQ(nlen, static_cast<uint16_t>(~len));
      at += 5 + len;
    }
    auto decoded = media::decode_png(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->rgba, pixels);
  }
}

TEST(PngEncoder, DecodesBackToTheSamePixels) {
  std::mt19937 rng(3);
  for (int i = 0; i < 20; ++i) {
    const uint32_t w = 1 + rng() % 300, h = 1 + rng() % 50;
    auto pixels = random_bytes(size_t{w} * h * 4, i);
    auto png = encode_png(w, h, pixels);
    ASSERT_TRUE(png);
    auto decoded = media::decode_png(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, w);
    EXPECT_EQ(decoded->height, h);
    EXPECT_EQ(decoded->rgba, pixels);
  }
}

std::vector<uint8_t> libpng_decode(const std::vector<uint8_t>& file, uint32_t& w, uint32_t& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  w = image.width;
  h = image.height;
  return out;
}

TEST(PngEncoder, LibpngReadsRowsAroundOneStoredBlock) {
  for (auto [w, h] : {std::pair{16383u, 1u}, {16384u, 1u}, {16383u, 4u}, {16384u, 3u}, {1u, 1u}, {640u, 7u}}) {
    auto pixels = random_bytes(size_t{w} * 4 * h, w * 3 + h);
    auto png = encode_png(w, h, pixels);
    ASSERT_TRUE(png);
    uint32_t dw = 0, dh = 0;
    EXPECT_EQ(libpng_decode(*png, dw, dh), pixels) << w << "x" << h;
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
  }
}

// A page-like picture: flat colour, a gradient band and sharp-edged text-like
// marks, where row filters and deflate matter.
std::vector<uint8_t> page_like_pixels(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(size_t{w} * h * 4, 255);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t{y} * w + x) * 4];
      if (y < h / 4) {
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = static_cast<uint8_t>(y * 255 / (h / 4 + 1));
        p[2] = 200;
      } else if ((x / 3 + y / 7) % 5 == 0) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>((x * 37 + y * 11) % 256);
      }
      if (x % 17 == 0) p[3] = 128;
    }
  return px;
}

// The file a user keeps decodes back to the same pixels through libpng and
// our reader, whatever the size, and is far smaller than the stored form.
TEST(PngCompressed, DecodesBackAndIsSmall) {
  for (auto [w, h] : {std::pair{1u, 1u}, {3u, 2u}, {257u, 33u}, {800u, 600u}, {16384u, 2u}}) {
    for (int kind = 0; kind < 2; ++kind) {
      const auto pixels = kind == 0 ? page_like_pixels(w, h) : random_bytes(size_t{w} * h * 4, w + h);
      auto png = encode_png_compressed(w, h, pixels);
      ASSERT_TRUE(png) << png.error();
      uint32_t dw = 0, dh = 0;
      EXPECT_EQ(libpng_decode(*png, dw, dh), pixels) << w << "x" << h;
      EXPECT_EQ(dw, w);
      EXPECT_EQ(dh, h);
      auto ours = media::decode_png(*png);
      ASSERT_TRUE(ours) << ours.error();
      EXPECT_EQ(ours->rgba, pixels);
      if (kind == 0 && w * h >= 10000) {
        auto stored = encode_png(w, h, pixels);
        ASSERT_TRUE(stored);
        EXPECT_LT(png->size() * 10, stored->size()) << w << "x" << h;
      }
    }
  }
  EXPECT_FALSE(encode_png_compressed(0, 5, {}));
}

// The file takes the smallest colour type that holds the pixels exactly:
// a palette of 1, 2, 4 or 8 bits (translucent entries first, with a tRNS as
// long as they are), RGB for opaque pictures of more colours, else RGBA.
// Each decodes back to the same pixels through libpng and our reader,
// also where the rows are deflated in several runs.
TEST(PngCompressed, SmallestColourTypeDecodesBack) {
  struct Case {
    const char* name;
    uint32_t w, h, colours;
    bool translucent;
    uint8_t want_type, want_depth;
    size_t want_trns;
  };
  const Case cases[] = {
      {"one colour", 7, 3, 1, false, 3, 1, 0},
      {"two", 9, 5, 2, false, 3, 1, 0},
      {"four", 33, 4, 4, false, 3, 2, 0},
      {"five", 17, 9, 5, false, 3, 4, 0},
      {"two hundred", 65, 40, 200, false, 3, 8, 0},
      {"256", 64, 64, 256, false, 3, 8, 0},
      {"translucent palette", 31, 7, 12, true, 3, 4, 6},
      {"257 opaque", 64, 64, 257, false, 2, 8, 0},
      {"257 translucent", 64, 64, 257, true, 6, 8, 0},
      {"opaque in runs", 2048, 1100, 100000, false, 2, 8, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(size_t{c.w} * c.h * 4);
    for (size_t i = 0; i < size_t{c.w} * c.h; ++i) {
      const uint32_t k = static_cast<uint32_t>((i * 7919 + i / c.w) % c.colours);
      pixels[4 * i] = static_cast<uint8_t>(k * 37);
      pixels[4 * i + 1] = static_cast<uint8_t>(k >> 3);
      pixels[4 * i + 2] = static_cast<uint8_t>(k >> 11);
      // Half the colours translucent where the case has them.
      pixels[4 * i + 3] = c.translucent && k % 2 == 1 ? static_cast<uint8_t>(k * 9) : 255;
    }
    auto png = encode_png_compressed(c.w, c.h, pixels);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ((*png)[24], c.want_depth) << c.name;
    EXPECT_EQ((*png)[25], c.want_type) << c.name;
    const std::string file(png->begin(), png->end());
    const size_t trns = file.find("tRNS");
    EXPECT_EQ(trns == std::string::npos ? 0 : static_cast<size_t>(static_cast<uint8_t>(file[trns - 1])), c.want_trns)
        << c.name;
    uint32_t dw = 0, dh = 0;
    EXPECT_EQ(libpng_decode(*png, dw, dh), pixels) << c.name;
    auto ours = media::decode_png(*png);
    ASSERT_TRUE(ours) << c.name << ": " << ours.error();
    EXPECT_EQ(ours->rgba, pixels) << c.name;
  }
}

// A small IDAT limit spreads the zlib stream over many chunks, each with its own CRC.
TEST(PngEncoder, StreamSplitOverIdatChunks) {
  auto pixels = random_bytes(37 * 11 * 4, 5);
  auto whole = encode_png(37, 11, pixels);
  for (uint64_t limit : {uint64_t{1}, uint64_t{7}, uint64_t{100}, uint64_t{1000}}) {
    auto png = png_detail::encode_png_split(37, 11, pixels, limit);
    ASSERT_TRUE(png);
    // Walk the chunks, checking each CRC and joining the IDAT data.
    std::vector<uint8_t> stream;
    size_t at = 8, idats = 0;
    while (at + 12 <= png->size()) {
      const uint32_t len = uint32_t((*png)[at]) << 24 | (*png)[at + 1] << 16 | (*png)[at + 2] << 8 | (*png)[at + 3];
      const uint8_t* type = png->data() + at + 4;
      ASSERT_LE(len, limit + 13);
      const uint8_t* crc = type + 4 + len;
      const uint32_t want = uint32_t(crc[0]) << 24 | crc[1] << 16 | crc[2] << 8 | crc[3];
      EXPECT_EQ(::crc32(0, type, 4 + len), want);
      if (std::memcmp(type, "IDAT", 4) == 0) {
        stream.insert(stream.end(), type + 4, type + 4 + len);
        ++idats;
      }
      at += 12 + len;
    }
    EXPECT_EQ(at, png->size());
    EXPECT_EQ(idats, (stream.size() + limit - 1) / limit);
    auto decoded = media::decode_png(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->rgba, pixels);
    // The zlib stream itself does not depend on the split.
    EXPECT_EQ(std::vector<uint8_t>(whole->begin() + 41, whole->end() - 16), stream);
  }
}

}  // namespace
}  // namespace paint
