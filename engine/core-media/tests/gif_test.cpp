/*
 * Checks the GIF decoder in two ways: against frames composed from giflib's output on real files,
 * and against small files assembled byte by byte whose pixels or error text are known beforehand.
 * Two entry points are contrasted throughout, a still decoder that returns the first image at its
 * own size and a frame decoder that composes every image onto the canvas. They differ in what they
 * tolerate, so one input often succeeds in the first and fails in the second. Later tests go below
 * both, to the LZW decoder, and above them, to format sniffing and dispatch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "gif/gif_reader.h"
#include "giflib_reference.h"
#include "media/gif.h"
#include "media/image_decode.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

using media_test::read_bytes;

// giflib reads the blocks and LZW data; the composition rules (transparent
// black start, disposal 2 to transparent black, disposal 3 restore) are
// applied here independently.
struct Reference {
  // Uses the decoder's own result type, so sizes, delays, loop count and pixels can be compared
  // field by field.
  media::GifAnimation animation;
  // Stays false when giflib refuses the file, the canvas has a zero side, or some image has no
  // colour table.
  bool ok = false;
};

// Replays the images in file order on one RGBA canvas and stores a full copy of it after each.
// Disposal is deferred: an image's disposal mode takes effect when the next image begins, so the
// stored frame still shows the image itself.
Reference giflib_frames(const Bytes& file) {
  media_test::GifMemorySource source{&file};
  GifFileType* gif = media_test::giflib_slurp(source);
  Reference ref;
  if (gif == nullptr) return ref;
  int error = 0;
  if (gif->SWidth == 0 || gif->SHeight == 0) {
    DGifCloseFile(gif, &error);
    return ref;
  }
  const size_t w = gif->SWidth, h = gif->SHeight;
  ref.animation.width = gif->SWidth;
  ref.animation.height = gif->SHeight;
  // Four bytes per pixel, all zero, which is transparent black. The saved copy stays empty until
  // an image asks for disposal 3.
  Bytes canvas(w * h * 4, 0), saved;
  int previous_disposal = 0;
  // Zero height and width make the disposal loops below do nothing before the first image.
  GifImageDesc previous{};
  auto scan_loop = [&](const ExtensionBlock* blocks, int count) {
    // The loop count sits in the sub-block after the NETSCAPE2.0 identifier, so each step looks at
    // a pair and the last block can't start one. The count is little-endian: bytes 3, 0 give 3.
    for (int i = 0; i + 1 < count; ++i)
      if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
          std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3 &&
          blocks[i + 1].Bytes[0] == 1)
        ref.animation.loop_count = blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
  };
  for (int f = 0; f < gif->ImageCount; ++f) {
    const SavedImage& image = gif->SavedImages[f];
    const GifImageDesc& d = image.ImageDesc;
    scan_loop(image.ExtensionBlocks, image.ExtensionBlockCount);
    for (int y = 0; y < previous.Height; ++y)
      for (int x = 0; x < previous.Width; ++x) {
        // Byte offset of a canvas pixel. On a canvas 4 wide, column 1 of a rectangle at left 2,
        // top 0 gives (0 * 4 + 2 + 1) * 4 = 12.
        size_t at = ((size_t(previous.Top) + y) * w + previous.Left + x) * 4;
        if (previous_disposal == 2) std::memset(&canvas[at], 0, 4);
        if (previous_disposal == 3) std::memcpy(&canvas[at], &saved[at], 4);
      }
    // The last graphic control before the image counts.
    GraphicsControlBlock gcb{};
    // This value matches no raster index, so an image without a graphic control draws all its
    // pixels.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    for (int e = 0; e < image.ExtensionBlockCount; ++e)
      if (image.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE)
        DGifExtensionToGCB(image.ExtensionBlocks[e].ByteCount, image.ExtensionBlocks[e].Bytes, &gcb);
    // The copy must be taken after the previous image has been disposed of and before this one is
    // drawn; otherwise the restore would bring back pixels that should be gone.
    if (gcb.DisposalMode == 3) saved = canvas;
    // A local table replaces the global one for this image only.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // Stopping here leaves fewer frames than images, which keeps ok false at the end.
    if (map == nullptr) break;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        int index = image.RasterBits[size_t(y) * d.Width + x];
        // A transparent index leaves whatever the canvas already holds, including its alpha.
        if (index == gcb.TransparentColor) continue;
        uint8_t* p = &canvas[((size_t(d.Top) + y) * w + d.Left + x) * 4];
        // An index past the end of the table is drawn as opaque black instead of being skipped.
        if (index < map->ColorCount) {
          p[0] = map->Colors[index].Red, p[1] = map->Colors[index].Green, p[2] = map->Colors[index].Blue;
        } else {
          p[0] = p[1] = p[2] = 0;
        }
        p[3] = 255;
      }
    // The canvas is copied, since the next image goes on changing it. GIF delays are in hundredths
    // of a second, so 7 becomes 70 ms.
    ref.animation.frames.push_back({canvas, uint32_t(gcb.DelayTime) * 10});
    previous = d;
    previous_disposal = gcb.DisposalMode;
  }
  // Extensions that follow the last image belong to the file and not to an image, so a loop count
  // placed there is found only by this call.
  scan_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  ref.ok = ref.animation.frames.size() == size_t(gif->ImageCount);
  DGifCloseFile(gif, &error);
  return ref;
}

// Walks both directories and compares each file that the reference could compose in full. The
// still decoder is only held to succeeding with a buffer that fits its dimensions, because it
// doesn't compose a canvas.
TEST(Gif, AgreesWithGiflibOnTheConformanceImages) {
  int compared = 0;
  for (const char* dir : {"/gif", "/gif/artificial-gif"}) {
    // The iterator doesn't descend into subdirectories, so the nested directory is listed on its
    // own.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OMBRIX_TESTDATA_DIR) + dir)) {
      if (entry.path().extension() != ".gif") continue;
      const std::string name = entry.path().filename().string();
      const Bytes file = read_bytes(entry.path().string());
      auto still = media::decode_gif(file);
      auto frames = media::decode_gif_frames(file);
      Reference ref = giflib_frames(file);
      if (!ref.ok) continue;  // giflib refuses what this decoder may read leniently
      ASSERT_TRUE(frames.has_value()) << name << ": " << frames.error();
      // Must stop the test on a mismatch, because the loop below indexes both lists with the same
      // i.
      ASSERT_EQ(frames->frames.size(), ref.animation.frames.size()) << name;
      EXPECT_EQ(frames->width, ref.animation.width);
      EXPECT_EQ(frames->loop_count, ref.animation.loop_count) << name;
      for (size_t i = 0; i < frames->frames.size(); ++i) {
        EXPECT_EQ(frames->frames[i].delay_ms, ref.animation.frames[i].delay_ms) << name << " frame " << i;
        EXPECT_TRUE(frames->frames[i].rgba == ref.animation.frames[i].rgba) << name << " frame " << i;
      }
      ASSERT_TRUE(still.has_value()) << name << ": " << still.error();
      EXPECT_EQ(still->rgba.size(), size_t{still->width} * still->height * 4);
      ++compared;
    }
  }
  // Files the reference refuses are skipped silently, so without this floor the test could pass
  // having compared nothing.
  EXPECT_GE(compared, 8);
}

TEST(Gif, ArtificialImages) {
  const std::string dir = std::string(OMBRIX_TESTDATA_DIR) + "/gif/artificial-gif/";
  EXPECT_EQ(media::decode_gif(read_bytes(dir + "no-frames.gif")).error(), "GIF trailer before any image");
  // The same file gives a different message from each entry point: the still decoder objects to
  // meeting the trailer, the frame decoder to an empty result.
  EXPECT_EQ(media::decode_gif_frames(read_bytes(dir + "no-frames.gif")).error(), "GIF had no frames");
  // The second image has neither a local nor a global table.
  EXPECT_TRUE(media::decode_gif(read_bytes(dir + "empty-palette.gif")).has_value());
  EXPECT_EQ(media::decode_gif_frames(read_bytes(dir + "empty-palette.gif")).error(), "GIF frame has no color table");
  // Too little pixel data: the still leaves the rest transparent black.
  auto short_data = media::decode_gif(read_bytes(dir + "pixel-data-not-enough.gif"));
  ASSERT_TRUE(short_data.has_value());
  // Byte 15 is the alpha of the fourth pixel (3 * 4 + 3).
  EXPECT_EQ(short_data->rgba[15], 0);
}

// Writes GIF files; image data is LZW-coded without compression (every index
// a root code), tracking the decoder's table so code widths match.
struct GifWriter {
  Bytes out;
  // Writes the signature, canvas size, flags and two zero bytes, then the global table if there is
  // one. The table goes out unpadded, so it must hold 2, 4, 8 or another power of two of colours;
  // otherwise a decoder would take following bytes as colours.
  explicit GifWriter(uint16_t w, uint16_t h, const Bytes& global = {}, const char* version = "GIF89a") {
    out.assign(version, version + 6);
    le16(w), le16(h);
    out.push_back(global.empty() ? 0 : 0x80 | table_bits(global));
    out.push_back(0), out.push_back(0);
    out.insert(out.end(), global.begin(), global.end());
  }
  // Gives the size field n, which stands for 2 << n colours of 3 bytes. The 12-byte palette fails
  // 6 < 12 once and stops at 12 < 12, so the result is 1.
  static uint8_t table_bits(const Bytes& t) {
    uint8_t bits = 0;
    while ((2u << bits) * 3 < t.size()) ++bits;
    return bits;
  }
  void le16(uint32_t v) { out.push_back(v & 0xFF), out.push_back(v >> 8); }
  void control(uint8_t disposal, bool transparent, uint8_t index, uint16_t delay) {
    // Disposal sits above the two low bits and the transparency flag is bit 0: disposal 2 without
    // transparency gives 0x08.
    out.insert(out.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(disposal << 2 | transparent)});
    le16(delay);
    out.push_back(index), out.push_back(0);
  }
  void loop(uint16_t count) {
    out.insert(out.end(), {0x21, 0xFF, 11});
    // The 11 identifier bytes are followed by a 3-byte sub-block: the value 1, then the count in
    // two bytes.
    out.insert(out.end(), {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
    le16(count);
    out.push_back(0);
  }
  // Codes start at m + 1 bits, beginning with a clear code and finishing with an end code. Indices
  // must be below 1 << m to be root codes. The raw codes follow the indices unchecked, which lets
  // a test place codes an ordinary encoder wouldn't write.
  static Bytes lzw(const Bytes& indices, unsigned m, const std::vector<unsigned>& raw_codes = {}) {
    Bytes data;
    uint64_t bits = 0;
    unsigned count = 0, width = m + 1, size = (1u << m) + 2;
    bool have_prev = false;
    auto put = [&](unsigned code) {
      // Codes are packed from the lowest bit up, and whole bytes leave as soon as they are full.
      bits |= uint64_t{code} << count;
      count += width;
      while (count >= 8) data.push_back(bits & 0xFF), bits >>= 8, count -= 8;
    };
    put(1u << m);
    auto emit = [&](unsigned code) {
      put(code);
      // The decoder adds an entry for every code but the first after a clear. With m = 2 the size
      // starts at 6; the second code makes it 7, the third 8, so the fourth is written with 4
      // bits. At 4096 entries the size stops growing and the width stays 12.
      if (have_prev && size < 4096 && ++size == (1u << width) && width < 12) ++width;
      have_prev = true;
    };
    for (uint8_t i : indices) emit(i);
    for (unsigned c : raw_codes) emit(c);
    put((1u << m) + 1);
    // The last partial byte is padded with zero bits.
    if (count) data.push_back(bits & 0xFF);
    return data;
  }
  void image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, const Bytes& indices, const Bytes& local = {},
             bool interlaced = false, unsigned m = 2) {
    out.push_back(0x2C);
    le16(left), le16(top), le16(w), le16(h);
    // Bit 7 announces a local table, the low bits give its size, and 0x40 marks interlaced rows.
    out.push_back((local.empty() ? 0 : 0x80 | table_bits(local)) | (interlaced ? 0x40 : 0));
    out.insert(out.end(), local.begin(), local.end());
    raw_data(m, lzw(indices, m));
  }
  void raw_data(unsigned m, const Bytes& data) {
    out.push_back(static_cast<uint8_t>(m));
    // A sub-block's length is a single byte, so longer data is split: 300 bytes become blocks of
    // 255 and 45. The zero written after the loop ends the chain.
    for (size_t i = 0; i < data.size(); i += 255) {
      size_t n = std::min<size_t>(255, data.size() - i);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
  }
  void trailer() { out.push_back(0x3B); }
};

const Bytes kPalette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};  // four colours

Bytes pixel(const Bytes& palette, unsigned index, uint8_t alpha = 255) {
  return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2], alpha};
}

TEST(Gif, StillImageRules) {
  // 87a accepted, 88a not; the image at (5, 5) keeps its own size; a
  // transparent index gets alpha 0 with the table colour kept.
  GifWriter w(100, 100, kPalette, "GIF87a");
  w.out.push_back(0x00);  // a stray byte between blocks
  w.control(0, true, 2, 0);
  w.control(0, false, 3, 0);  // a clear flag leaves the transparency as it was
  w.image(5, 5, 2, 1, {1, 2});
  auto got = media::decode_gif(w.out);  // no trailer: the still decoder stops at the image
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->width, 2u);
  Bytes want = pixel(kPalette, 1);
  Bytes second = pixel(kPalette, 2, 0);
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(got->rgba, want);
  // The frame decoder reads on to the trailer and refuses the very bytes the still decoder has
  // just accepted.
  EXPECT_EQ(media::decode_gif_frames(w.out).error(), "GIF ended before its trailer");
  // Byte 4 is the second digit of the version, so 87a becomes 88a.
  w.out[4] = '8';
  EXPECT_EQ(media::decode_gif(w.out).error(), "not a GIF");

  // Half the data: the rest is transparent black in the still, colour 0 in frames.
  GifWriter half(2, 2, kPalette);
  half.image(0, 0, 2, 2, {3, 3});
  half.trailer();
  auto still = media::decode_gif(half.out);
  auto frames = media::decode_gif_frames(half.out);
  ASSERT_TRUE(still.has_value() && frames.has_value());
  // Bytes 8 to 15 are the lower row, for which the file holds no indices.
  EXPECT_EQ(Bytes(still->rgba.begin() + 8, still->rgba.end()), Bytes(8, 0));
  EXPECT_EQ(Bytes(frames->frames[0].rgba.begin() + 8, frames->frames[0].rgba.begin() + 12), pixel(kPalette, 0));

  // Interlaced rows come back in display order: rows 0, 2 (pass 3), 1 (pass 4).
  GifWriter inter(1, 3, kPalette);
  inter.image(0, 0, 1, 3, {1, 2, 3}, {}, true);
  inter.trailer();
  auto deinterlaced = media::decode_gif(inter.out);
  ASSERT_TRUE(deinterlaced.has_value());
  EXPECT_EQ(deinterlaced->rgba[0], kPalette[3]);
  // Row 1 shows index 3, the last row stored, whose red is at 3 * 3 = 9. Row 2 shows index 2, the
  // second stored.
  EXPECT_EQ(deinterlaced->rgba[4], kPalette[9]);
  EXPECT_EQ(deinterlaced->rgba[8], kPalette[6]);
}

TEST(Gif, AnimationComposition) {
  // 4x1 canvas. Frame 0 draws [1 1] at x=0 with disposal 2; frame 1 draws [2]
  // at x=3 with disposal 3; frame 2 draws [3 3] at x=2 with index 3
  // transparent... except the left pixel which is 0.
  GifWriter w(4, 1, kPalette);
  w.loop(3);
  w.control(2, false, 0, 7);
  w.image(0, 0, 2, 1, {1, 1});
  w.control(3, false, 0, 0);
  w.image(3, 0, 1, 1, {2});
  w.control(0, true, 3, 1);
  // Index 0 is drawn at x=2, while index 3 leaves x=3 showing the canvas below.
  w.image(2, 0, 2, 1, {0, 3});
  w.trailer();
  auto got = media::decode_gif_frames(w.out);
  ASSERT_TRUE(got.has_value()) << got.error();
  ASSERT_EQ(got->frames.size(), 3u);
  EXPECT_EQ(got->loop_count, 3u);
  EXPECT_EQ(got->frames[0].delay_ms, 70u);
  EXPECT_EQ(got->frames[1].delay_ms, 0u);
  EXPECT_EQ(got->frames[2].delay_ms, 10u);
  auto row = [](std::initializer_list<Bytes> pixels) {
    Bytes out;
    for (const Bytes& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes clear(4, 0);
  EXPECT_EQ(got->frames[0].rgba, row({pixel(kPalette, 1), pixel(kPalette, 1), clear, clear}));
  // The first two pixels are clear because frame 0's rectangle was wiped before frame 1 was drawn.
  EXPECT_EQ(got->frames[1].rgba, row({clear, clear, clear, pixel(kPalette, 2)}));
  // Frame 1's rectangle is restored to before it was drawn; frame 2's
  // transparent pixel shows that.
  EXPECT_EQ(got->frames[2].rgba, row({clear, clear, pixel(kPalette, 0), clear}));
}

TEST(Gif, AnimationRefusals) {
  GifWriter zero(0, 4, kPalette);
  zero.image(0, 0, 1, 1, {1});
  zero.trailer();
  EXPECT_EQ(media::decode_gif_frames(zero.out).error(), "GIF has a zero-size canvas");
  // The still decoder takes its size from the image, so an empty canvas doesn't matter to it.
  EXPECT_TRUE(media::decode_gif(zero.out).has_value());

  GifWriter outside(2, 2, kPalette);
  // Left 1 plus width 2 ends at column 3 of a canvas 2 wide.
  outside.image(1, 0, 2, 1, {1, 1});
  outside.trailer();
  EXPECT_EQ(media::decode_gif_frames(outside.out).error(), "GIF frame exceeds the canvas");

  GifWriter many(2, 2, kPalette);
  for (int i = 0; i < 3; ++i) many.image(0, 0, 1, 1, {1});
  many.trailer();
  // Each 2x2 canvas takes 16 bytes, so three frames come to 48, yet 63 is refused and 64 passes.
  // The limit therefore acts as if a fourth canvas were counted.
  EXPECT_TRUE(media::gif_detail::decode_gif_frames_within(many.out, 64).has_value());
  EXPECT_EQ(media::gif_detail::decode_gif_frames_within(many.out, 63).error(),
            "GIF animation too large: more than 63 bytes of frames");

  GifWriter huge(1, 1, kPalette);
  // The canvas is only 1x1; it is the image's own size that is refused.
  huge.image(0, 0, 20000, 20000, {1});
  huge.trailer();
  EXPECT_EQ(media::decode_gif(huge.out).error(), "image too large: 20000x20000");
  EXPECT_EQ(media::decode_gif(Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0}).error(), "truncated GIF header");

  GifWriter control(1, 1, kPalette);
  control.out.insert(control.out.end(), {0x21, 0xF9, 4, 1});
  EXPECT_EQ(media::decode_gif(control.out).error(), "truncated graphic control extension");
  GifWriter descriptor(1, 1, kPalette);
  descriptor.out.insert(descriptor.out.end(), {0x2C, 0, 0, 0, 0, 1});
  EXPECT_EQ(media::decode_gif_frames(descriptor.out).error(), "truncated image descriptor");
  GifWriter local(1, 1);
  // Flags 0x81 promise four colours, 12 bytes, but only three bytes follow.
  local.out.insert(local.out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2, 3});
  EXPECT_EQ(media::decode_gif(local.out).error(), "truncated color table");
  EXPECT_EQ(media::decode_gif(GifWriter(1, 1).out).error(), "no image data");

  GifWriter cut(1, 1, kPalette);
  cut.out.insert(cut.out.end(), {0x21, 0x01, 5, 1, 2});
  EXPECT_EQ(media::decode_gif(cut.out).error(), "truncated sub-blocks");
  GifWriter past(1, 1, kPalette);
  // The sub-block claims 9 bytes and has one. Dropping the last two bytes afterwards leaves the
  // minimum code size with no sub-block at all, which gives a different error.
  past.out.insert(past.out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 9, 1});
  EXPECT_EQ(media::decode_gif(past.out).error(), "sub-block exceeds file");
  past.out.resize(past.out.size() - 2);
  EXPECT_EQ(media::decode_gif(past.out).error(), "truncated image data");
}

TEST(Gif, LzwCodes) {
  // m = 2: roots 0..3, clear 4, end 5, first free 6.
  // Code 6 right after the first code: the previous string plus its first byte.
  auto kwk = media::gif_lzw_decode(GifWriter::lzw({1}, 2, {6}), 2, 100);
  ASSERT_TRUE(kwk.has_value());
  EXPECT_EQ(*kwk, (Bytes{1, 1, 1}));
  // A code well above the table length decodes the same way.
  auto above = media::gif_lzw_decode(GifWriter::lzw({2}, 2, {7}), 2, 100);
  ASSERT_TRUE(above.has_value());
  EXPECT_EQ(*above, (Bytes{2, 2, 2}));
  // Straight after a clear code there is no previous string.
  EXPECT_EQ(media::gif_lzw_decode(GifWriter::lzw({}, 2, {6}), 2, 100).error(), "invalid LZW code");
  EXPECT_EQ(media::gif_lzw_decode({}, 12, 1).error(), "invalid LZW minimum code size");
  // Data ending early is not an error; decoding stops once enough indices exist.
  auto partial = media::gif_lzw_decode(Bytes{0x0C}, 2, 10);  // clear (100) then 1 (001), then nothing
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(*partial, (Bytes{1}));
  auto stop = media::gif_lzw_decode(GifWriter::lzw({1, 2, 3, 0}, 2), 2, 2);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(*stop, (Bytes{1, 2}));
  // Past 4096 entries codes stay 12 bits wide and decode against the full table.
  Bytes many(5000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i * 7);
  auto full = media::gif_lzw_decode(GifWriter::lzw(many, 8, {300}), 8, 6000);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(Bytes(full->begin(), full->begin() + 5000), many);
  // Entry 258 + k holds indices k and k + 1.
  EXPECT_EQ(Bytes(full->begin() + 5000, full->end()), (Bytes{many[42], many[43]}));
}

TEST(ImageDecode, SniffingAndDispatch) {
  using media::ImageFormat;
  // Each pair probes the edge of a prefix: JPEG needs three bytes, WebP needs its tag at offset 8,
  // and the SVG prefixes are case-sensitive and allow no leading space.
  struct Case {
    std::string bytes;
    ImageFormat format;
  } cases[] = {
      {"\xFF\xD8\xFF", ImageFormat::Jpeg},       {"\xFF\xD8", ImageFormat::Unknown},
      {"", ImageFormat::Unknown},                {"\x89PNG", ImageFormat::Png},
      {"GIF89a", ImageFormat::Gif},              {"GIF88a", ImageFormat::Unknown},
      {"RIFF0000WEBP", ImageFormat::Webp},       {"RIFF0000WEB", ImageFormat::Unknown},
      {"<svg", ImageFormat::Svg},                {" <svg", ImageFormat::Unknown},
      {"<SVG", ImageFormat::Unknown},            {"<?xm", ImageFormat::Unknown},
      {"<?xml", ImageFormat::Svg},               {"\xFF\xD8\xFF\xE0 junk", ImageFormat::Jpeg},
  };
  for (const Case& c : cases) {
    std::span bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(media::sniff_image_format(bytes), c.format) << c.bytes;
  }
  EXPECT_EQ(media::decode_image({}).error(), "decode: unsupported format Unknown");
  const std::string svg = "<svg";
  EXPECT_EQ(media::decode_image(std::span(reinterpret_cast<const uint8_t*>(svg.data()), 4)).error(),
            "decode: unsupported format Svg");
  // Four bytes are enough to choose the PNG decoder, which then rejects the file itself.
  EXPECT_EQ(media::decode_image(Bytes{0x89, 'P', 'N', 'G'}).error(), "not a PNG");
  GifWriter w(1, 1, kPalette);
  w.image(0, 0, 1, 1, {2});
  // There is no trailer, so success shows that dispatch follows the still decoder's rules.
  auto gif = media::decode_image(w.out);
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->rgba, pixel(kPalette, 2));
}

}  // namespace
