#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/file.h"
#include "inflate/bit_stream.h"
#include "inflate/deflate_alphabet.h"
#include "inflate/huffman_table.h"
#include "inflate/inflate_block.h"
#include "media/deflate_huffman.h"
#include "media/inflate.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
const std::string kDir = std::string(OMBRIX_TESTDATA_DIR) + "/deflate/";

// The bytes of a stream the test expects to find.
Bytes read_stream(const std::string& path) {
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return media_test::read_bytes(path);
}

// Writes DEFLATE bits: fields least significant bit first, Huffman codes most
// significant bit first (RFC 1951 §3.1.1).
struct DeflateBitWriter {
  Bytes out;
  unsigned bit = 0;
  void put(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      if (bit == 0) out.push_back(0);
      out.back() |= ((value >> i) & 1) << bit;
      bit = (bit + 1) % 8;
    }
  }
  void code(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) put((code >> i) & 1, 1);
  }
  // Fixed-code literal/length symbol (RFC 1951 §3.2.6).
  void fixed_symbol(unsigned s) {
    if (s < 144) code(0x30 + s, 8);
    else if (s < 256) code(0x190 + s - 144, 9);
    else if (s < 280) code(s - 256, 7);
    else code(0xC0 + s - 280, 8);
  }
};

Bytes zlib_compress(const Bytes& in, int level, int strategy, int window_bits) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy);
  Bytes out(deflateBound(&z, in.size()) + 64);
  z.next_in = const_cast<uint8_t*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Text-like and binary-like runs, so every block type and code shape occurs.
Bytes mixed_data(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  const std::string words[] = {"the ", "quick ", "brown ", "fox ", "jumps\n", "over ", "lazy ", "dog. "};
  while (out.size() < n) {
    switch (rng() % 4) {
      case 0:
        for (int i = 0; i < 50; ++i) {
          const std::string& w = words[rng() % 8];
          out.insert(out.end(), w.begin(), w.end());
        }
        break;
      case 1:
        for (int i = 0; i < 200; ++i) out.push_back(static_cast<uint8_t>(rng()));
        break;
      case 2:
        out.insert(out.end(), 1 + rng() % 300, static_cast<uint8_t>(rng()));
        break;
      default:
        for (int i = 0; i < 300; ++i) out.push_back(static_cast<uint8_t>((i * (rng() % 7)) & 0xFF));
    }
  }
  out.resize(n);
  return out;
}

TEST(Inflate, DecodesTheConformanceStreams) {
  for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
    std::string path = entry.path().string(), ext = entry.path().extension().string();
    std::string plain = entry.path().parent_path() / entry.path().stem();
    if (path.find(".fixed-huff.") != std::string::npos) plain = kDir + "romeo.txt";
    base::Result<Bytes> got;
    if (ext == ".deflate") got = media::inflate(read_stream(path));
    else if (ext == ".zlib") got = media::zlib_decompress(read_stream(path));
    else if (ext == ".gz") got = media::gunzip(read_stream(path));
    else continue;
    ASSERT_TRUE(got.has_value()) << path << ": " << got.error();
    EXPECT_TRUE(*got == read_stream(plain)) << path;
  }
}

