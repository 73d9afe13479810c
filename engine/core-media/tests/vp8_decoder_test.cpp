// The decoder interface: errors, recovery after a failed frame, references.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/md5.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"
#include "vp8_test_util.h"

namespace {

using media::Vp8Decoder;

// Feeds media::Vp8Decoder hand-written byte frames and frames taken from IVF test streams, and
// checks results, error texts and references. load turns a stream into one byte vector per frame,
// and the tests pass these in order to a decoder, because inter frames build on what earlier
// frames left in it. Pictures are compared as MD5 sums of their I420 bytes, or by pointer where
// the question is which reference holds them. decode_error flattens a result to text, so an
// accepted frame shows up as a mismatch against the expected error.
struct Stream {
  std::string file;
  std::vector<std::vector<std::uint8_t>> frames;
};

Stream load(const char* name) {
  Stream s;
  // A missing or unreadable stream ends the test as a failure; the tests
  // index its frames, so carrying on would read past an empty list.
  auto file = base::read_file(std::string(OMBRIX_TESTDATA_DIR) + "/vp8/" + name);
  if (!file) throw std::runtime_error(std::string("cannot read test stream ") + name);
  s.file = *file;
  auto ivf = media::parse_ivf(vp8_test::as_bytes(s.file));
  if (!ivf) throw std::runtime_error(std::string("not an IVF stream: ") + name);
  // Each frame gets its own vector, so a test can cut or damage a copy without touching the bytes
  // of the file.
  for (auto f : ivf->frames) s.frames.emplace_back(f.begin(), f.end());
  return s;
}

std::string decode_error(Vp8Decoder& d, std::vector<std::uint8_t> bytes) {
  auto r = d.decode_frame(bytes);
  return r ? "ok" : r.error().text();
}

// One decoder takes all these frames in turn, so none of them may leave it in a state that changes
// the next error. In the last one the tag byte 0xf0 declares a first partition of 0xf0 >> 5 = 7
// bytes, while a single byte follows the header.
TEST(Vp8Decoder, RejectsMalformedFramesWithTheirErrorTexts) {
  Vp8Decoder d;
  EXPECT_EQ(decode_error(d, {}), "not enough VP8 init data");
  // Bit 0 of the first byte marks an inter frame, which has nothing to predict from yet.
  EXPECT_EQ(decode_error(d, {0x01, 0, 0, 0}), "unsupported VP8 feature: interframe before a keyframe");
  EXPECT_EQ(decode_error(d, {0x00}), "IO error: failed to fill whole buffer");
  EXPECT_EQ(decode_error(d, {0x00, 0x00}), "IO error: failed to fill whole buffer");
  // The start code is complete, but only one of the four size bytes follows it.
  EXPECT_EQ(decode_error(d, {0x00, 0x00, 0x00, 0x9d, 0x01, 0x2a, 16}), "IO error: failed to fill whole buffer");
  EXPECT_EQ(decode_error(d, {0x00, 0x00, 0x00, 0x9d, 0x01, 0x2b, 16, 0, 16, 0}), "invalid VP8 magic: [9d, 01, 2b]");
  // A first partition longer than the frame.
  EXPECT_EQ(decode_error(d, {0xf0, 0x00, 0x00, 0x9d, 0x01, 0x2a, 16, 0, 16, 0, 0}),
            "IO error: failed to fill whole buffer");
  // A refused frame must not become a reference.
  EXPECT_EQ(d.last(), nullptr);
}

// The frame tag holds the first partition's size from bit 5 up. 64 << 5 is 0x800, so the tag bytes
// are 0x10, 0x08, 0x00, with bit 4 as the show flag. The last four header bytes are the width and
// height, both 0.
TEST(Vp8Decoder, ZeroSizedKeyFrameDecodesToEmptyPlanes) {
  // A first partition of 64 zero bytes reads as all-zero header fields.
  std::vector<std::uint8_t> frame = {0x10 | ((64 << 5) & 0xff), (64 << 5) >> 8, 0x00, 0x9d, 0x01, 0x2a, 0, 0, 0, 0};
  frame.resize(frame.size() + 64, 0);
  Vp8Decoder d;
  auto r = d.decode_frame(frame);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)->width, 0);
  EXPECT_TRUE((*r)->y.empty());
  EXPECT_TRUE(media::vp8_frame_to_rgba(**r).rgba.empty());
  // Inter frames then take the empty size from the last frame.
  std::vector<std::uint8_t> inter = {0x01 | 0x10 | ((64 << 5) & 0xff), (64 << 5) >> 8, 0x00};
  // An inter frame has just the three tag bytes before its first partition, with no start code and
  // no size.
  inter.resize(inter.size() + 64, 0);
  auto next = d.decode_frame(inter);
  ASSERT_TRUE(next.has_value()) << next.error().text();
  EXPECT_EQ((*next)->height, 0);
}

