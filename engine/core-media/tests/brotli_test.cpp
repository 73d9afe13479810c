#include "media/brotli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

const fs::path kData = fs::path(OMBRIX_TESTDATA_DIR) / "brotli";
constexpr size_t kNoLimit = size_t{1} << 30;

using media_test::read_bytes;

std::string decode_error(const Bytes& input, size_t limit = kNoLimit) {
  auto result = media::brotli_decompress(input, limit);
  return result ? "ok" : result.error();
}

std::string text_of(const base::Result<Bytes>& r) {
  if (!r) return "error: " + r.error();
  return std::string(r->begin(), r->end());
}

// Every stream of the public test data, with the file it decodes to.
std::vector<std::pair<fs::path, fs::path>> test_streams() {
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const auto& entry : fs::directory_iterator(kData)) {
    std::string name = entry.path().filename().string();
    size_t at = name.find(".compressed");
    if (at == std::string::npos) continue;
    pairs.emplace_back(entry.path(), kData / name.substr(0, at));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TEST(BrotliTest, DecodesEveryPublicStream) {
  auto pairs = test_streams();
  ASSERT_GE(pairs.size(), 15u);
  for (const auto& [stream, plain] : pairs) {
    auto out = media::brotli_decompress(read_bytes(stream), kNoLimit);
    ASSERT_TRUE(out.has_value()) << stream << ": " << out.error();
    EXPECT_EQ(*out, read_bytes(plain)) << stream;
  }
}

TEST(BrotliTest, RefusesTruncatedStreams) {
  for (const auto& [stream, plain] : test_streams()) {
    Bytes bytes = read_bytes(stream);
    // Cut points spread over the stream, always including the last byte.
    size_t step = std::max<size_t>(1, bytes.size() / 40);
    for (size_t cut = bytes.size() - 1; cut < bytes.size(); cut = cut > step ? cut - step : cut - 1) {
      Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      std::string error = decode_error(prefix);
      EXPECT_TRUE(error == "brotli: unexpected end of input" || error == "brotli: uncompressed block past end" ||
                  error == "brotli: metadata skip past end")
          << stream << " cut at " << cut << ": " << error;
      if (cut == 0) break;
    }
  }
}

TEST(BrotliTest, OutputLimitIsExact) {
  for (const char* name : {"alice29.txt", "random_org_10k.bin", "zeros", "quickfox"}) {
    Bytes stream = read_bytes(kData / (std::string(name) + ".compressed"));
    size_t size = read_bytes(kData / name).size();
    EXPECT_EQ(decode_error(stream, size), "ok") << name;
    EXPECT_EQ(decode_error(stream, size - 1), "brotli: output exceeds limit") << name;
    EXPECT_EQ(decode_error(stream, SIZE_MAX), "ok") << name;
  }
}

TEST(BrotliTest, TrailingBytesAreRefused) {
  Bytes stream = read_bytes(kData / "quickfox.compressed");
  stream.push_back(0);
  EXPECT_EQ(decode_error(stream), "brotli: trailing garbage after final block");
}

TEST(BrotliTest, StreamHeaderCases) {
  struct Case {
    Bytes input;
    std::string expected;
  } cases[] = {
      {{0x06}, "ok"},  // WBITS 16, empty last meta-block
      {{0x06, 0x00}, "brotli: trailing garbage after final block"},
      {{}, "brotli: unexpected end of input"},
      {{0x11}, "brotli: reserved window bits"},
      {{0x01}, "brotli: unexpected end of input"},  // WBITS 17, then no meta-block
      {{0x00}, "brotli: unexpected end of input"},  // a meta-block that is not last
  };
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.input), c.expected) << testing::PrintToString(c.input);
}