TEST(Inflate, ArtificialStreams) {
  auto degenerate = media::inflate(read_stream(kDir + "artificial-deflate/degenerate-huffman.deflate"));
  ASSERT_TRUE(degenerate.has_value()) << degenerate.error();
  EXPECT_EQ(*degenerate, read_stream(kDir + "artificial-deflate/degenerate-huffman.deflate.decompressed"));
  // A fixed block's distance code has 30 symbols: pattern 31 matches nothing.
  auto bad = media::inflate(read_stream(kDir + "artificial-deflate/distance-code-31.deflate"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "invalid Huffman code");
}

TEST(Inflate, MatchesZlibOnEveryStrategy) {
  Bytes data = mixed_data(300000, 7);
  struct Case {
    int level, strategy;
  } cases[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
               {6, Z_HUFFMAN_ONLY},     {6, Z_RLE},              {6, Z_FIXED},              {9, Z_FILTERED}};
  for (const Case& c : cases) {
    auto raw = media::inflate(zlib_compress(data, c.level, c.strategy, -15));
    ASSERT_TRUE(raw.has_value()) << raw.error();
    EXPECT_TRUE(*raw == data) << "level " << c.level << " strategy " << c.strategy;
    auto wrapped = media::zlib_decompress(zlib_compress(data, c.level, c.strategy, 15));
    ASSERT_TRUE(wrapped.has_value()) << wrapped.error();
    EXPECT_TRUE(*wrapped == data);
    auto gz = media::gunzip(zlib_compress(data, c.level, c.strategy, 31));
    ASSERT_TRUE(gz.has_value()) << gz.error();
    EXPECT_TRUE(*gz == data);
  }
}

// Matches at every short distance, where copies overlap their own output,
// and streams ending at every point near the end of the input or output.
TEST(Inflate, OverlappingMatchesAndStreamEdges) {
  std::mt19937 rng(11);
  for (size_t period = 1; period <= 40; ++period) {
    Bytes data;
    for (int run = 0; run < 40; ++run) {
      Bytes unit(period);
      for (auto& b : unit) b = static_cast<uint8_t>(rng());
      for (size_t n = 100 + rng() % 900, i = 0; i < n; ++i) data.push_back(unit[i % period]);
      data.push_back(static_cast<uint8_t>(rng()));
    }
    auto got = media::inflate(zlib_compress(data, 9, Z_DEFAULT_STRATEGY, -15));
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_TRUE(*got == data) << "period " << period;
  }
  const Bytes plain = mixed_data(200000, 3);
  const Bytes packed = zlib_compress(plain, 6, Z_DEFAULT_STRATEGY, 15);
  for (size_t wanted : {size_t{1}, size_t{257}, size_t{4096}, size_t{65535}, size_t{199999}, size_t{200000}}) {
    auto prefix = media::zlib_decompress_prefix(packed, wanted);
    ASSERT_TRUE(prefix.has_value()) << prefix.error();
    EXPECT_TRUE(*prefix == Bytes(plain.begin(), plain.begin() + wanted)) << wanted;
  }
  const Bytes raw = zlib_compress(plain, 6, Z_DEFAULT_STRATEGY, -15);
  for (size_t cut = 1; cut <= 40; ++cut)
    EXPECT_FALSE(media::inflate(Bytes(raw.begin(), raw.end() - cut)).has_value()) << cut;
}

// A zlib stream of stored, fixed and dynamic blocks read in pieces: split at
// every point, in many pieces of a few bytes with empty ones between, and cut
// short. Each reading must give what the joined stream gives.
TEST(Inflate, StreamInPiecesDecodesAsTheJoinedStream) {
  const Bytes plain = mixed_data(6000, 5);
  z_stream z{};
  deflateInit(&z, 0);
  Bytes packed(20000);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int levels[] = {0, 9, 1, 0, 6};
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_DEFAULT_STRATEGY, Z_FIXED, Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY};
  for (size_t part = 0; part < 5; ++part) {
    deflateParams(&z, levels[part], strategies[part]);
    z.next_in = const_cast<uint8_t*>(plain.data() + part * 1200);
    z.avail_in = 1200;
    ASSERT_EQ(deflate(&z, part == 4 ? Z_FINISH : Z_FULL_FLUSH), part == 4 ? Z_STREAM_END : Z_OK);
  }
  packed.resize(z.total_out);
  deflateEnd(&z);

  using Piece = std::span<const uint8_t>;
  auto split_read = [&](const Bytes& stream, const std::vector<size_t>& cuts, size_t wanted) {
    // Each piece in a buffer of its own, as chunks apart in a file are.
    std::vector<Bytes> copies;
    size_t at = 0;
    for (size_t cut : cuts) {
      copies.emplace_back(stream.begin() + at, stream.begin() + cut);
      at = cut;
    }
    copies.emplace_back(stream.begin() + at, stream.end());
    std::vector<Piece> pieces(copies.begin(), copies.end());
    return media::zlib_decompress_prefix(pieces, wanted);
  };
  auto same = [](const base::Result<Bytes>& got, const base::Result<Bytes>& want) {
    return got.has_value() == want.has_value() && (got ? *got == *want : got.error() == want.error());
  };
  for (size_t cut = 0; cut <= packed.size(); ++cut)
    ASSERT_TRUE(same(split_read(packed, {cut}, plain.size()), plain)) << "cut " << cut;
  std::mt19937 rng(4);
  for (int trial = 0; trial < 200; ++trial) {
    const Bytes stream(packed.begin(), packed.end() - (trial % 2 ? 0 : rng() % packed.size()));
    std::vector<size_t> cuts;
    for (size_t at = 0; at < stream.size(); at += rng() % 12) cuts.push_back(at);
    const size_t wanted = trial % 3 ? plain.size() : rng() % plain.size();
    ASSERT_TRUE(same(split_read(stream, cuts, wanted), media::zlib_decompress_prefix(stream, wanted)))
        << "trial " << trial;
  }
  EXPECT_EQ(split_read(Bytes{0x78}, {}, 1).error(), "zlib stream too short");
  EXPECT_EQ(split_read(Bytes{0x79, 0}, {0, 1}, 1).error(), "not deflate compression");
}