TEST(Vp8Decoder, KeyFrameOneColumnWideAndNoRowsHighDecodesToEmptyPlanes) {
  // 1x0 with the loop filter on: a frame with macroblock columns and no rows.
  const std::string hex =
      "0001009d012a010000001b0000c1000000000000000000f7030001009d016a1b0080c1000000000000001b00b0b0b0b0b0b0b0b0b0b0b0"
      "b0b0b0b0b0b0b0b0007e0000000000100100000000000000003a0000006e037e7e2c02";
  std::vector<std::uint8_t> frame;
  // Two digits make one byte; the bound i + 1 keeps substr from taking a lone last digit.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) frame.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  Vp8Decoder d;
  auto r = d.decode_frame(frame);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)->width, 1);
  EXPECT_EQ((*r)->height, 0);
  // Confirms the premise: at level 0 the loop filter would be off, and the case of columns without
  // rows would go untested.
  EXPECT_NE((*r)->filter_level, 0);
  EXPECT_TRUE((*r)->y.empty());
}

TEST(Vp8Decoder, NonZeroColorSpaceIsRefused) {
  // First partition of one byte 0x80: the boolean decoder's first bit is 1.
  Vp8Decoder d;
  EXPECT_EQ(decode_error(d, {0x20, 0x00, 0x00, 0x9d, 0x01, 0x2a, 16, 0, 16, 0, 0xff}), "invalid color space: 1");
}

TEST(Vp8Decoder, TruncatedFrameFailsAndLeavesTheDecoderUsable) {
  const Stream s = load("vp80-00-comprehensive-001.ivf");
  ASSERT_GE(s.frames.size(), 4u);
  // clean sees whole frames only and gives the expected sums; tested also gets two cut copies of
  // frame 2 before the whole one.
  Vp8Decoder clean, tested;
  std::vector<std::string> want, got;
  for (std::size_t i = 0; i < 4; ++i) want.push_back(base::md5_hex(vp8_test::i420(**clean.decode_frame(s.frames[i]))));
  for (std::size_t i = 0; i < 4; ++i) {
    if (i == 2) {
      for (std::size_t keep : {s.frames[i].size() / 2, std::size_t{12}}) {
        std::vector<std::uint8_t> cut(s.frames[i].begin(), s.frames[i].begin() + keep);
        EXPECT_FALSE(tested.decode_frame(cut).has_value()) << keep;
      }
    }
    auto frame = tested.decode_frame(s.frames[i]);
    ASSERT_TRUE(frame.has_value()) << frame.error().text();
    got.push_back(base::md5_hex(vp8_test::i420(**frame)));
  }
  // Frames 2 and 3 match only if the failed attempts left no trace in the state that later frames
  // are predicted from.
  EXPECT_EQ(got, want);
}

