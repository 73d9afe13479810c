// JPEG and WebP adapters on images made here with the libraries' encoders.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "media/image_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compresses tightly packed rows in memory at quality 100 and returns a copy of the file. A scan
// script, when given, replaces the default scans, and the caller must keep it alive for the call.
// The standard error handler ends the process on a fatal error, so bad parameters don't come back
// as a result.
Bytes encode_jpeg(int w, int h, int components, J_COLOR_SPACE space, const Bytes& pixels, bool progressive,
                  const std::vector<jpeg_scan_info>* scans = nullptr) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = space;
  // The defaults depend on the input colour space, which must be set first. Quality, progression
  // and scans come later because this call would reset them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  if (scans) {
    c.scan_info = scans->data();
    c.num_scans = static_cast<int>(scans->size());
  }
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < h; ++y) {
    // The row type isn't const, but the compressor only reads from it.
    JSAMPROW row = const_cast<uint8_t*>(&pixels[size_t(y) * w * components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The buffer pointer and size are final only after finishing, as libjpeg may have moved to a
  // larger buffer. The memory belongs to the caller, hence the copy and the free.
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// Compares every pixel with the same four values. Colour may differ by the tolerance, while alpha,
// the fourth value, must match exactly. The empty check keeps a missing image from passing through
// a loop that never runs.
void expect_near(const Bytes& rgba, std::initializer_list<int> want, int tolerance = 4) {
  ASSERT_FALSE(rgba.empty());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    size_t k = 0;
    for (int v : want) {
      ASSERT_NEAR(rgba[i + k], v, k == 3 ? 0 : tolerance) << "byte " << i + k;
      ++k;
    }
  }
}

TEST(Jpeg, GreyColourCmykAndProgressive) {
  auto grey = media::decode_image(encode_jpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 90), false));
  ASSERT_TRUE(grey.has_value()) << grey.error();
  EXPECT_EQ(grey->width, 8u);
  expect_near(grey->rgba, {90, 90, 90, 255}, 0);
  for (size_t i = 0; i < grey->rgba.size(); i += 4) EXPECT_EQ(grey->rgba[i], grey->rgba[i + 1]);

  Bytes rgb;
  for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 100});
  for (bool progressive : {false, true}) {
    auto colour = media::decode_jpeg(encode_jpeg(16, 8, 3, JCS_RGB, rgb, progressive));
    ASSERT_TRUE(colour.has_value()) << colour.error();
    EXPECT_EQ(colour->rgba.size(), 16u * 8 * 4);
    expect_near(colour->rgba, {200, 40, 100, 255});
  }

  // libjpeg marks CMYK files with an Adobe marker, so the inks are stored
  // inverted, as Adobe writes them: 50% cyan, no other ink.
  Bytes cmyk;
  // Stored inverted, 255 means no ink and 127 means about half. With no black ink, red is 127 *
  // 255 / 255 = 127 and the other channels stay 255.
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {127, 255, 255, 255});
  auto print = media::decode_jpeg(encode_jpeg(8, 8, 4, JCS_CMYK, cmyk, false));
  ASSERT_TRUE(print.has_value()) << print.error();
  expect_near(print->rgba, {127, 255, 255, 255});
}

TEST(Jpeg, Refusals) {
  Bytes file = encode_jpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 1), false);
  // Twenty bytes cover the start marker (2) and the JFIF segment (18), so the file ends before any
  // frame header.
  auto cut = media::decode_jpeg(Bytes(file.begin(), file.begin() + 20));
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().rfind("jpeg: ", 0), 0u) << cut.error();
  // SOF0 height and width fields set to 20000 x 20000.
  for (size_t i = 0; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      // 0x4E20 is 20000. After the two marker bytes come a two-byte length and one precision byte,
      // which puts the height at offset 5 and the width at 7.
      file[i + 5] = file[i + 7] = 0x4E;
      file[i + 6] = file[i + 8] = 0x20;
      break;
    }
  auto big = media::decode_jpeg(file);
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error(), "jpeg: image is 20000x20000, larger than the maximum of 16384x16384");
  EXPECT_EQ(media::decode_jpeg(Bytes{0xFF, 0xD8, 0xFF}).error().rfind("jpeg: ", 0), 0u);
}