// Each compiled copy of the fast loop against zlib: every strategy, matches
// at every distance up to past the copy widths and lengths up to 258, and
// streams cut short at every point near their end.
TEST(Inflate, EveryFastLoopPathDecodesAlike) {
  using media::inflate_detail::InflatePath;
  std::vector<InflatePath> paths = {InflatePath::kBaseline};
  if (media::inflate_detail::best_inflate_path() == InflatePath::kBmi2) paths.push_back(InflatePath::kBmi2);
  std::mt19937 rng(12);
  Bytes periodic;
  for (size_t period = 1; period <= 70; ++period) {
    Bytes unit(period);
    for (auto& b : unit) b = static_cast<uint8_t>(rng());
    for (size_t n = 3 + rng() % 600, i = 0; i < n; ++i) periodic.push_back(unit[i % period]);
  }
  const Bytes mixed = mixed_data(200000, 8);
  for (InflatePath path : paths) {
    const InflatePath previous = media::inflate_detail::use_inflate_path(path);
    for (const Bytes* data : {static_cast<const Bytes*>(&periodic), &mixed})
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_RLE}) {
        const Bytes packed = zlib_compress(*data, 9, strategy, -15);
        auto got = media::inflate(packed);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_TRUE(*got == *data) << "path " << int(path) << " strategy " << strategy;
        for (size_t cut = 1; cut <= 48; ++cut) {
          auto short_got = media::inflate(Bytes(packed.begin(), packed.end() - cut));
          EXPECT_FALSE(short_got.has_value()) << "path " << int(path) << " cut " << cut;
        }
      }
    media::inflate_detail::use_inflate_path(previous);
  }
}

// The table decoder must map every bit pattern as canonical count-and-symbol
// decoding does, including incomplete and over-subscribed codes, and fail at
// the same point with the same text.
TEST(Inflate, LookupTablesAgreeWithCanonicalDecoding) {
  using namespace media::inflate_detail;
  std::mt19937 rng(1);
  std::vector<uint32_t> identity(300);
  for (uint32_t s = 0; s < identity.size(); ++s) identity[s] = make_entry(kLiteral, s);
  for (int trial = 0; trial < 400; ++trial) {
    size_t n = 1 + rng() % 300;
    unsigned max_len = 1 + rng() % 15;
    std::vector<uint8_t> lengths(n);
    for (auto& l : lengths) l = (rng() % 3 == 0) ? 0 : static_cast<uint8_t>(1 + rng() % max_len);
    if (trial % 5 == 0) {  // a complete code from a random tree shape is rare; make some
      std::fill(lengths.begin(), lengths.end(), 0);
      size_t used = std::min<size_t>(n, 1u << std::min(max_len, 8u));
      unsigned bits = 0;
      while ((1u << bits) < used) ++bits;
      for (size_t i = 0; i < used; ++i) lengths[i] = static_cast<uint8_t>(std::max(bits, 1u));
    }
    Bytes stream(1 + rng() % 40);
    for (auto& b : stream) b = static_cast<uint8_t>(rng());

    auto canonical = media::DeflateHuffman::from_lengths(lengths);
    HuffmanTable table;
    table.build(lengths, 1 + rng() % 10, identity, 0);
    media::DeflateBitReader reader{stream};
    BitStream in(stream);
    for (int symbol = 0; symbol < 200; ++symbol) {
      auto want = canonical.decode(reader);
      in.refill();
      uint32_t e = table.lookup(in.peek());
      std::string got_error;
      if (entry_kind(e) == kNoMatch) {
        got_error = in.bits_left() < table.max_length() ? "unexpected end of deflate stream" : "invalid Huffman code";
      } else {
        in.consume(entry_length(e));
        if (in.overran()) got_error = "unexpected end of deflate stream";
      }
      if (!want) {
        ASSERT_EQ(got_error, want.error()) << "trial " << trial << " symbol " << symbol;
        break;
      }
      ASSERT_EQ(got_error, "") << "trial " << trial;
      ASSERT_EQ(entry_value(e), *want) << "trial " << trial << " symbol " << symbol;
    }
  }
}

