// The FLAC decoder on streams assembled bit by bit (every subframe kind,
// the stereo decorrelations, wasted bits, and each malformed field), the
// WAV reader's sample formats and chunk walk, resampling, and
// decodeAudioData's two outcomes from script. Streams made by the flac tool
// itself are compared in the decode-audio command test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/web_audio.h"

namespace flac_decoder_test {

// Packs bits most significant first, the order FLAC uses. `used` counts the bits taken in the last
// byte, and 8 means that byte is full or none exists yet, so the next bit opens a zeroed byte. On
// a fresh writer put(5, 3) leaves one byte, 0xA0, with `used` at 3.
struct BitWriter {
  std::vector<uint8_t> bytes;
  unsigned used = 8;  // bits used in the last byte
  void put(uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used);
      ++used;
    }
  }
  // Keeps the low n bits of the two's complement form, so -5 in 16 bits is written as 0xFFFB.
  // Width 64 has its own branch because shifting a 64-bit value by 64 is undefined; there 0 - 1
  // gives a mask of all ones.
  void put_signed(int64_t v, unsigned n) { put(static_cast<uint64_t>(v) & ((n == 64 ? 0 : uint64_t{1} << n) - 1), n); }
  // Marks the last byte as full without writing. Its unset bits are already zero, so they become
  // the padding, and a writer already on a byte boundary is unchanged.
  void align() { used = 8; }
  // Rice code with parameter k (zigzag folded).
  void rice(int64_t v, unsigned k) {
    // Folding interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3. With k = 3, -7 folds to 13,
    // whose quotient 1 is written as "01" and whose remainder 5 as "101".
    uint64_t u = v >= 0 ? static_cast<uint64_t>(v) * 2 : static_cast<uint64_t>(-v) * 2 - 1;
    // The quotient goes out in unary, as that many zeros closed by a one. Large values with a
    // small k therefore make long runs.
    for (uint64_t q = u >> k; q > 0; --q) put(0, 1);
    put(1, 1);
    if (k) put(u & ((uint64_t{1} << k) - 1), k);
  }
};

// "fLaC" and one (last) STREAMINFO block.
std::vector<uint8_t> stream_header(unsigned channels, unsigned bps, uint64_t total, uint32_t rate = 44100) {
  BitWriter w;
  for (char c : std::string("fLaC")) w.put(static_cast<uint8_t>(c), 8);
  // The top bit flags the last metadata block, and the low seven bits give type 0, STREAMINFO.
  // Frames must follow straight after its 34 bytes.
  w.put(0x80, 8);
  w.put(34, 24);
  // Smallest and largest block size. The frames built below hold 1 to 5 samples, under the stated
  // minimum, and are still expected to decode.
  w.put(16, 16);
  w.put(4096, 16);
  // The smallest and largest frame sizes are 0, which the format defines as unknown.
  w.put(0, 24);
  w.put(0, 24);
  w.put(rate, 20);
  // Channel count and sample width are both stored less one, so 3 bits cover 1 to 8 channels and 5
  // bits cover up to 32 bits per sample.
  w.put(channels - 1, 3);
  w.put(bps - 1, 5);
  // A total of 0 means the length is unknown, and the decoder must then go on reading frames until
  // the input ends.
  w.put(total, 36);
  // The MD5 field completes the 34-byte block. Marker, block header and body come to 4 + 4 + 34 =
  // 42 bytes, the offset at which the Ogg test splits the stream.
  for (int i = 0; i < 16; ++i) w.put(0, 8);
  return w.bytes;
}

// A frame header for a block of `block` (1 ... 256) samples.
void frame_header(BitWriter& w, unsigned block, unsigned assignment, unsigned size_code) {
  w.put(0x3FFE, 14);
  // A reserved bit, then blocking strategy 0: fixed-size blocks, so the coded number further on
  // counts frames, not samples.
  w.put(0, 2);
  w.put(6, 4);  // 8-bit block size - 1 follows
  // Rate code 0 takes the sample rate from STREAMINFO.
  w.put(0, 4);
  // Values 0 to 7 mean that many channels plus one, each coded on its own; 8, 9 and 10 are
  // left/side, side/right and mid/side.
  w.put(assignment, 4);
  // Sample width code: 1 is 8 bits, 4 is 16 bits and 6 is 24 bits.
  w.put(size_code, 3);
  w.put(0, 1);
  w.put(0, 8);  // frame number 0
  w.put(block - 1, 8);
  w.put(0xAB, 8);  // CRC-8, never checked
}