// Writes bits least significant first, as RFC 7932 section 2 orders them.
class BrotliBitWriter {
 public:
  BrotliBitWriter& bits(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      if (bit_ == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << bit_);
      bit_ = (bit_ + 1) & 7;
    }
    return *this;
  }
  BrotliBitWriter& align(uint32_t fill = 0) {
    if (bit_ != 0) bits(fill, 8 - bit_);
    return *this;
  }
  BrotliBitWriter& raw(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // A simple prefix code (HSKIP 1) of one or two symbols.
  BrotliBitWriter& simple_code(std::initializer_list<uint32_t> symbols, unsigned alphabet_bits) {
    bits(1, 2).bits(static_cast<uint32_t>(symbols.size() - 1), 2);
    for (uint32_t s : symbols) bits(s, alphabet_bits);
    return *this;
  }
  BrotliBitWriter& window16() { return bits(0, 1); }
  // Meta-block header: ISLAST, MNIBBLES 4, MLEN.
  BrotliBitWriter& header(bool last, uint32_t mlen) {
    bits(last, 1);
    if (last) bits(0, 1);  // ISLASTEMPTY
    return bits(0, 2).bits(mlen - 1, 16);
  }
  BrotliBitWriter& uncompressed(std::string_view text, uint32_t fill = 0) {
    header(false, static_cast<uint32_t>(text.size())).bits(1, 1).align(fill);
    return raw(text);
  }
  BrotliBitWriter& end() { return bits(1, 1).bits(1, 1); }
  // A compressed meta-block header with one block type per category, NPOSTFIX
  // and NDIRECT 0, one tree each, and codes given as symbol lists.
  BrotliBitWriter& compressed(bool last, uint32_t mlen, std::initializer_list<uint32_t> literals,
                        std::initializer_list<uint32_t> commands, std::initializer_list<uint32_t> distances) {
    header(last, mlen);
    if (!last) bits(0, 1);                   // ISUNCOMPRESSED
    bits(0, 1).bits(0, 1).bits(0, 1);        // NBLTYPES 1, 1, 1
    bits(0, 2).bits(0, 4);                   // NPOSTFIX, NDIRECT
    bits(0, 2);                              // context mode of the literal type
    bits(0, 1).bits(0, 1);                   // NTREES 1, 1
    simple_code(literals, 8).simple_code(commands, 10).simple_code(distances, 6);
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  unsigned bit_ = 0;
};

TEST(BrotliTest, UncompressedAndMetadataBlocks) {
  BrotliBitWriter w;
  w.window16().uncompressed("abc", 0x7F);  // non-zero fill bits are accepted
  // A metadata block of three bytes in the middle of the stream.
  w.bits(0, 1).bits(3, 2).bits(0, 1).bits(1, 2).bits(2, 8).align(1).raw("xyz");
  w.uncompressed("de");
  // A metadata block as the last meta-block.
  w.bits(1, 1).bits(0, 1).bits(3, 2).bits(0, 1).bits(0, 2).align();
  EXPECT_EQ(text_of(media::brotli_decompress(w.bytes(), kNoLimit)), "abcde");

  BrotliBitWriter reserved;
  reserved.window16().bits(0, 1).bits(3, 2).bits(1, 1);
  EXPECT_EQ(decode_error(reserved.bytes()), "brotli: reserved metadata bit");
  BrotliBitWriter skip_past;
  skip_past.window16().bits(0, 1).bits(3, 2).bits(0, 1).bits(1, 2).bits(9, 8).align().raw("short");
  EXPECT_EQ(decode_error(skip_past.bytes()), "brotli: metadata skip past end");
  BrotliBitWriter block_past;
  block_past.window16().header(false, 10).bits(1, 1).align().raw("short");
  EXPECT_EQ(decode_error(block_past.bytes()), "brotli: uncompressed block past end");
}

TEST(BrotliTest, LimitIsCheckedAtTheMetaBlockHeader) {
  BrotliBitWriter w;
  w.window16().uncompressed("abc").uncompressed("defg").end();
  EXPECT_EQ(decode_error(w.bytes(), 7), "ok");
  EXPECT_EQ(decode_error(w.bytes(), 6), "brotli: output exceeds limit");
  EXPECT_EQ(decode_error(w.bytes(), 0), "brotli: output exceeds limit");
}

// Command symbols (RFC 7932 section 5): insert 0 with copy 4, implicit
// distance; the same with an explicit distance; insert 1 with copy 4,
// explicit distance.
constexpr uint32_t kCopy4Implicit = 2;
constexpr uint32_t kCopy4 = 130;
constexpr uint32_t kInsert1Copy4 = 138;

TEST(BrotliTest, DictionaryReferenceAtTheStart) {
  // Last distance 4 with nothing produced: dictionary word 3 of length 4.
  BrotliBitWriter w;
  w.window16().compressed(true, 4, {'x'}, {kCopy4Implicit}, {0});
  EXPECT_EQ(text_of(media::brotli_decompress(w.bytes(), kNoLimit)), "left");
}

TEST(BrotliTest, TransformedWordCountsInFull) {
  // Distance symbol 36 is x = 20: 11 extra bits over 4093; 4093 + 1031 = 5124
  // is word 3 with transform 5, which appends " the ".
  for (uint32_t mlen : {9u, 8u}) {
    BrotliBitWriter w;
    w.window16().compressed(true, mlen, {'x'}, {kCopy4}, {36}).bits(1031, 11);
    auto out = media::brotli_decompress(w.bytes(), kNoLimit);
    if (mlen == 9)
      EXPECT_EQ(text_of(out), "left the ");
    else
      EXPECT_EQ(text_of(out), "error: brotli: dictionary word past meta-block length");
  }
}

TEST(BrotliTest, OverlappingBackReferenceRepeatsThePattern) {
  // Insert "b" after "a", then copy 4 from distance 1 (distance symbol 16, one
  // extra bit 0).
  BrotliBitWriter w;
  w.window16().uncompressed("a").compressed(true, 5, {'b'}, {kInsert1Copy4}, {16}).bits(0, 1);
  EXPECT_EQ(text_of(media::brotli_decompress(w.bytes(), kNoLimit)), "abbbbb");
}

TEST(BrotliTest, DistanceErrors) {
  // Distance 1 is pushed; then short code 4 (last distance - 1) gives 0.
  // Simple code over {4, 16}: symbol 4 has code 0, symbol 16 code 1.
  BrotliBitWriter w;
  w.window16().uncompressed("ab").compressed(true, 12, {'x'}, {kCopy4}, {16, 4});
  w.bits(1, 1).bits(0, 1);  // distance 16, extra bit 0: distance 1
  w.bits(0, 1);             // short code 4
  EXPECT_EQ(decode_error(w.bytes()), "brotli: non-positive distance");

  BrotliBitWriter copy_past;
  copy_past.window16().uncompressed("ab").compressed(true, 3, {'x'}, {kCopy4}, {16}).bits(0, 1);
  EXPECT_EQ(decode_error(copy_past.bytes()), "brotli: copy past meta-block length");

  BrotliBitWriter insert_past;
  insert_past.window16().compressed(true, 3, {'x'}, {64 + 8 * 5}, {0});  // insert 5
  EXPECT_EQ(decode_error(insert_past.bytes()), "brotli: insert past meta-block length");

  // Copy length 2 reaching past the window: no dictionary word of that length.
  BrotliBitWriter short_word;
  short_word.window16().compressed(true, 4, {'x'}, {128}, {36}).bits(0, 11);
  EXPECT_EQ(decode_error(short_word.bytes()), "brotli: bad dictionary word length");

  // Distance symbol 63 (x = 47, 24 extra bits) is far above any word id.
  BrotliBitWriter transform;
  transform.window16().compressed(true, 4, {'x'}, {kCopy4}, {63}).bits(0, 24);
  EXPECT_EQ(decode_error(transform.bytes()), "brotli: bad dictionary transform");
}

TEST(BrotliTest, EmptyWordsReadPastTheEndStop) {
  // After 63000 bytes, copy 4 at distance symbol 45 (x = 29: 15 extra bits
  // over 98300) whose extra bits lie past the input's end: word id 35300 is
  // transform 34, which omits the first four bytes of a four-byte word.
  // Each such command outputs nothing, reads only zero bits, and would repeat.
  BrotliBitWriter w;
  w.window16().uncompressed(std::string(63000, 'a')).compressed(true, 4, {'x'}, {kCopy4}, {45});
  EXPECT_EQ(decode_error(w.bytes()), "brotli: unexpected end of input");
}

TEST(BrotliTest, InsertThatEndsTheMetaBlockReadsNoDistance) {
  // Insert 1 with copy 4 into a meta-block of length 1: no distance follows.
  BrotliBitWriter w;
  w.window16().compressed(true, 1, {'q'}, {kInsert1Copy4}, {16});
  EXPECT_EQ(text_of(media::brotli_decompress(w.bytes(), kNoLimit)), "q");
}

TEST(BrotliTest, CommandWithMoreThan32ExtraBits) {
  // Command symbol 701: insert code 23 (base 22594, 24 extra bits) and copy
  // code 21 (base 582, 9 extra bits): 33 extra bits, the last of them set.
  // One-symbol codes read no bits: literal 'a', distance symbol 0 (the last
  // distance, 4 at the start).
  BrotliBitWriter w;
  w.window16().compressed(true, 22594 + 838, {'a'}, {701}, {0}).bits(0, 24).bits(256, 9);
  auto out = media::brotli_decompress(w.bytes(), kNoLimit);
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(*out, Bytes(22594 + 838, 'a'));
}

TEST(BrotliTest, MetaBlockFarLongerThanItsInputGrowsAsItGoes) {
  // A few bytes claiming 2 MiB: the output is not sized for the whole
  // meta-block up front. Insert 1 'q', then copy 2118 + 2^21 bytes from
  // distance 1 (command symbol 399: insert code 1, copy code 23 with 24
  // extra bits; distance symbol 16 with one extra bit 0).
  const uint32_t mlen = 1 + 2118 + (1u << 21);
  BrotliBitWriter w;
  w.window16().bits(1, 1).bits(0, 1).bits(2, 2).bits(mlen - 1, 24);  // ISLAST, six nibbles of MLEN
  w.bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 2).bits(0, 4).bits(0, 2).bits(0, 1).bits(0, 1);
  w.simple_code({'q'}, 8).simple_code({399}, 10).simple_code({16}, 6);
  w.bits(1u << 21, 24).bits(0, 1);
  auto out = media::brotli_decompress(w.bytes(), kNoLimit);
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(*out, Bytes(mlen, 'q'));
}

TEST(BrotliTest, PrefixCodeErrors) {
  auto with_literal_code = [](auto write) {
    BrotliBitWriter w;
    w.window16().header(true, 1);
    w.bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 2).bits(0, 4).bits(0, 2).bits(0, 1).bits(0, 1);
    write(w);
    return decode_error(w.bytes());
  };
  EXPECT_EQ(with_literal_code([](BrotliBitWriter& w) { w.simple_code({7, 7}, 8); }), "brotli: bad simple code symbol");
  // Two code-length code lengths of 2 leave 16 of the 32 units unused.
  EXPECT_EQ(with_literal_code([](BrotliBitWriter& w) {
              w.bits(0, 2);                     // HSKIP 0
              w.bits(3, 3).bits(3, 3);          // lengths 2, 2
              for (int i = 0; i < 16; ++i) w.bits(0, 2);
            }),
            "brotli: bad code-length code");
  // All eighteen code-length code lengths zero.
  EXPECT_EQ(with_literal_code([](BrotliBitWriter& w) {
              w.bits(0, 2);
              for (int i = 0; i < 18; ++i) w.bits(0, 2);
            }),
            "brotli: bad code-length code");
}

}  // namespace