base::Result<Bytes> inflate_bits(const DeflateBitWriter& w) { return media::inflate(w.out); }

TEST(Inflate, RefusesMalformedStreamsWithTheirTexts) {
  struct Case {
    const char* name;
    DeflateBitWriter bits;
    const char* error;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, const char* error, auto write) {
    DeflateBitWriter w;
    write(w);
    cases.push_back({name, w, error});
  };
  add("empty", "unexpected end of deflate stream", [](DeflateBitWriter&) {});
  add("block type 3", "invalid block type", [](DeflateBitWriter& w) { w.put(1, 1), w.put(3, 2); });
  add("stored header short", "stored block header truncated", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(0, 2), w.put(5, 8), w.put(0, 8);
  });
  add("stored data short", "stored block truncated", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(0, 2), w.put(0, 5), w.put(4, 16), w.put(0, 16), w.put('a', 8);
  });
  add("distance beyond output", "distance beyond output", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(1, 2), w.fixed_symbol('a'), w.fixed_symbol(257), w.code(1, 5), w.fixed_symbol(256);
  });
  add("literal/length 286", "invalid literal/length symbol", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(1, 2), w.fixed_symbol(286);
  });
  add("ends inside a code", "unexpected end of deflate stream", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(1, 2), w.code(0x30, 5);
  });
  // Dynamic header: HLIT 0, HDIST 0, HCLEN 15; code-length code: all 19
  // symbols of length 5 (over-subscribed but decodable for symbols 0..18 as
  // code values 0..18); then the first code-length symbol is 16.
  add("repeat first", "repeat with no previous length", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(2, 2), w.put(0, 5), w.put(0, 5), w.put(15, 4);
    for (int i = 0; i < 19; ++i) w.put(5, 3);
    w.code(16, 5);
  });
  // Dynamic block with 258 literal/length and 32 distance lengths (HLIT 1,
  // HDIST 31): distance symbol 30 is reachable and refused.
  add("distance symbol 30", "invalid distance symbol", [](DeflateBitWriter& w) {
    w.put(1, 1), w.put(2, 2), w.put(1, 5), w.put(31, 5), w.put(15, 4);
    // Code-length code: symbols 0..18 all length 5, so code value = symbol.
    for (int i = 0; i < 19; ++i) w.put(5, 3);
    // 258 literal/length lengths: 'a' (97) = 2, 256 = 2, 257 = 1; 32 distance
    // lengths: symbols 0 and 30 of length 1.
    w.code(18, 5), w.put(97 - 11, 7);  // 97 zeros
    w.code(2, 5);                       // 'a'
    w.code(18, 5), w.put(138 - 11, 7);  // 98..235
    w.code(18, 5), w.put(20 - 11, 7);   // 236..255
    w.code(2, 5), w.code(1, 5);         // 256, 257
    w.code(1, 5);                       // distance 0
    w.code(18, 5), w.put(29 - 11, 7);   // distance 1..29
    w.code(1, 5), w.code(0, 5);         // distance 30 and 31
    // Literal/length code: 257 -> "0", 'a' -> "10", 256 -> "11"; distance: 0 -> "0", 30 -> "1".
    w.code(2, 2), w.code(0, 1), w.code(1, 1);
  });
  for (const Case& c : cases) {
    auto got = inflate_bits(c.bits);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error(), c.error) << c.name;
  }
}

TEST(Inflate, StoredAndFixedBlockDetails) {
  DeflateBitWriter w;
  // Fixed block: 'x', then length 258 at distance 1; not final.
  w.put(0, 1), w.put(1, 2), w.fixed_symbol('x'), w.fixed_symbol(285), w.code(0, 5), w.fixed_symbol(256);
  // Stored block mid-byte with garbage padding bits, NLEN not the complement, LEN 2.
  w.put(0, 1), w.put(0, 2);
  if (w.bit != 0) w.put(0x7F >> (8 - (8 - w.bit)), 8 - w.bit);
  w.put(2, 16), w.put(0x1234, 16), w.put('o', 8), w.put('k', 8);
  // Empty stored block, final; then trailing bytes.
  w.put(1, 1), w.put(0, 2), w.put(0, 5), w.put(0, 16), w.put(0xFFFF, 16), w.put(0xABCD, 16);
  auto got = media::inflate(w.out);
  ASSERT_TRUE(got.has_value()) << got.error();
  Bytes want(259, 'x');
  want.push_back('o'), want.push_back('k');
  EXPECT_EQ(*got, want);
}