TEST(Jpeg, RefusesMoreThanAHundredScans) {
  // Grey, progressive: DC in two scans, then every AC coefficient on its own
  // with one refinement: 128 scans.
  std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 1}, {1, {0}, 0, 0, 1, 0}};
  // The fields are component count, component indices, first and last coefficient, then the
  // previous and current bit position. 0, 1 sends all but the lowest bit; 1, 0 in the next loop
  // adds that bit.
  for (int k = 1; k < 64; ++k) scans.push_back({1, {0}, k, k, 0, 1});
  for (int k = 1; k < 64; ++k) scans.push_back({1, {0}, k, k, 1, 0});
  // The progressive flag stays false because libjpeg recognises a progressive file from the script
  // itself.
  Bytes file = encode_jpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 77), false, &scans);
  EXPECT_EQ(media::decode_jpeg(file).error(), "jpeg: more than 100 scans");
  // Exactly 100 scans must still decode, which pins the limit as inclusive.
  scans.resize(100);  // DC, 63 first AC scans, 35 refinements
  EXPECT_TRUE(media::decode_jpeg(encode_jpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 77), false, &scans)).has_value());
}

// The stride is w * 4 bytes, so rows are packed without padding. The encoder allocates the output,
// which must go back through WebPFree once copied.
Bytes encode_webp(int w, int h, const Bytes& rgba, bool lossless) {
  uint8_t* out = nullptr;
  size_t n = lossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out)
                      : WebPEncodeRGBA(rgba.data(), w, h, w * 4, 100, &out);
  Bytes file(out, out + n);
  WebPFree(out);
  return file;
}

TEST(Webp, OpaqueAlphaAndAnimation) {
  Bytes opaque;
  for (int i = 0; i < 64; ++i) opaque.insert(opaque.end(), {30, 160, 220, 255});
  auto lossy = media::decode_image(encode_webp(8, 8, opaque, false));
  ASSERT_TRUE(lossy.has_value()) << lossy.error();
  expect_near(lossy->rgba, {30, 160, 220, 255}, 6);

  Bytes alpha;
  // Alpha runs from 3 to 63 * 4 + 3 = 255 and is never 0. The lossless encoder may change the
  // colour under fully transparent pixels, which would break the exact comparison below.
  for (int i = 0; i < 64; ++i) alpha.insert(alpha.end(), {1, 2, 3, static_cast<uint8_t>(i * 4 + 3)});
  const Bytes lossless_file = encode_webp(8, 8, alpha, true);
  auto cut = media::decode_webp(Bytes(lossless_file.begin(), lossless_file.begin() + lossless_file.size() / 2));
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error(), "webp: NotEnoughData");
  auto lossless = media::decode_webp(lossless_file);
  ASSERT_TRUE(lossless.has_value()) << lossless.error();
  EXPECT_EQ(lossless->rgba, alpha);

  // A two-frame animation decodes to its first frame.
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* enc = WebPAnimEncoderNew(4, 4, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  // Lossless coding lets the decoded frame be compared byte for byte.
  config.lossless = 1;
  Bytes first(64, 0), second(64, 0);
  // The first frame is opaque red and the second opaque blue, so returning the wrong one can't go
  // unnoticed.
  for (size_t i = 0; i < 64; i += 4) first[i] = 255, first[i + 3] = 255, second[i + 2] = 255, second[i + 3] = 255;
  int timestamp = 0;
  for (Bytes* frame : {&first, &second}) {
    WebPPicture pic;
    WebPPictureInit(&pic);
    // Selects ARGB storage, which lossless coding works on; it is set before the import so the
    // pixels aren't converted to YUV.
    pic.use_argb = 1;
    pic.width = pic.height = 4;
    WebPPictureImportRGBA(&pic, frame->data(), 16);
    WebPAnimEncoderAdd(enc, &pic, timestamp, &config);
    WebPPictureFree(&pic);
    timestamp += 100;
  }
  // A null frame closes the sequence. Its timestamp, 200, gives the second frame its 100 ms
  // duration.
  WebPAnimEncoderAdd(enc, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(enc, &data);
  // Copied before the clear below, which frees the assembled data.
  Bytes file(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(enc);
  auto animated = media::decode_image(file);
  ASSERT_TRUE(animated.has_value()) << animated.error();
  EXPECT_EQ(animated->rgba, first);

  // The RIFF size of 4 covers just the WEBP tag, so the container is well formed but holds no
  // image chunk.
  auto corrupt = media::decode_webp(Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'});
  ASSERT_FALSE(corrupt.has_value());
  EXPECT_EQ(corrupt.error().rfind("webp: ", 0), 0u);
}

}  // namespace
