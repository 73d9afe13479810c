// The capsule byte format and sealed receipts, checked against byte layouts
// built here by hand and against SHA-256 of hand-built digest inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "capsule/pixel_digests.h"
#include "security/digest.h"
#include "shot/capsule.h"
#include "shot/receipt.h"

namespace capsule_format_test {

using Bytes = std::vector<uint8_t>;

// Appends the value low byte first, the byte order of the format's numbers: 800 is 0x320 and
// becomes 20 03 00 00.
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Two bytes, low byte first, as entries store the status and the header count: 404 is 0x194 and
// becomes 94 01.
void put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A four-byte length and then the bytes, with no terminator. The length counts bytes, not
// characters, and an empty string still takes four zero bytes.
void put_str(Bytes& out, std::string_view s) {
  put32(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}
// No length goes in front, so this suits only parts whose extent the reader already knows, such as
// the magic and the digest tags, or bytes meant to trail the capsule.
void put_raw(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// "OMBRIXCAP", the version, width, fingerprint and URL.
Bytes capsule_head(uint8_t version, uint32_t width, uint64_t fingerprint, std::string_view url) {
  // The fixed part is 9 + 1 + 4 + 8 = 22 bytes: version at offset 9, width at 10, fingerprint at
  // 14. The URL's length follows at 22 and its text at 26. The offsets written out in the tests
  // below rest on these numbers.
  Bytes out;
  put_raw(out, "OMBRIXCAP");
  out.push_back(version);
  put32(out, width);
  put64(out, fingerprint);
  put_str(out, url);
  return out;
}

struct Header {
  std::string name, value;
};

// Layout of one response: key, two-byte status, two-byte header count, the name and value pairs,
// then the body. Key "GET a" with status 404, no headers and body "a" takes 9 + 4 + 5 = 18 bytes.
// Receipt digests use four bytes for the status and the count, so their inputs can't be built with
// this helper.
void put_entry(Bytes& out, std::string_view key, uint16_t status, const std::vector<Header>& headers,
               std::string_view body) {
  put_str(out, key);
  put16(out, status);
  put16(out, static_cast<uint16_t>(headers.size()));
  for (const Header& h : headers) {
    put_str(out, h.name);
    put_str(out, h.value);
  }
  put_str(out, body);
}

net::CapsuleResponse response(uint16_t status, net::HeaderList headers, std::string_view body) {
  return net::CapsuleResponse{status, std::move(headers), net::Bytes(body.begin(), body.end())};
}

shot::Digest digest_of(const Bytes& message) {
  return security::sha256(security::ByteView(message.data(), message.size()));
}

// Gives a digest that is easy to tell apart from another, so swapped digest arguments would show
// up in a comparison.
shot::Digest filled(uint8_t byte) {
  shot::Digest d;
  d.fill(byte);
  return d;
}

// A 3 by 2 image of four-byte pixels, 24 bytes of 0x7f, sealed at 1700000000 with sequence number
// 4. 0x11 fills the content digest and 0x22 the previous receipt's. DigestsHashTheirTaggedInputs
// rebuilds the hashes from these same numbers, so a change here has to be made there too.
shot::Receipt sample_receipt() {
  const std::vector<uint8_t> pixels(4 * 3 * 2, 0x7f);
  return shot::seal_receipt("https://a.test/", 3, 2, filled(0x11), pixels, 1700000000, 4, filled(0x22));
}

// The receipt is not derived from this capsule: it has width 3 where the capsule has 800. Decoding
// accepts the pair all the same, since the format checks a receipt only against its own
// identifier; comparing it with the page is left to replay.
shot::Capsule sample_capsule() {
  shot::Capsule c;
  c.entry_url = "https://a.test/";
  c.width = 800;
  c.fingerprint = 0x0123456789abcdefull;
  c.resources.emplace("GET https://a.test/", response(200, {{"Content-Type", "text/html"}}, "<p>hi"));
  c.resources.emplace("GET https://a.test/s.css", response(200, {{"a", "1"}, {"b", ""}}, "p{}"));
  // The explicit length 3 keeps the leading zero byte, at which a plain C string would end. The
  // body is also not valid UTF-8, which bodies, unlike keys and headers, may be.
  c.resources.emplace("GET https://a.test/x", response(404, {}, std::string("\0\xff\xfe", 3)));
  c.receipt = sample_receipt();
  return c;
}

// A failed encode is recorded as a test failure and gives an empty vector, so the calling test
// goes on and its own comparison fails as well.
Bytes encoded(const shot::Capsule& c) {
  auto bytes = shot::encode_capsule(c);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or(Bytes());
}

// Turns both outcomes into text, so that one string comparison covers them. An input that decodes
// when it should not fails with "(decoded)" in the message.
std::string decode_error(const Bytes& bytes) {
  auto decoded = shot::decode_capsule(bytes);
  return decoded ? std::string("(decoded)") : decoded.error();
}

TEST(CapsuleFormat, SmallestCapsulesAre31And187Bytes) {
  shot::Capsule empty;
  const Bytes bare = encoded(empty);
  // 22 fixed bytes, a four-byte URL length of zero, a four-byte entry count of zero and the
  // receipt flag make 31.
  Bytes want = capsule_head(2, 0, 0, "");
  put32(want, 0);
  want.push_back(0);
  EXPECT_EQ(bare, want);
  EXPECT_EQ(bare.size(), 31u);

  // The flag at offset 30 turns to 1 and the 156 bytes of the sealed receipt follow it: 31 + 156 =
  // 187.
  empty.receipt = sample_receipt();
  const Bytes sealed = encoded(empty);
  ASSERT_EQ(sealed.size(), 187u);
  EXPECT_EQ(sealed[30], 1);
  const shot::SealedReceipt receipt = shot::sealed_receipt_bytes(*empty.receipt);
  EXPECT_TRUE(std::equal(receipt.begin(), receipt.end(), sealed.begin() + 31));
  for (const Bytes& b : {bare, sealed}) {
    auto back = shot::decode_capsule(b);
    ASSERT_TRUE(back.has_value()) << back.error();
    // By now empty.receipt is set, so the size tells which of the two inputs is being looked at;
    // the bare one must come back with no receipt.
    EXPECT_EQ(back->receipt, b.size() == 187 ? empty.receipt : std::nullopt);
  }
}

TEST(CapsuleFormat, EntriesAreWrittenInKeyByteOrderWithTheirFields) {
  shot::Capsule c;
  c.entry_url = "u";
  c.width = 7;
  c.fingerprint = 9;
  // The entries go in out of key order, so the order of the bytes can't come from the order of
  // insertion.
  c.resources.emplace("GET a/b", response(200, {{"n", "v"}}, "bb"));
  c.resources.emplace("GET a", response(404, {}, "a"));
  c.resources.emplace("GET \xc3\xa9", response(200, {}, ""));  // a high byte sorts after ASCII
  Bytes want = capsule_head(2, 7, 9, "u");
  put32(want, 3);
  put_entry(want, "GET a", 404, {}, "a");  // a key that is a prefix of another comes first
  put_entry(want, "GET a/b", 200, {{"n", "v"}}, "bb");
  put_entry(want, "GET \xc3\xa9", 200, {}, "");
  want.push_back(0);
  const Bytes got = encoded(c);
  EXPECT_EQ(got, want);
  // Status 404 is stored as the two bytes 0x94 0x01.
  const size_t status_at = 22 + 4 + 1 + 4 + 4 + 5;
  // The offset adds up the 22 fixed bytes, the URL's length and its one character, the entry
  // count, the key's length and the five bytes of "GET a", which gives 40.
  EXPECT_EQ(got[status_at], 0x94);
  EXPECT_EQ(got[status_at + 1], 0x01);
}

TEST(CapsuleFormat, DecodeThenEncodeGivesTheSameBytes) {
  const shot::Capsule c = sample_capsule();
  const Bytes bytes = encoded(c);
  auto back = shot::decode_capsule(bytes);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->entry_url, c.entry_url);
  EXPECT_EQ(back->width, c.width);
  EXPECT_EQ(back->fingerprint, c.fingerprint);
  EXPECT_EQ(back->receipt, c.receipt);
  EXPECT_EQ(back->resources, c.resources);
  // Comparing the bytes as well as the fields also catches a value that is read back correctly but
  // written in another way the second time.
  EXPECT_EQ(encoded(*back), bytes);
}

TEST(CapsuleFormat, TwoStepWriterGivesTheBytesOfTheOneStep) {
  // The entries are written before the fingerprint and the receipt are known.
  for (const bool with_receipt : {true, false}) {
    SCOPED_TRACE(with_receipt ? "with a receipt" : "without");
    shot::Capsule whole = sample_capsule();
    if (!with_receipt) whole.receipt.reset();
    shot::Capsule early = whole;
    // The first step gets neither value, so the bytes can match only if the second step supplies
    // both. The fingerprint stands at offsets 14 to 21, ahead of the entries already written,
    // whereas the flag and receipt come after them.
    early.fingerprint = 0;
    early.receipt.reset();
    auto bytes = shot::encode_capsule_entries(early);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    shot::end_capsule_bytes(*bytes, whole.fingerprint, whole.receipt);
    EXPECT_EQ(*bytes, encoded(whole));
    // The first step over the map's entries handed in reverse key order.
    std::vector<const net::CapsuleMap::value_type*> entries;
    // The vector holds pointers into whole.resources, so the loop variable has to be a reference:
    // the address of a copy would dangle after each turn. The map must also stay unchanged until
    // the entries are encoded.
    for (const auto& entry : whole.resources) entries.push_back(&entry);
    // The expected bytes are in ascending key order, so the encoder has to sort the pointers it is
    // handed and can't rely on the caller's order.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first > b->first; });
    auto from_entries = shot::encode_capsule_entries_of(whole.entry_url, whole.width, std::move(entries));
    ASSERT_TRUE(from_entries.has_value()) << from_entries.error();
    shot::end_capsule_bytes(*from_entries, whole.fingerprint, whole.receipt);
    EXPECT_EQ(*from_entries, encoded(whole));
  }
}

TEST(CapsuleFormat, OutOfOrderDuplicateAndTrailingInputReencodesCanonically) {
  Bytes raw = capsule_head(2, 5, 6, "e");
  // The count is that of the entries in the bytes, repeated key included. Decoding leaves two in
  // the map, and the canonical form below therefore counts 2.
  put32(raw, 3);
  put_entry(raw, "GET z", 200, {}, "first");
  put_entry(raw, "GET b", 301, {{"Location", "/z"}}, "");
  put_entry(raw, "GET z", 203, {}, "second");  // replaces the first
  raw.push_back(0);
  put_raw(raw, "trailing bytes are ignored");
  auto decoded = shot::decode_capsule(raw);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  ASSERT_EQ(decoded->resources.size(), 2u);
  EXPECT_EQ(decoded->resources.at("GET z"), response(203, {}, "second"));

  // Three things differ from the input: "GET b" now precedes "GET z", only the later "GET z" with
  // status 203 is left, and nothing follows the flag.
  Bytes canonical = capsule_head(2, 5, 6, "e");
  put32(canonical, 2);
  put_entry(canonical, "GET b", 301, {{"Location", "/z"}}, "");
  put_entry(canonical, "GET z", 203, {}, "second");
  canonical.push_back(0);
  EXPECT_EQ(encoded(*decoded), canonical);
}

TEST(CapsuleFormat, VersionOneHasNoFlagAndReencodesAsVersionTwo) {
  Bytes v1 = capsule_head(1, 3, 4, "x");
  put32(v1, 1);
  put_entry(v1, "GET x", 200, {}, "body");
  auto decoded = shot::decode_capsule(v1);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_FALSE(decoded->receipt);
  Bytes v2 = v1;
  // Byte 9 is the version. With it raised to 2 the same bytes end where the flag is due; adding a
  // zero flag completes them, and that is exactly what the decoded version 1 capsule encodes to.
  v2[9] = 2;
  EXPECT_EQ(decode_error(v2), "capsule truncated");  // version 2 needs the flag
  v2.push_back(0);
  EXPECT_EQ(encoded(*decoded), v2);
}

TEST(CapsuleFormat, EveryDecoderErrorText) {
  const Bytes good = encoded(sample_capsule());
  // The bytes come in by value, so each case changes its own copy and good stays intact for the
  // others.
  auto with = [](Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
  };
  // Keeps the first n bytes; n must not exceed the size, or the iterator would run past the end.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
  // A capsule of one entry whose fields are given, to place bad bytes.
  auto one_entry = [](std::string_view key, std::string_view name, std::string_view value, std::string_view body) {
    // The URL takes 4 + 15 = 19 bytes, so the entry count is at offset 41, the entry at 45 and,
    // after a five-byte key such as "GET k", the status at 54. The cut positions in the table are
    // sums of these parts.
    Bytes b = capsule_head(2, 1, 1, "https://a.test/");
    put32(b, 1);
    put_entry(b, key, 200, {{std::string(name), std::string(value)}}, body);
    b.push_back(0);
    return b;
  };
  Bytes url_bad = capsule_head(2, 1, 1, "a\xff");
  put32(url_bad, 0);
  url_bad.push_back(0);
  // Counts and lengths near the top of their range with nothing behind them: the decoder has to
  // find the data short, whatever the number announces.
  Bytes huge_count = capsule_head(2, 1, 1, "");
  put32(huge_count, 0xffffffffu);
  Bytes huge_length = capsule_head(2, 1, 1, "");
  put32(huge_length, 1);
  put32(huge_length, 0xffffffffu);  // a key length far past the end
  Bytes many_headers = capsule_head(2, 1, 1, "");
  put32(many_headers, 1);
  put_str(many_headers, "GET k");
  put16(many_headers, 200);
  // 65535 is the largest value the two-byte header count can hold.
  put16(many_headers, 65535);
  // The flag and the receipt are the last 1 + 156 = 157 bytes, so this ends right after the last
  // entry, and good.size() - 157 is the offset of the flag.
  const Bytes unflagged = cut(good, good.size() - 157);

  // The errors also pin the order of the checks. Twelve bytes with a wrong magic are refused for
  // the magic, not for their length, and flag 255 with no receipt behind it is refused for the
  // flag. The bad UTF-8 covers a stray byte, an overlong form (c0 af), a surrogate (ed a0 80) and
  // a sequence cut short (e2 82). A changed seq, at offset 20 of the receipt, or a changed last
  // byte of the id breaks the receipt's binding.
  const struct {
    const char* what;
    Bytes input;
    const char* error;
  } cases[] = {
      {"empty", {}, "capsule truncated"},
      {"magic alone", cut(good, 9), "capsule truncated"},
      {"header only", cut(good, 10), "capsule truncated"},
      {"21 bytes", cut(good, 21), "capsule truncated"},
      {"wrong magic", with(good, 0, 'X'), "not a Ombrix capsule"},
      {"wrong magic, short", with(cut(good, 12), 8, 'Q'), "not a Ombrix capsule"},
      {"version 0", with(good, 9, 0), "not a Ombrix capsule"},
      {"version 3", with(good, 9, 3), "not a Ombrix capsule"},
      {"url cut", cut(good, 30), "capsule truncated"},
      {"no count", cut(good, 22 + 4 + 15), "capsule truncated"},
      {"count past the data", huge_count, "capsule truncated"},
      {"length past the data", huge_length, "capsule truncated"},
      {"header count past the data", many_headers, "capsule truncated"},
      {"status cut", cut(one_entry("GET k", "n", "v", "b"), 22 + 19 + 4 + 9 + 3), "capsule truncated"},
      {"body cut", cut(one_entry("GET k", "n", "v", "body"), 22 + 19 + 4 + 9 + 4 + 10 + 4 + 2), "capsule truncated"},
      {"no flag", unflagged, "capsule truncated"},
      {"receipt cut", cut(good, good.size() - 1), "capsule truncated"},
      {"flag 2", with(good, good.size() - 157, 2), "capsule: bad receipt flag"},
      {"flag 255 alone", with(cut(good, good.size() - 156), good.size() - 157, 255), "capsule: bad receipt flag"},
      {"url not utf-8", url_bad, "capsule: bad utf8"},
      {"key not utf-8", one_entry("GET \xc0\xaf", "n", "v", ""), "capsule: bad utf8"},
      {"header name not utf-8", one_entry("GET k", "\xed\xa0\x80", "v", ""), "capsule: bad utf8"},
      {"header value not utf-8", one_entry("GET k", "n", "\xe2\x82", ""), "capsule: bad utf8"},
      {"receipt seq changed", with(good, good.size() - 156 + 20, 99),
       "capsule: sealed receipt does not bind its fields"},
      {"receipt id changed", with(good, good.size() - 1, good.back() ^ 1),
       "capsule: sealed receipt does not bind its fields"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.input), c.error) << c.what;
  // The same bytes in a body are accepted.
  EXPECT_EQ(decode_error(one_entry("GET k", "n", "v", "\xe2\x82\xff")), "(decoded)");
}

TEST(CapsuleFormat, ResponsesWithoutARepresentationAreRefused) {
  shot::Capsule c;
  // One header over the limit must be refused; after pop_back the count is exactly the limit and
  // must encode, which pins the boundary from both sides.
  net::HeaderList headers(shot::kMaxCapsuleHeaders + 1, {"a", "b"});
  c.resources.emplace("GET x", response(200, headers, ""));
  auto refused = shot::encode_capsule(c);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "capsule: too large");
  headers.pop_back();
  c.resources.at("GET x").headers = headers;
  EXPECT_TRUE(shot::encode_capsule(c).has_value());
}

TEST(CapsuleFormat, FingerprintIsFnv1a64) {
  // With no bytes to mix in, the hash is its starting value, the FNV-1a offset basis.
  EXPECT_EQ(shot::capsule_fingerprint({}), 0xcbf29ce484222325ull);
  const std::string a = "a", foobar = "foobar";
  EXPECT_EQ(shot::capsule_fingerprint({reinterpret_cast<const uint8_t*>(a.data()), a.size()}), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(shot::capsule_fingerprint({reinterpret_cast<const uint8_t*>(foobar.data()), foobar.size()}),
            0x85944171f73967e8ull);
}

TEST(CapsuleFormat, FingerprintAndRasterDigestGoOnAcrossPieces) {
  // Lengths around the eight-byte loads, split at every point.
  Bytes bytes(37);
  // 151 is odd, so the 37 values all differ modulo 256 (7, 158, 53 and so on), and a byte skipped
  // or taken twice changes the input.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 151 + 7);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::span<const uint8_t> whole(bytes.data(), length);
    uint64_t one_at_a_time = 0xcbf29ce484222325ull;
    for (const uint8_t b : whole) one_at_a_time = (one_at_a_time ^ b) * 0x100000001b3ull;
    ASSERT_EQ(shot::capsule_fingerprint(whole), one_at_a_time) << length;
    // Cuts at 0 and at the full length are included, so an empty first or last piece must leave
    // the result alone.
    for (size_t cut = 0; cut <= length; ++cut) {
      const uint64_t head = shot::capsule_fingerprint_continue(shot::kCapsuleFingerprintStart, whole.first(cut));
      EXPECT_EQ(shot::capsule_fingerprint_continue(head, whole.subspan(cut)), one_at_a_time) << length << " " << cut;
      // The size 3 by 4 only enters the hash ahead of the pixels here: it would call for 48 bytes,
      // while the pieces hold at most 37.
      shot::RasterDigester pieces(3, 4);
      pieces.update(whole.first(cut));
      // Copied halfway, the digester must carry its partial state along, and the two must then
      // finish independently with the same digest.
      shot::RasterDigester copy = pieces;
      pieces.update(whole.subspan(cut));
      copy.update(whole.subspan(cut));
      const shot::Digest expected = shot::receipt_raster_digest(3, 4, whole);
      EXPECT_EQ(pieces.finish(), expected);
      EXPECT_EQ(copy.finish(), expected);
    }
  }
}

// The plain form of the hash, one xor and one multiplication modulo 2^64 per byte, serves as the
// reference for the faster code under test.
uint64_t fnv1a_one_at_a_time(std::span<const uint8_t> bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Runs of one repeated pixel are jumped, not fed: the value must still be the
// byte-at-a-time hash, for white and other colours, runs shorter and longer
// than the jump tables reach, runs that start off the four-byte grid, more
// colours than a thread keeps tables for, and pieces cut inside runs.
TEST(CapsuleFormat, FingerprintOfRepeatedPixelsIsTheByteAtATimeHash) {
  struct Run {
    uint32_t rgba;
    size_t pixels;
  };
  const std::vector<std::vector<Run>> cases = {
      {{0xffffffff, 200'000}},
      {{0x11223344, 70'000}, {0xffffffff, 15}, {0xffffffff, 1}},
      {{0xffffffff, 16}, {0x01020304, 3}, {0xffffffff, 17}, {0x000000ff, 255}, {0x000000ff, 256}},
      {{0x10101010, 300}, {0x20202020, 300}, {0x30303030, 300}, {0x40404040, 300}, {0x50505050, 300},
       {0x10101010, 300}, {0x60606060, 5000}, {0x10101010, 1000}},
      {{0xffffff00, 4096}, {0xffffffff, 65'537}, {0x00000000, 131'073}},
  };
  // A fixed seed makes the noise the same on every run, so a failure can be repeated. It is not
  // reset between cases, so the bytes of a case depend on those before it.
  uint32_t noise = 12345;
  for (size_t c = 0; c < cases.size(); ++c) {
    for (const size_t lead : {0, 1, 2, 3, 7}) {
      Bytes bytes;
      for (size_t i = 0; i < lead; ++i) bytes.push_back(static_cast<uint8_t>(noise = noise * 1103515245 + 12345));
      // Each run is followed by five bytes, one more than a pixel, so the next run starts one byte
      // further off the four-byte grid. With no lead, the first three runs start at offsets 0, 1
      // and 2 modulo 4.
      for (const Run& run : cases[c]) {
        for (size_t i = 0; i < run.pixels; ++i) put32(bytes, run.rgba);
        // A few bytes of noise between runs, as anti-aliased text leaves.
        for (int i = 0; i < 5; ++i) bytes.push_back(static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 16));
      }
      const uint64_t expected = fnv1a_one_at_a_time(bytes);
      const std::span<const uint8_t> whole(bytes);
      EXPECT_EQ(shot::capsule_fingerprint(whole), expected) << c << " " << lead;
      for (size_t cut : {size_t{1}, size_t{64}, size_t{4099}, bytes.size() / 2, bytes.size() - 3}) {
        // The third case holds 547 pixels and 25 noise bytes, 2213 in all, so the cut at 4099 is
        // brought down to the full size and the second piece is empty.
        cut = std::min(cut, bytes.size());
        const uint64_t head = shot::capsule_fingerprint(whole.first(cut));
        EXPECT_EQ(shot::capsule_fingerprint_continue(head, whole.subspan(cut)), expected) << c << " " << lead << " " << cut;
      }
      // Both pixel digests in one pass, fed in slices that end anywhere in
      // a 64-byte block and in a run.
      const auto rows = static_cast<uint32_t>(bytes.size());
      for (const size_t slice : {size_t{64}, size_t{1000}, size_t{4099}, bytes.size()}) {
        // The data is declared as one pixel wide and as many rows high as it has bytes. That need
        // not fit the pixel count; it only has to match the size given to receipt_raster_digest
        // below.
        shot::PixelDigests both(1, rows);
        for (size_t at = 0; at < bytes.size(); at += slice)
          both.update(whole.subspan(at, std::min(slice, bytes.size() - at)));
        EXPECT_EQ(both.fingerprint, expected) << c << " " << lead << " " << slice;
        EXPECT_EQ(both.raster.finish(), shot::receipt_raster_digest(1, rows, whole)) << c << " " << lead << " " << slice;
      }
    }
  }
}

TEST(Receipts, DigestsHashTheirTaggedInputs) {
  // A zero byte closes the tag, so the fields start at the tag's length plus one. For the empty
  // content digest that makes 24 + 1 + 4 = 29 bytes.
  auto tagged = [](std::string_view tag) {
    Bytes m;
    put_raw(m, tag);
    m.push_back(0);
    return m;
  };
  EXPECT_EQ(shot::kReceiptContentTag.size(), 24u);
  EXPECT_EQ(shot::kReceiptInputTag.size(), 22u);
  EXPECT_EQ(shot::kReceiptRasterTag.size(), 23u);
  EXPECT_EQ(shot::kReceiptIdTag.size(), 19u);

  Bytes empty = tagged(shot::kReceiptContentTag);
  put32(empty, 0);
  EXPECT_EQ(empty.size(), 29u);
  EXPECT_EQ(shot::receipt_content_digest({}), digest_of(empty));

  // Keys in byte order; status and header count take four bytes here.
  net::CapsuleMap one, other;
  // The two maps get the same entries in opposite order, and both must give the one digest.
  one.emplace("GET b", response(404, {{"n", "vv"}}, "xyz"));
  one.emplace("GET a", response(200, {}, ""));
  other.emplace("GET a", response(200, {}, ""));
  other.emplace("GET b", response(404, {{"n", "vv"}}, "xyz"));
  Bytes content = tagged(shot::kReceiptContentTag);
  put32(content, 2);
  put_str(content, "GET a");
  put32(content, 200);
  put32(content, 0);
  put_str(content, "");
  put_str(content, "GET b");
  // Status 404 in four bytes, spelled out by hand. The length 4 is needed because the literal
  // contains zero bytes.
  put_raw(content, std::string("\x94\x01\x00\x00", 4));
  put32(content, 1);
  put_str(content, "n");
  put_str(content, "vv");
  put_str(content, "xyz");
  EXPECT_EQ(shot::receipt_content_digest(one), digest_of(content));
  EXPECT_EQ(shot::receipt_content_digest(other), digest_of(content));

  Bytes input = tagged(shot::kReceiptInputTag);
  put_str(input, "https://a.test/");
  put32(input, 3);
  const shot::Digest c = filled(0x11);
  input.insert(input.end(), c.begin(), c.end());
  Bytes raster = tagged(shot::kReceiptRasterTag);
  put32(raster, 3);
  put32(raster, 2);
  raster.insert(raster.end(), 24, 0x7f);
  // Version 2, width 3, height 2, the time and the sequence number, then the three digests in the
  // order prev, input, raster: 19 + 1 + 12 + 16 + 96 = 144 bytes.
  Bytes id = tagged(shot::kReceiptIdTag);
  put32(id, 2);
  put32(id, 3);
  put32(id, 2);
  put64(id, 1700000000);
  put64(id, 4);
  const shot::Receipt r = sample_receipt();
  for (const shot::Digest* d : {&r.prev, &r.input, &r.raster}) id.insert(id.end(), d->begin(), d->end());
  EXPECT_EQ(id.size(), 144u);
  EXPECT_EQ(r.input, digest_of(input));
  EXPECT_EQ(r.raster, digest_of(raster));
  EXPECT_EQ(r.id, digest_of(id));
  EXPECT_EQ(r.version, 2u);
  EXPECT_EQ(r.prev, filled(0x22));
}

TEST(Receipts, SealedFormBindsEveryField) {
  const shot::Receipt r = sample_receipt();
  const shot::SealedReceipt sealed = shot::sealed_receipt_bytes(r);
  EXPECT_EQ(shot::read_sealed_receipt(sealed), r);
  // The sealed form is exactly 156 bytes. At 157 the whole valid receipt is still there with a
  // zero after it, so only the length can be the reason to refuse it.
  for (size_t size : {155u, 157u, 0u}) {
    Bytes b(sealed.begin(), sealed.end());
    b.resize(size, 0);
    EXPECT_FALSE(shot::read_sealed_receipt(b)) << size;
  }
  // Any changed byte, in a field or in the id itself, breaks the binding.
  for (size_t i = 0; i < sealed.size(); ++i) {
    shot::SealedReceipt changed = sealed;
    changed[i] ^= 0x01;
    EXPECT_FALSE(shot::read_sealed_receipt(changed)) << "byte " << i;
  }
  // The version only enters the identifier: a receipt sealed as version 7 reads back.
  shot::Receipt v7 = r;
  // Changing the version alone would leave an id that no longer matches, so the id has to be
  // computed again from the same fields with version 7.
  v7.version = 7;
  v7.id = shot::receipt_id(7, r.width, r.height, r.sealed_at, r.seq, r.prev, r.input, r.raster);
  EXPECT_EQ(shot::read_sealed_receipt(shot::sealed_receipt_bytes(v7)), v7);
}

TEST(Receipts, TextHasEightLines) {
  const std::vector<uint8_t> pixels(4, 0);
  // The previous digest is all zero, which gives the 64 zeros in the text. The input digest is
  // still a real hash, so it is printed from the receipt.
  const shot::Receipt r = shot::seal_receipt("u", 1, 1, {}, pixels, 12, 0, {});
  const std::string zeros(64, '0');
  EXPECT_EQ(shot::format_receipt_text(r), "ombrix-receipt/2\nsize 1x1\nsealed 12\nseq 0\nprev " + zeros +
                                              "\ninput " + shot::hex_lower(r.input) + "\nraster " +
                                              shot::hex_lower(r.raster) + "\nid " + r.id_hex() + "\n");
  shot::Digest d{};
  // 0x0a must keep its leading zero: each byte takes two digits, so the 32 bytes always give 64
  // characters.
  d[0] = 0x0a;
  d[31] = 0xfe;
  EXPECT_EQ(shot::hex_lower(d), "0a" + std::string(60, '0') + "fe");
}

}  // namespace capsule_format_test