TEST(Inflate, ZlibWrapper) {
  Bytes data = mixed_data(5000, 3);
  Bytes z = zlib_compress(data, 6, Z_DEFAULT_STRATEGY, 15);
  z.back() ^= 0xFF;  // the Adler-32 is not compared
  z[1] ^= 0x01;      // nor the header check bits
  ASSERT_TRUE(media::zlib_decompress(z).has_value());
  EXPECT_EQ(media::zlib_decompress(Bytes{0x78}).error(), "zlib stream too short");
  EXPECT_EQ(media::zlib_decompress(Bytes{0x79, 0x9C}).error(), "not deflate compression");
  EXPECT_EQ(media::zlib_decompress(Bytes{0x78, 0x9C, 3, 0, 0}).error(), "unexpected end of deflate stream");
  // Without the trailer, the last four bytes of the DEFLATE data are cut off.
  z.resize(z.size() - 4);
  EXPECT_EQ(media::zlib_decompress(z).error(), "unexpected end of deflate stream");
}

TEST(Inflate, OutputLimit) {
  Bytes bomb = zlib_compress(Bytes(1 << 20, 0), 9, Z_DEFAULT_STRATEGY, -15);
  auto exact = media::inflate(bomb, 1 << 20);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), size_t{1} << 20);
  auto over = media::inflate(bomb, (1 << 20) - 1);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "inflate output exceeds limit of 1048575 bytes");
  EXPECT_FALSE(media::gunzip(zlib_compress(Bytes(5000, 1), 6, Z_DEFAULT_STRATEGY, 31), 4999).has_value());

  const Bytes plain = mixed_data(3000, 1);
  Bytes stored = zlib_compress(plain, 0, Z_DEFAULT_STRATEGY, 15);
  Bytes packed = zlib_compress(plain, 9, Z_DEFAULT_STRATEGY, 15);
  for (const Bytes* z : {&stored, &packed}) {
    EXPECT_FALSE(media::zlib_decompress(*z, 2999).has_value());
    auto prefix = media::zlib_decompress_prefix(*z, 1234);
    ASSERT_TRUE(prefix.has_value()) << prefix.error();
    EXPECT_TRUE(*prefix == Bytes(plain.begin(), plain.begin() + 1234));
  }
}

TEST(Inflate, GzipMembersAndHeaderFields) {
  Bytes a = mixed_data(2000, 11), b = mixed_data(3000, 12);
  Bytes file = zlib_compress(a, 6, Z_DEFAULT_STRATEGY, 31);
  Bytes second = zlib_compress(b, 1, Z_DEFAULT_STRATEGY, 31);
  // Give the second member FEXTRA, FNAME, FCOMMENT and FHCRC fields.
  Bytes fields = {0x1F, 0x8B, 8, 4 | 8 | 16 | 2, 0, 0, 0, 0, 0, 3, 2, 0, 'x', 'y', 'n', 0, 'c', 0, 0xAA, 0xBB};
  fields.insert(fields.end(), second.begin() + 10, second.end());
  file.insert(file.end(), fields.begin(), fields.end());
  file.push_back('!');  // trailing garbage that does not start a member
  auto got = media::gunzip(file);
  ASSERT_TRUE(got.has_value()) << got.error();
  Bytes want = a;
  want.insert(want.end(), b.begin(), b.end());
  EXPECT_TRUE(*got == want);

  EXPECT_EQ(media::gunzip(Bytes{0x1F, 0x8C}).error(), "not a gzip stream");
  EXPECT_EQ(media::gunzip(Bytes{0x1F, 0x8B, 8, 0}).error(), "gzip header truncated");
  EXPECT_EQ(media::gunzip(Bytes{0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3, 'a'}).error(), "gzip header truncated");
  EXPECT_EQ(media::gunzip(Bytes{0x1F, 0x8B, 8, 0x20, 0, 0, 0, 0, 0, 3, 3, 0}).error(),
            "gzip header has reserved flags");
}

}  // namespace
