// HPACK: the encoder's exact output, the decoder's failure points and table
// rules, and the public hpack-test-case stories.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "base/ascii.h"
#include "base/file.h"
#include "base/json.h"
#include "hex_bytes.h"
#include "net/hpack.h"

namespace {

namespace fs = std::filesystem;
using net::HeaderList;
using net::hpack::Bytes;
using net::hpack::HpackDecoder;

// Holds one subdirectory per encoder, plus raw-data, which the two story tests treat differently.
const fs::path kStories = fs::path(OMBRIX_TESTDATA_DIR) / "hpack";
// U+FFFD in UTF-8, which the decoder emits in place of octets that are not valid UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

// Any bytes in the Huffman code, EOS-prefix padded (the encoder itself only
// codes printable text).
Bytes huffman_literal(std::string_view bytes) {
  const auto& t = net::hpack::huffman_tables();
  Bytes coded;
  uint64_t pending = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Sent bits are never masked off pending. They drift upward and the narrowing casts below drop
    // them, so only the low bits count: at most 7 left over plus one code.
    pending = pending << t.encode[c].length | t.encode[c].code;
    bits += t.encode[c].length;
    for (; bits >= 8; bits -= 8) coded.push_back(static_cast<uint8_t>(pending >> (bits - 8)));
  }
  // EOS starts with ones, so the last byte is filled with ones. With 3 bits left, they move up by
  // 5 and 0xff >> 3 = 0x1f fills the rest. With none left, no padding byte is written.
  if (bits) coded.push_back(static_cast<uint8_t>(pending << (8 - bits) | (0xff >> bits)));
  Bytes out;
  // 0x80 marks the string as Huffman coded, and the 7-bit prefix length counts coded bytes, not
  // the original ones.
  net::hpack::encode_int(out, 7, 0x80, coded.size());
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(HpackEncode, ExactBytes) {
  struct Case {
    HeaderList headers;
    const char* wire;
  };
  // A full static match is one byte: accept with an empty value is index 19, so 0x80 | 19 = 0x93.
  // A name-only match puts the index in a 4-bit prefix: cache-control is 24 = 15 + 9, hence 0f 09.
  // Huffman is used only where it is shorter, so "a" stays raw, and so do values with a tab or
  // non-ASCII bytes. Names are lowercased first.
  const Case cases[] = {
      {{{":method", "GET"}}, "82"},
      {{{":scheme", "https"}}, "87"},
      {{{":path", "/"}}, "84"},
      {{{":method", "GET"}, {":scheme", "http"}, {":path", "/"}}, "82 86 84"},
      {{{":authority", "www.example.com"}}, "01 8c f1 e3 c2 e5 f2 3a 6b a0 ab 90 f4 ff"},
      {{{":authority", "a"}}, "01 01 61"},
      {{{"cache-control", "no-cache"}}, "0f 09 86 a8 eb 10 64 9c bf"},
      {{{"Cache-Control", "no-cache"}}, "0f 09 86 a8 eb 10 64 9c bf"},
      {{{"user-agent", "a\tb"}}, "0f 2b 03 61 09 62"},
      {{{"user-agent", "caf\xc3\xa9"}}, "0f 2b 05 63 61 66 c3 a9"},
      {{{"accept", ""}}, "93"},
      {{{":path", ""}}, "04 00"},
      {{{"Custom-Key", "custom-value"}}, "00 88 25 a8 49 e9 5b a9 7d 7f 89 25 a8 49 e9 5b b8 e8 b4 bf"},
      {{{"x", "y"}}, "00 01 78 01 79"},
  };
  for (const Case& c : cases) EXPECT_EQ(net::hpack::encode_block(c.headers), hex(c.wire)) << c.wire;
}

TEST(HpackDecode, FailurePoints) {
  // The bound counts name and value bytes without the 32 that table entries add: 10 for
  // ":authority" plus 262135 is 262145, one over 262144.
  std::string long_value(262135, 'x');
  Bytes bound = hex("01");
  net::hpack::encode_int(bound, 7, 0, long_value.size());
  bound.insert(bound.end(), long_value.begin(), long_value.end());
  // ":authority" and 131,062 bytes: two of them make exactly the bound.
  Bytes half = hex("01");
  // 10 + 131062 = 131072, half of 262144, so after two of these any further field crosses the
  // bound.
  net::hpack::encode_int(half, 7, 0, 131062);
  half.insert(half.end(), 131062, 'y');
  struct Case {
    const char* name;
    Bytes block;
    const char* error;
  };
  // Multi-byte integers add 7-bit groups to a full prefix, lowest group first. 7f 07 is index 63 +
  // 7 = 70, and 3f e2 1f is 31 + 98 + 31 * 128 = 4097. In the padding cases 18 is the 5-bit code
  // of "a" followed by three zeros, while 1f ff follows it with eleven ones.
  const Case cases[] = {
      {"index 0", hex("80"), "hpack: index 0 is invalid"},
      {"index 62 of an empty table", hex("be"), "hpack: dynamic index 62 out of range"},
      {"literal name index 70", hex("7f 07 01 61"), "hpack: dynamic index 70 out of range"},
      {"zero padding", hex("01 81 18"), "huffman: padding is not the EOS prefix"},
      {"eight ones of padding", hex("01 82 1f ff"), "huffman: incomplete code padding too long"},
      {"EOS inside a string", hex("01 84 ff ff ff ff"), "huffman: EOS in string"},
      {"six continuation octets", hex("0f ff ff ff ff ff 01"), "hpack int: too many continuation octets"},
      {"five continuation octets, then the end", hex("0f ff ff ff ff ff"), "hpack int: eof in continuation"},
      {"cut after three", hex("0f ff ff ff"), "hpack int: eof in continuation"},
      {"no value", hex("01"), "hpack str: eof"},
      {"no name", hex("00"), "hpack str: eof"},
      {"short value", hex("01 05 61 62"), "hpack str: truncated"},
      {"value length past the end", hex("01 7f ff ff ff ff 0f"), "hpack str: truncated"},
      {"size update above the limit", hex("3f e2 1f"), "hpack: table size update 4097 exceeds 4096"},
      {"size update cut", hex("3f"), "hpack int: eof in continuation"},
      {"size update after a field", hex("82 3f 03"), "hpack: table size update after a field"},
      {"size update after a literal", hex("01 01 61 20"), "hpack: table size update after a field"},
      {"three size updates", hex("20 3f 03 3f 03 82"), "hpack: more than two table size updates"},
      {"list bound crossed by the first field", cat({bound, hex("84")}), "hpack: decoded header list exceeds bound"},
      {"list bound crossed by a later field", cat({half, half, hex("82")}), "hpack: decoded header list exceeds bound"},
  };
  for (const Case& c : cases) {
    // A new decoder for each case, since table changes survive a failed block and would shift the
    // indices of later cases.
    HpackDecoder decoder;
    auto r = net::hpack::decode_block(decoder, c.block);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // One byte less stays within the bound.
  HpackDecoder decoder;
  Bytes within = hex("01");
  net::hpack::encode_int(within, 7, 0, long_value.size() - 1);
  within.insert(within.end(), long_value.begin() + 1, long_value.end());
  auto ok = net::hpack::decode_block(decoder, within);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ((*ok)[0].second.size(), 262134u);
  // The same decoder has just taken a block of exactly the bound, so this also shows that the
  // count starts again with each block.
  auto two_halves = net::hpack::decode_block(decoder, cat({half, half}));
  ASSERT_TRUE(two_halves) << two_halves.error();
  EXPECT_EQ(two_halves->size(), 2u);
}

TEST(HpackDecode, DynamicTable) {
  // One decoder runs through the whole test, so each step depends on the table the previous one
  // left.
  HpackDecoder d;
  // 40 is a literal with a new name that is also added to the table; be is index 62, the newest
  // dynamic entry, so it repeats the field just added.
  auto twice = net::hpack::decode_block(d, hex("40 01 61 01 62 be"));
  ASSERT_TRUE(twice) << twice.error();
  EXPECT_EQ(*twice, (HeaderList{{"a", "b"}, {"a", "b"}}));
  // An entry costs name + value + 32, here 1 + 1 + 32.
  EXPECT_EQ(d.size, 34u);

  // Table changes made before an error stay.
  ASSERT_FALSE(net::hpack::decode_block(d, hex("40 01 63 01 64 80")));
  EXPECT_EQ(net::hpack::decode_block(d, hex("be bf")).value(), (HeaderList{{"c", "d"}, {"a", "b"}}));

  // A size update at the start of a block evicts oldest first; two may come
  // there (the smallest size, then the final one).
  EXPECT_EQ(net::hpack::decode_block(d, hex("3f 03 82 be")).value(), (HeaderList{{":method", "GET"}, {"c", "d"}}));
  // 3f 03 sets the size to 31 + 3 = 34, room for just one of the two 34-byte entries, so the older
  // a: b goes.
  EXPECT_EQ(d.entries.size(), 1u);
  auto gone = net::hpack::decode_block(d, hex("bf"));
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "hpack: dynamic index 63 out of range");

  // 20 sets the size to 0 and empties the table; raising it to 34 again does not bring entries
  // back. A block of size updates alone is valid.
  ASSERT_TRUE(net::hpack::decode_block(d, hex("20 3f 03")));
  EXPECT_TRUE(d.entries.empty());
  EXPECT_EQ(d.size, 0u);
  EXPECT_FALSE(net::hpack::decode_block(d, hex("be")));

  // An entry larger than the table leaves it empty; it is still emitted.
  ASSERT_TRUE(net::hpack::decode_block(d, hex("3f 03")));  // max 34
  // a: bb costs 1 + 2 + 32 = 35, one more than the table can hold.
  EXPECT_EQ(net::hpack::decode_block(d, hex("40 01 61 02 62 62")).value(), (HeaderList{{"a", "bb"}}));
  EXPECT_TRUE(d.entries.empty());
  EXPECT_EQ(d.size, 0u);

  // A lower announced limit applies at once; updates above it fail.
  d.set_table_size(100);
  // 3f 45 is 31 + 69 = 100, exactly the limit; 3f 46 is 101.
  ASSERT_TRUE(net::hpack::decode_block(d, hex("3f 45")));
  EXPECT_FALSE(net::hpack::decode_block(d, hex("3f 46")));
}

TEST(HpackDecode, OctetsThatAreNotUtf8) {
  HpackDecoder d;
  // The closing be reads the entry back from the table, so replacement is checked both for a field
  // fresh from the wire and for an indexed one. Each invalid octet gives its own U+FFFD.
  auto r = net::hpack::decode_block(d, cat({hex("40 01 ff"), huffman_literal("\xfe\x80"), hex("be")}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (HeaderList{{kFffd, kFffd + kFffd}, {kFffd, kFffd + kFffd}}));
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].first, "\xff");
  EXPECT_EQ(d.entries[0].second, "\xfe\x80");
  EXPECT_EQ(d.size, 35u);  // the octets received, not their replacement
}