void frame_footer(BitWriter& w) {
  // Rice codes can end in the middle of a byte, while the CRC has to start on a byte boundary.
  w.align();
  w.put(0xBEEF, 16);  // CRC-16, never checked
}

// A FIXED or LPC subframe's residual: method 0, partition order 0, parameter k.
void residual(BitWriter& w, const std::vector<int64_t>& r, unsigned k) {
  w.put(0, 2);
  w.put(0, 4);
  // k has to stay within 0 to 14, since 15 in this 4-bit field is the escape for residuals stored
  // unencoded.
  w.put(k, 4);
  // Nothing in the stream states how many values follow. `r` must hold exactly the block size less
  // the predictor order, or the reader loses its place.
  for (int64_t v : r) w.rice(v, k);
}

std::vector<uint8_t> joined(std::vector<uint8_t> head, const BitWriter& frames) {
  head.insert(head.end(), frames.bytes.begin(), frames.bytes.end());
  return head;
}

// Undoes the decoder's scaling by 2^(bps - 1). At 16 bits, -5 comes back from -5/32768. A float
// holds each 16-bit step exactly, so the integer comparisons need no tolerance.
std::vector<int32_t> as_ints(const std::vector<float>& c, unsigned bps) {
  std::vector<int32_t> out;
  for (float f : c) out.push_back(static_cast<int32_t>(std::lround(f * std::ldexp(1.0, static_cast<int>(bps) - 1))));
  return out;
}

std::optional<js::DecodedPcm> decode(const std::vector<uint8_t>& bytes) {
  return js::flac_decode(bytes.data(), bytes.size());
}

TEST(FlacDecoder, EverySubframeKind) {
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> subframe;
    std::vector<int32_t> want;
  };
  // Each subframe opens with a zero bit, a 6-bit type and a wasted-bits flag, hence the types
  // shifted left by one. Type 0 is constant, 1 verbatim, 8 to 12 fixed of order 0 to 4, and 32
  // upwards LPC of order type - 31.
  const std::vector<Case> cases = {
      {"constant", [](BitWriter& w) { w.put(0, 8); w.put_signed(-5, 16); }, {-5, -5, -5, -5}},
      {"verbatim", [](BitWriter& w) { w.put(1 << 1, 8); for (int v : {1, -2, 3, -32768}) w.put_signed(v, 16); },
       {1, -2, 3, -32768}},
      {"fixed order 0", [](BitWriter& w) { w.put(8 << 1, 8); residual(w, {7, -7, 0, 100}, 3); }, {7, -7, 0, 100}},
      {"fixed order 2", [](BitWriter& w) {
         // Order 2 predicts 2 * previous - the one before: 2 * 20 - 10 + 1 = 31, then 2 * 31 - 20
         // - 1 = 41. The second step fails if the decoder predicts from anything but its own
         // output.
         w.put(10 << 1, 8); w.put_signed(10, 16); w.put_signed(20, 16); residual(w, {1, -1}, 1);
       }, {10, 20, 31, 41}},
      {"fixed order 4", [](BitWriter& w) {
         // Order 4 predicts 4 * 8 - 6 * 4 + 4 * 2 - 1 = 15, and the zero residual leaves that as
         // the fifth sample.
         w.put(12 << 1, 8); for (int v : {1, 2, 4, 8}) w.put_signed(v, 16); residual(w, {0}, 0);
       }, {1, 2, 4, 8, 4 * (8 + 2) - 6 * 4 - 1}},
      {"lpc order 2, shift 1", [](BitWriter& w) {
         w.put((32 + 1) << 1, 8); w.put_signed(100, 16); w.put_signed(50, 16);
         // Precision is stored less one, so 4 means 5-bit coefficients; then come the shift 1 and
         // the coefficients 3 and -1, newest sample first. The sum is shifted before the residual
         // is added: (150 - 100) >> 1 = 25, plus 2 is 27; then (81 - 50) >> 1 = 15, less 3 is 12.
         w.put(4, 4); w.put_signed(1, 5); w.put_signed(3, 5); w.put_signed(-1, 5); residual(w, {2, -3}, 2);
       }, {100, 50, (3 * 50 - 100) / 2 + 2, (3 * 27 - 50) / 2 - 3}},
      {"wasted bits", [](BitWriter& w) {
         w.put(1, 8 - 1); w.put(1, 1);  // verbatim, wasted flag
         // The count is unary and less one, so "01" means two.
         w.put(0, 1); w.put(1, 1);      // two wasted bits
         // Samples are stored in 16 - 2 = 14 bits and shifted left by two after decoding: 3
         // becomes 12 and -1 becomes -4.
         for (int v : {3, -1, 0, 5}) w.put_signed(v, 14);
       }, {12, -4, 0, 20}},
  };
  for (const Case& c : cases) {
    BitWriter w;
    // The expected samples also set the block size and the stream total, so a case's warm-up
    // samples and residuals must add up to `want.size()`.
    frame_header(w, static_cast<unsigned>(c.want.size()), 0, 4);
    c.subframe(w);
    frame_footer(w);
    auto pcm = decode(joined(stream_header(1, 16, c.want.size()), w));
    ASSERT_TRUE(pcm) << c.what;
    ASSERT_EQ(pcm->channels.size(), 1u);
    EXPECT_EQ(as_ints(pcm->channels[0], 16), c.want) << c.what;
    EXPECT_EQ(pcm->sample_rate, 44100);
  }
}