// Decoded pictures are shared with the references, not copied, and a
// picture the caller still holds is never reused for a later frame.
TEST(Vp8Decoder, HeldFramesKeepTheirPictures) {
  for (const char* name : {"vp80-00-comprehensive-001.ivf", "vp80-00-comprehensive-003.ivf"}) {
    const Stream s = load(name);
    Vp8Decoder d;
    std::vector<std::shared_ptr<const media::Vp8Frame>> held;
    std::vector<std::string> at_decode;
    for (const auto& data : s.frames) {
      auto frame = d.decode_frame(data);
      ASSERT_TRUE(frame.has_value()) << frame.error().text();
      if (held.empty()) {
        // Checked on the first frame alone: a key frame always becomes the last reference, while a
        // later inter frame may be returned without being stored there.
        EXPECT_EQ(frame->get(), d.last()) << name;
      }
      at_decode.push_back(base::md5_hex(vp8_test::i420(**frame)));
      held.push_back(*frame);
    }
    // Hashed again after the whole stream is decoded, so a picture buffer reused while still held
    // would show as a changed sum.
    for (std::size_t i = 0; i < held.size(); ++i)
      EXPECT_EQ(base::md5_hex(vp8_test::i420(*held[i])), at_decode[i]) << name << " frame " << i;
  }
}

// Decode errors are allowed here and the results are dropped; the test passes if every call
// returns. The seed runs on across rounds, so each round damages different bytes.
TEST(Vp8Decoder, DamagedFramesNeverCrash) {
  const Stream s = load("vp80-00-comprehensive-005.ivf");
  std::uint32_t seed = 12345;
  for (int round = 0; round < 4; ++round) {
    Vp8Decoder d;
    // Taken by value, so the damage stays in this copy and the next round starts from the intact
    // stream.
    for (auto frame : s.frames) {
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1103515245 + 12345;
        // The mask is 1 to 255, never 0, so each step really changes a byte. The index is taken
        // modulo the size, which requires frames that are not empty.
        frame[(seed >> 8) % frame.size()] ^= static_cast<std::uint8_t>(1 + (seed >> 24) % 255);
      }
      (void)d.decode_frame(frame);
    }
  }
}

TEST(Vp8Decoder, KeyFrameReplacesEveryReferenceAndFrameSize) {
  const Stream small = load("vp80-00-comprehensive-001.ivf");  // 176x144
  const Stream large = load("vp80-00-comprehensive-008.ivf");  // 1432x888
  Vp8Decoder d;
  ASSERT_TRUE(d.decode_frame(small.frames[0]).has_value());
  ASSERT_TRUE(d.decode_frame(small.frames[1]).has_value());
  auto key = d.decode_frame(large.frames[0]);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)->width, 1432);
  // A key frame fills all three references with the same picture, so no reference of the old size
  // is left for the next inter frame.
  EXPECT_EQ(d.last(), d.golden());
  EXPECT_EQ(d.last(), d.altref());
  auto inter = d.decode_frame(large.frames[1]);
  ASSERT_TRUE(inter.has_value());
  EXPECT_EQ((*inter)->width, 1432);
  EXPECT_EQ((*inter)->height, 888);
  // Planes cover whole macroblocks: 1432 rounds up to 90 * 16 = 1440 and 888 to 56 * 16 = 896.
  EXPECT_EQ((*inter)->y.size(), 1440u * 896u);
  // At most one split per macroblock, so the limit is 90 * 56 = 5040.
  EXPECT_EQ((*inter)->split_mv_count <= 90u * 56u, true);
}

TEST(Vp8Decoder, ConvertsToRgbaOfTheDisplaySize) {
  const Stream s = load("vp80-00-comprehensive-006.ivf");  // 175x143
  Vp8Decoder d;
  auto frame = d.decode_frame(s.frames[0]);
  ASSERT_TRUE(frame.has_value());
  const media::RgbaFrame rgba = media::vp8_frame_to_rgba(**frame);
  EXPECT_EQ(rgba.width, 175);
  EXPECT_EQ(rgba.height, 143);
  // Neither side is a multiple of 16, so the conversion has to leave out the padding that fills up
  // the last macroblocks.
  ASSERT_EQ(rgba.rgba.size(), 175u * 143u * 4u);
  for (std::size_t i = 3; i < rgba.rgba.size(); i += 4) ASSERT_EQ(rgba.rgba[i], 255);
  media::Vp8Frame empty;
  EXPECT_TRUE(media::vp8_frame_to_rgba(empty).rgba.empty());
}

}  // namespace