TEST(HpackHuffman, EveryByteAndTheBound) {
  std::string all;
  // Appended byte by byte because the text includes NUL, which would end a C string literal.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& text : {all, std::string("\x7f\x80\x1f"), std::string("~{}|")}) {
    const Bytes coded = huffman_literal(text);
    size_t pos = 0;
    auto decoded = net::hpack::decode_string(coded, pos);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, text);
    EXPECT_EQ(pos, coded.size());
  }
  // The limit applies to decoded bytes, not coded ones: 262144 zeros take only 163840 bytes on the
  // wire.
  for (size_t n : {262144u, 262145u}) {
    const Bytes coded = huffman_literal(std::string(n, '0'));  // 5-bit code
    size_t pos = 0;
    auto decoded = net::hpack::decode_string(coded, pos);
    if (n == 262144) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded->size(), n);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), "huffman: output exceeds bound");
    }
  }
  // Seven ones of padding after a full code are still valid.
  size_t pos = 0;
  // 84 means Huffman, four bytes. Their 32 bits are 25 zeros, five codes of "0", and then the
  // seven ones.
  EXPECT_EQ(net::hpack::decode_string(hex("84 00 00 00 7f"), pos).value(), "00000");
}

TEST(HpackHuffman, TablesBuiltOnceAcrossThreads) {
  std::vector<const net::hpack::HuffmanTables*> seen(4);
  std::vector<std::thread> threads;
  // seen has its final size before any thread starts, so the captured references stay valid, and
  // each thread writes only its own slot.
  for (auto& s : seen) threads.emplace_back([&s] { s = &net::hpack::huffman_tables(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, seen[0]);
  // A full binary tree with 257 leaves, the 256 byte values and EOS, has 256 inner nodes: 513 in
  // all.
  EXPECT_EQ(seen[0]->tree.size(), 513u);
}

TEST(HpackInt, RoundTrip) {
  for (int prefix : {4, 5, 6, 7}) {
    // The values sit around the points where a prefix fills up: 14 fits in 4 bits, while 15 needs
    // a continuation octet. With a 4-bit prefix, 2^35 + 14 leaves 2^35 - 1 after the 15, which
    // fills five continuation octets, the most decode_int accepts.
    for (uint64_t v : {0ull, 14ull, 15ull, 30ull, 31ull, 127ull, 128ull, 1337ull, (1ull << 35) + 14}) {
      Bytes out;
      net::hpack::encode_int(out, prefix, 0, v);
      size_t pos = 0;
      EXPECT_EQ(net::hpack::decode_int(out, pos, prefix).value(), v) << prefix << " " << v;
      EXPECT_EQ(pos, out.size());
    }
  }
}

// Every story of the public hpack-test-case suite (one decoder per story, the
// table carried across cases), decoded and also re-encoded by our encoder.
struct StoryCase {
  // Empty when the case names no size; the decoder then keeps the limit it has.
  std::optional<uint64_t> table_size;
  Bytes wire;
  HeaderList headers;
};

// Uses EXPECT because ASSERT needs a void function. An unreadable or malformed file therefore
// fails the test but still returns, with an empty list.
std::vector<StoryCase> read_story(const fs::path& path) {
  auto text = base::read_file(path.string());
  EXPECT_TRUE(text) << path;
  auto json = base::parse_json(text.value_or("{}"));
  EXPECT_TRUE(json) << path;
  std::vector<StoryCase> cases;
  const base::JsonValue* list = json ? json->find("cases") : nullptr;
  if (!list) return cases;
  for (const base::JsonValue& c : list->array) {
    StoryCase sc;
    if (const auto* size = c.find("header_table_size")) sc.table_size = static_cast<uint64_t>(size->number);
    if (const auto* wire = c.find("wire")) sc.wire = hex(wire->string);
    for (const base::JsonValue& h : c.find("headers")->array) {
      // Each header is an object with a single pair inside an array, which keeps the order and
      // repeated names.
      sc.headers.emplace_back(h.object[0].first, h.object[0].second.string);
    }
    cases.push_back(std::move(sc));
  }
  return cases;
}

TEST(HpackStories, DecodeEveryEncodersStories) {
  // Stops here with the path, since iterating over a missing directory would throw.
  ASSERT_TRUE(fs::exists(kStories)) << kStories;
  size_t stories = 0, cases = 0;
  for (const auto& dir : fs::directory_iterator(kStories)) {
    if (!dir.is_directory() || dir.path().filename() == "raw-data") continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      HpackDecoder decoder;
      const auto story = read_story(file.path());
      for (size_t i = 0; i < story.size(); ++i) {
        // Has to come before the block is decoded, as a size update at its start is checked
        // against this limit.
        if (story[i].table_size) decoder.set_table_size(*story[i].table_size);
        auto decoded = net::hpack::decode_block(decoder, story[i].wire);
        // A fatal check, because after a failed case the table may no longer match what the
        // story's later cases index.
        ASSERT_TRUE(decoded) << file.path() << " case " << i << ": " << decoded.error();
        ASSERT_EQ(*decoded, story[i].headers) << file.path() << " case " << i;
        ++cases;
      }
      ++stories;
    }
  }
  // Without this, an empty directory would pass with nothing decoded.
  EXPECT_GT(stories, 0u);
  std::cout << "decoded " << cases << " cases of " << stories << " stories\n";
}

TEST(HpackStories, EncoderOutputDecodesBack) {
  size_t cases = 0;
  for (const auto& file : fs::directory_iterator(kStories / "raw-data")) {
    HpackDecoder decoder;
    for (const StoryCase& c : read_story(file.path())) {
      HeaderList lowered = c.headers;
      // The encoder writes names in lower case, so the expected list has to be lowered before
      // comparing; values stay as they are.
      for (auto& [name, value] : lowered) name = base::to_ascii_lower(name);
      auto back = net::hpack::decode_block(decoder, net::hpack::encode_block(c.headers));
      ASSERT_TRUE(back) << file.path() << ": " << back.error();
      ASSERT_EQ(*back, lowered) << file.path();
      ++cases;
    }
    EXPECT_TRUE(decoder.entries.empty());  // the encoder never adds to the table
  }
  EXPECT_GT(cases, 0u);
}

}  // namespace