TEST(FlacDecoder, StereoDecorrelation) {
  // Channel 0 holds a, channel 1 holds b (the side channel one bit wider).
  struct Case {
    unsigned assignment;
    int a, b;
    int left, right;
  };
  // Left/side: right is 5 - 7 = -2. Side/right: left is 4 + 7 = 11. Mid/side: the halved mid lost
  // its low bit, which equals the side's, so 3 becomes 2 * 3 + 1 = 7, giving left (7 - 5) / 2 = 1
  // and right (7 + 5) / 2 = 6.
  for (const Case& c : std::vector<Case>{{1, 5, -3, 5, -3}, {8, 5, 7, 5, -2}, {9, 7, 4, 11, 4}, {10, 3, -5, 1, 6}}) {
    BitWriter w;
    frame_header(w, 1, c.assignment, 4);
    // The difference of two 16-bit samples can need 17 bits. Writing a side channel at the wrong
    // width would shift every field after it.
    bool side0 = c.assignment == 9, side1 = c.assignment == 8 || c.assignment == 10;
    w.put(0, 8);
    w.put_signed(c.a, side0 ? 17 : 16);
    w.put(0, 8);
    w.put_signed(c.b, side1 ? 17 : 16);
    frame_footer(w);
    auto pcm = decode(joined(stream_header(2, 16, 1), w));
    ASSERT_TRUE(pcm) << c.assignment;
    EXPECT_EQ(as_ints(pcm->channels[0], 16), std::vector<int32_t>{c.left}) << c.assignment;
    EXPECT_EQ(as_ints(pcm->channels[1], 16), std::vector<int32_t>{c.right}) << c.assignment;
  }
}

TEST(FlacDecoder, ScalingTotalsAndTrailingBytes) {
  // 8-bit: -128 is -1.0, 127 is 0.9921875.
  BitWriter w8;
  frame_header(w8, 2, 0, 1);
  w8.put(1 << 1, 8);
  w8.put_signed(-128, 8);
  w8.put_signed(127, 8);
  frame_footer(w8);
  auto pcm = decode(joined(stream_header(1, 8, 2), w8));
  ASSERT_TRUE(pcm);
  // Dividing by 128 is exact in a float, so the values are compared directly.
  EXPECT_EQ(pcm->channels[0], (std::vector<float>{-1.0f, 0.9921875f}));
  // No frames at all: empty channels at the STREAMINFO rate.
  pcm = decode(stream_header(3, 16, 0, 22050));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels.size(), 3u);
  EXPECT_TRUE(pcm->channels[0].empty());
  EXPECT_EQ(pcm->sample_rate, 22050);
  // A stated total stops at the frame boundary: what follows is never read.
  BitWriter w;
  frame_header(w, 1, 0, 4);
  w.put(0, 8);
  w.put_signed(9, 16);
  frame_footer(w);
  std::vector<uint8_t> bytes = joined(stream_header(1, 16, 1), w);
  bytes.push_back(0x00);
  EXPECT_TRUE(decode(bytes));
  // With total 0 the same trailing byte is a broken frame.
  std::vector<uint8_t> open_ended = joined(stream_header(1, 16, 0), w);
  // With no total, input that ends exactly on a frame boundary is a normal end.
  EXPECT_TRUE(decode(open_ended));
  open_ended.push_back(0x00);
  EXPECT_FALSE(decode(open_ended));
}

TEST(FlacDecoder, MalformedStreamsFailWhole) {
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> frame;
  };
  // Like frame_header, but the block-size code is free to be invalid. Code 6 is followed by the
  // byte 3, which makes a block of 4 samples.
  auto header_with = [](BitWriter& w, unsigned bs_code, unsigned assignment, unsigned size_code) {
    w.put(0x3FFE, 14);
    w.put(0, 2);
    w.put(bs_code, 4);
    w.put(0, 4);
    w.put(assignment, 4);
    w.put(size_code, 3);
    w.put(0, 1);
    w.put(0, 8);
    if (bs_code == 6) w.put(3, 8);
    w.put(0, 8);
  };
  const std::vector<Case> cases = {
      {"bad sync", [](BitWriter& w) { w.put(0x3FFD, 14); w.put(0, 26); }},
      {"block-size code 0", [&](BitWriter& w) { header_with(w, 0, 0, 4); w.put(0, 24); }},
      {"channel assignment 11", [&](BitWriter& w) { header_with(w, 6, 11, 4); w.put(0, 24); }},
      {"frame with two channels in a mono stream", [&](BitWriter& w) {
         // Both constant subframes are complete, which leaves the disagreement with the mono
         // STREAMINFO as the reason to reject the frame.
         header_with(w, 6, 1, 4); for (int c = 0; c < 2; ++c) { w.put(0, 8); w.put(0, 16); }
       }},
      {"frame of 24 bits in a 16-bit stream", [&](BitWriter& w) { header_with(w, 6, 0, 6); w.put(0, 8); w.put(0, 24); }},
      {"fixed type 13", [&](BitWriter& w) { header_with(w, 6, 0, 4); w.put(13 << 1, 8); w.put(0, 64); }},
      {"reserved subframe type 2", [&](BitWriter& w) { header_with(w, 6, 0, 4); w.put(2 << 1, 8); w.put(0, 64); }},
      {"lpc precision 15", [&](BitWriter& w) {
         // Type 32 is LPC of order 1, so one 16-bit warm-up sample comes before the precision. A
         // field of 15 is reserved as invalid.
         header_with(w, 6, 0, 4); w.put(32 << 1, 8); w.put(0, 16); w.put(15, 4); w.put(0, 40);
       }},
      {"negative lpc shift", [&](BitWriter& w) {
         header_with(w, 6, 0, 4); w.put(32 << 1, 8); w.put(0, 16); w.put(3, 4); w.put_signed(-1, 5); w.put(0, 40);
       }},
      {"residual method 2", [&](BitWriter& w) { header_with(w, 6, 0, 4); w.put(8 << 1, 8); w.put(2, 2); w.put(0, 40); }},
      {"partition order not dividing the block", [&](BitWriter& w) {
         // Order 3 asks for 8 partitions, which a block of 4 samples cannot be split into.
         header_with(w, 6, 0, 4); w.put(8 << 1, 8); w.put(0, 2); w.put(3, 4); w.put(0, 40);
       }},
      {"rice run past the end", [&](BitWriter& w) {
         // With k = 0 the reader looks for a one bit to end the unary run, but the rest of the
         // input is zeros, so the search must stop at the end of the data.
         header_with(w, 6, 0, 4); w.put(8 << 1, 8); w.put(0, 2); w.put(0, 4); w.put(0, 4); w.put(0, 64);
       }},
      {"wasted bits as wide as the sample", [&](BitWriter& w) {
         // Sixteen zeros and a one spell 17 wasted bits, more than the 16 a sample has.
         header_with(w, 6, 0, 4); w.put(1, 8); w.put(0, 16); w.put(1, 1); w.put(0, 16);
       }},
      {"stream ends inside a frame", [&](BitWriter& w) { header_with(w, 6, 0, 4); w.put(0, 8); }},
  };
  for (const Case& c : cases) {
    BitWriter w;
    c.frame(w);
    w.align();
    // Stands in for the CRC, so the other cases do not fail merely for lacking a footer. In the
    // last case these two bytes are taken as the constant sample, and the frame then has no
    // footer.
    w.put(0, 16);
    EXPECT_FALSE(decode(joined(stream_header(1, 16, 0), w))) << c.what;
  }
  // Metadata: a STREAMINFO shorter than 18 bytes, none at all, a block running past the end, "fLaC" alone.
  std::vector<uint8_t> shortinfo = {'f', 'L', 'a', 'C', 0x80, 0, 0, 17};
  // The body really holds the 17 bytes its length states, so the block is rejected for being too
  // short, not for being cut off.
  shortinfo.resize(shortinfo.size() + 17, 0);
  EXPECT_FALSE(decode(shortinfo));
  // 0x81 is a last block of type 1, padding, with length 0; the metadata ends without a
  // STREAMINFO.
  EXPECT_FALSE(decode({'f', 'L', 'a', 'C', 0x81, 0, 0, 0}));
  EXPECT_FALSE(decode({'f', 'L', 'a', 'C', 0x01, 0, 0, 9, 1, 2}));
  EXPECT_FALSE(decode({'f', 'L', 'a', 'C'}));
}

// ---- WAV ----

std::vector<uint8_t> wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                         bool fmt_last = false, uint16_t sub = 0) {
  auto u16 = [](std::vector<uint8_t>& o, uint32_t v) { o.push_back(v & 0xff); o.push_back((v >> 8) & 0xff); };
  auto u32 = [&](std::vector<uint8_t>& o, uint32_t v) { u16(o, v & 0xffff); u16(o, v >> 16); };
  std::vector<uint8_t> fmt = {'f', 'm', 't', ' '};
  // Tag 0xFFFE is the extensible format, whose fmt body has 24 more bytes: a size field, the valid
  // bits, a channel mask and a 16-byte subformat.
  u32(fmt, tag == 0xFFFE ? 40 : 16);
  u16(fmt, tag);
  u16(fmt, channels);
  u32(fmt, rate);
  u32(fmt, rate * channels * bits / 8);
  u16(fmt, channels * bits / 8);
  u16(fmt, bits);
  if (tag == 0xFFFE) {
    u16(fmt, 22);
    u16(fmt, bits);
    u32(fmt, 0);
    // The subformat GUID begins with the real format tag. Its other 14 bytes are left zero, so the
    // extensible cases that decode show the reader goes by the tag.
    u16(fmt, sub);
    for (int i = 0; i < 14; ++i) fmt.push_back(0);
  }
  std::vector<uint8_t> chunk = {'d', 'a', 't', 'a'};
  u32(chunk, static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), data.begin(), data.end());
  // RIFF chunks start on even offsets. The pad byte is not counted in the size, so a reader must
  // skip it to find the next chunk.
  if (data.size() & 1) chunk.push_back(0);
  // The RIFF size stays 0, so the cases that decode also show that the reader does not depend on
  // it.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const auto& first = fmt_last ? chunk : fmt;
  const auto& second = fmt_last ? fmt : chunk;
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

TEST(WavDecoder, SampleFormatsAndChunkWalk) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<std::vector<float>> want;
  };
  float f = 0.375f;
  std::vector<uint8_t> fbytes(4);
  // Copies the float in the host's byte order, which matches the file format on a little-endian
  // machine.
  std::memcpy(fbytes.data(), &f, 4);
  // 8-bit samples are unsigned around 128, so 192 is 64/128 = 0.5; wider ones are signed and
  // little-endian, so the 24-bit 0xC00000 is -0.5.
  const std::vector<Case> cases = {
      {"u8", wav(1, 1, 8000, 8, {0, 128, 255}), {{-1.0f, 0.0f, 0.9921875f}}},
      {"s16 stereo", wav(1, 2, 8000, 16, {0x00, 0x80, 0xff, 0x7f}), {{-1.0f}, {32767 / 32768.0f}}},
      {"s24", wav(1, 1, 8000, 24, {0x00, 0x00, 0xc0}), {{-0.5f}}},
      {"s32", wav(1, 1, 8000, 32, {0, 0, 0, 0x40}), {{0.5f}}},
      {"float", wav(3, 1, 8000, 32, fbytes), {{0.375f}}},
      {"extensible PCM", wav(0xFFFE, 1, 8000, 16, {0x00, 0x40}, false, 1), {{0.5f}}},
      {"extensible float", wav(0xFFFE, 1, 8000, 32, fbytes, false, 3), {{0.375f}}},
      {"fmt after data, odd data padded", wav(1, 1, 8000, 8, {192}, true), {{0.5f}}},
      {"partial last frame dropped", wav(1, 1, 8000, 16, {0x00, 0x40, 0x01}), {{0.5f}}},
  };
  for (const Case& c : cases) {
    auto pcm = js::decode_wav(c.file.data(), c.file.size());
    ASSERT_TRUE(pcm) << c.what;
    EXPECT_EQ(pcm->channels, c.want) << c.what;
    EXPECT_EQ(pcm->sample_rate, 8000) << c.what;
  }
  // A data size claiming more than the file holds uses the bytes present.
  std::vector<uint8_t> cut = wav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0x20});
  // The file ends with the 4-byte size and 4 bytes of data, so the fifth byte from the end is the
  // top of the little-endian size, which now claims 0x7F000004 bytes.
  cut[cut.size() - 5] = 0x7f;  // the data size's high byte
  auto pcm = js::decode_wav(cut.data(), cut.size());
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels[0], (std::vector<float>{0.5f, 0.25f}));
  // In turn: 64-bit PCM, 12-bit PCM, an unsupported tag, 64-bit float, no channels, and an
  // extensible file whose subformat is unsupported.
  for (const auto& bad : {wav(1, 1, 8000, 64, std::vector<uint8_t>(8)), wav(1, 1, 8000, 12, {0, 0}),
                          wav(6, 1, 8000, 8, {0}), wav(3, 1, 8000, 64, std::vector<uint8_t>(8)),
                          wav(1, 0, 8000, 16, {0, 0}), wav(0xFFFE, 1, 8000, 16, {0, 0}, false, 6)})
    EXPECT_FALSE(js::decode_wav(bad.data(), bad.size()));
  std::vector<uint8_t> riff_only = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EXPECT_FALSE(js::decode_audio_bytes(riff_only.data(), riff_only.size()));
}

// One Ogg page (RFC 3533) of logical stream `serial` carrying `payload`
// (at most 255 * 255 bytes) as lacing values of 255 and a remainder.
std::vector<uint8_t> ogg_page(uint32_t serial, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) page.push_back(static_cast<uint8_t>(serial >> (8 * i)));
  // The segment count must land at offset 26, which makes the fixed page header 27 bytes long.
  page.resize(26, 0);  // sequence number and checksum, never read
  std::vector<uint8_t> lacing;
  // A value below 255 ends a packet, so the loop stops after writing one. 600 bytes give 255, 255,
  // 90, and exactly 255 bytes give 255, 0.
  for (size_t left = payload.size();; left -= 255) {
    lacing.push_back(static_cast<uint8_t>(std::min<size_t>(left, 255)));
    if (left < 255) break;
  }
  page.push_back(static_cast<uint8_t>(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), payload.begin(), payload.end());
  return page;
}

TEST(OggFlac, FirstStreamPayloadsJoined) {
  BitWriter w;
  frame_header(w, 4, 0, 4);
  w.put(1 << 1, 8);
  for (int v : {100, -200, 300, -400}) w.put_signed(v, 16);
  frame_footer(w);
  const std::vector<uint8_t> native = joined(stream_header(1, 16, 4, 8000), w);
  // The Ogg mapping's 9-byte prefix: 0x7F, "FLAC", version 1.0 and a count of header packets. It
  // has to be stripped for the result to equal the native stream.
  std::vector<uint8_t> first = {0x7F, 'F', 'L', 'A', 'C', 1, 0, 0, 1};
  first.insert(first.end(), native.begin(), native.begin() + 42);  // "fLaC" and STREAMINFO
  const std::vector<uint8_t> frames(native.begin() + 42, native.end());
  auto cat = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<uint8_t> other = ogg_page(9, {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0});
  // The page of stream 9 sits between the two of stream 5, so joining pages without checking the
  // serial would put foreign bytes into the FLAC data.
  const std::vector<uint8_t> file = cat({ogg_page(5, first), other, ogg_page(5, frames)});
  std::optional<std::vector<uint8_t>> unwrapped = js::ogg_read_packets(file.data(), file.size());
  ASSERT_TRUE(unwrapped);
  EXPECT_EQ(*unwrapped, native);  // the other stream's page is left out
  auto pcm = js::decode_audio_bytes(file.data(), file.size());
  ASSERT_TRUE(pcm);
  EXPECT_EQ(as_ints(pcm->channels[0], 16), (std::vector<int32_t>{100, -200, 300, -400}));
  EXPECT_EQ(pcm->sample_rate, 8000);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool decodes;
  };
  std::vector<uint8_t> cut = file;
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> tail = file;
  tail.resize(tail.size() + 26, 0xEE);  // less than a page header: the scan ends there
  std::vector<uint8_t> junk = cat({ogg_page(5, first), {0}, ogg_page(5, frames)});
  std::vector<uint8_t> bare = {0x7F, 'F', 'L', 'A', 'C', 1, 0, 0, 1, 'f', 'L', 'a', 'C'};
  // The last entry is a 26-byte header start whose next byte claims 200 lacing values when one is
  // present. In the codec case the first page belongs to stream 9, so the FLAC frames after it
  // never get a mapping header.
  const std::vector<Case> cases = {
      {"a page cut short", cut, false},
      {"fewer than a header's bytes at the end", tail, true},
      {"a byte between pages", junk, false},
      {"another codec first", cat({other, ogg_page(9, frames)}), false},
      {"the mapping header and a bare marker", ogg_page(5, bare), false},
      {"a lacing table past the end", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 200, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(js::decode_audio_bytes(c.bytes.data(), c.bytes.size()).has_value(), c.decodes) << c.what;
}

TEST(DecodeAudio, ResamplingKeepsDurationAndPitch) {
  js::DecodedPcm pcm;
  pcm.sample_rate = 48000;
  pcm.channels.assign(1, std::vector<float>(48000));
  for (size_t i = 0; i < 48000; ++i) pcm.channels[0][i] = static_cast<float>(std::sin(i * 6.283185307179586 * 1000 / 48000));
  js::DecodedPcm out = js::resample_pcm(pcm, 44100);
  EXPECT_EQ(out.sample_rate, 44100);
  ASSERT_EQ(out.channels[0].size(), 44100u);
  double worst = 0;
  for (size_t i = 0; i < 44100; ++i)
    worst = std::max(worst, std::fabs(out.channels[0][i] - std::sin(i * 6.283185307179586 * 1000 / 44100)));
  // The largest linear interpolation error is about (2 * pi * 1000 / 48000)^2 / 8 = 0.0021, so the
  // limit leaves a little room while a shift in pitch or timing would exceed it.
  EXPECT_LT(worst, 3e-3);  // linear interpolation of a 1 kHz tone at 48 kHz
  // Equal rates must return the samples bit for bit.
  EXPECT_EQ(js::resample_pcm(pcm, 48000).channels[0], pcm.channels[0]);
}

TEST(DecodeAudio, FromScriptSettlesAndCallsBack) {
  // A 16-bit WAV of 2 frames at 22050 Hz, decoded in a 44100 Hz context.
  const std::string wav_bytes =
      "[82,73,70,70,0,0,0,0,87,65,86,69,102,109,116,32,16,0,0,0,1,0,1,0,34,86,0,0,68,172,0,0,2,0,16,0,"
      "100,97,116,97,4,0,0,0,0,64,0,64]";
  std::string settled;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The script's value is the `log` array itself. Promise reactions add to it after the last
    // statement has run, so it is turned into text once the evaluation has returned.
    js::EvalResult r = js::eval_in_fresh_realm(
        "var log = []; var c = new OfflineAudioContext(1, 1, 44100); "
        "c.decodeAudioData(new Uint8Array(" + wav_bytes + ").buffer, function (b) { "
        "log.push('cb ' + b.sampleRate + ' ' + b.length + ' ' + b.getChannelData(0)[0]); }).then(function (b) { "
        "log.push('then ' + b.numberOfChannels); }); "
        "c.decodeAudioData(new Uint8Array([102, 76, 97, 67]), null, function (e) { log.push('err ' + e.name); })"
        ".catch(function (e) { log.push(e.name + ': ' + e.message); }); "
        "c.decodeAudioData().catch(function (e) { log.push('none ' + e.name); }); log");
    // A failed ASSERT leaves just the lambda, not the test; `settled` then stays empty and the
    // comparison below fails too.
    ASSERT_TRUE(r.ok) << r.error;
    settled = r.value.to_string();
  });
  // Two frames at 22050 Hz become 4 at 44100 Hz, and the sample 0x4000 is 0.5. Each callback is
  // logged before its promise's reaction, and the call without arguments rejects its promise
  // instead of throwing.
  EXPECT_EQ(settled,
            "cb 44100 4 0.5,then 1,err EncodingError,"
            "EncodingError: decodeAudioData: unsupported or malformed audio data,none EncodingError");
}

}  // namespace flac_decoder_test
