/*
 * Checks the conversion of WOFF 1.0 and 2.0 fonts to sfnt, along with the glyph, Brotli and
 * base-128 decoding beneath it. Real fonts are generated by a script into a temporary directory
 * before the tests run, and are compared with their source by table bytes and by FreeType
 * outlines. Other inputs are assembled in memory by small builders that write the headers,
 * directories and streams, so a test can break one field and expect one exact error string.
 * Converted fonts are read back by a plain sfnt parser that does no bounds checks, so a conversion
 * must have succeeded before its result is parsed.
 */
#include "media/woff.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "media/brotli.h"
#include "media/inflate.h"
#include "woff/glyf_reconstruction.h"
#include "woff/sfnt_writer.h"
#include "woff/woff2.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

using media_test::read_bytes;

// Font files are big-endian, so the high byte goes first; put32 relies on this for its two halves.
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v >> 16));
  put16(b, static_cast<uint16_t>(v));
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Reads without a bounds check: at + 1 must lie inside b, and at + 3 for get32.
uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
uint32_t get32(const Bytes& b, size_t at) { return (uint32_t{get16(b, at)} << 16) | get16(b, at + 2); }

// Folds success and failure into one string, so a case table can hold "ok" next to the error
// messages.
std::string error_of(const base::Result<Bytes>& r) { return r ? "ok" : r.error(); }

// An sfnt font read back: its offset table and its records in file order.
struct Sfnt {
  uint16_t num_tables, search_range, entry_selector, range_shift;
  struct Record {
    std::string tag;
    uint32_t checksum, offset, length;
    Bytes data;
  };
  // File order is kept here, repeated tags included, while the map below holds one entry per tag
  // and the last record wins.
  std::vector<Record> records;
  std::map<std::string, Bytes> tables;
};

// Skips the four version bytes and reads the four header fields, then 16-byte records from byte
// 12: record 1 starts at 28, with its checksum at 32, offset at 36 and length at 40.
Sfnt parse_sfnt(const Bytes& b) {
  Sfnt s{get16(b, 4), get16(b, 6), get16(b, 8), get16(b, 10), {}, {}};
  for (unsigned i = 0; i < s.num_tables; ++i) {
    size_t at = 12 + 16 * i;
    Sfnt::Record r{std::string(b.begin() + at, b.begin() + at + 4), get32(b, at + 4), get32(b, at + 8),
                   get32(b, at + 12), {}};
    // The record's range has to lie inside b, since the iterators are not checked.
    r.data.assign(b.begin() + r.offset, b.begin() + r.offset + r.length);
    s.tables[r.tag] = r.data;
    s.records.push_back(std::move(r));
  }
  return s;
}

// Fonts made at test time from Debian's DejaVu fonts (see make_test_fonts.py).
class TestFonts : public testing::Environment {
 public:
  // The process id keeps test processes that run at the same time from sharing, or deleting, each
  // other's fonts.
  static fs::path dir() { return fs::path(testing::TempDir()) / ("ombrix-woff-" + std::to_string(getpid())); }
  void SetUp() override {
    // The script's stderr is discarded, so the command itself is printed on failure and can be run
    // by hand.
    std::string cmd = std::string(OMBRIX_DEBIAN_PYTHON3) + " " + OMBRIX_MEDIA_TEST_DIR +
                      "/make_test_fonts.py " + dir().string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  void TearDown() override { fs::remove_all(dir()); }
};
// Initialising this pointer registers the environment before main runs. GoogleTest takes ownership
// of the object, so nothing here deletes it.
const auto* const kFonts = testing::AddGlobalTestEnvironment(new TestFonts);

// Base names without an extension; the tests add .ttf for the source and .woff or .woff2 for the
// packed form.
const char* const kFontNames[] = {"sans-subset", "mono"};

// Every glyph's outline, unscaled and unhinted, as FreeType reads it.
std::vector<std::string> outlines(const Bytes& font) {
  // Each glyph becomes a string of contour end points followed by its points with an on-curve bit.
  // The glyph from example_glyph would read "e2 10,0:1 10,300:1 0,0:0".
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  std::vector<std::string> out;
  // FreeType reads from the caller's buffer without copying it, so font has to outlive the face.
  if (FT_New_Memory_Face(lib, font.data(), static_cast<FT_Long>(font.size()), 0, &face) != 0) {
    ADD_FAILURE() << "FreeType cannot open the font";
    FT_Done_FreeType(lib);
    return out;
  }
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    std::string o;
    // A glyph that fails to load still adds an entry, which keeps list positions equal to glyph
    // numbers.
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
      o = "load failed";
    } else {
      const FT_Outline& ol = face->glyph->outline;
      for (int c = 0; c < ol.n_contours; ++c) o += "e" + std::to_string(ol.contours[c]);
      // Only bit 0 of a tag, on or off the curve, is compared; the other tag bits are left out.
      for (int p = 0; p < ol.n_points; ++p)
        o += " " + std::to_string(ol.points[p].x) + "," + std::to_string(ol.points[p].y) + ":" +
             std::to_string(ol.tags[p] & 1);
    }
    out.push_back(std::move(o));
  }
  // The face belongs to the library, so it is released first.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

// Used on WOFF 2.0 results, whose checksums are computed afresh. WOFF 1.0 conversion carries the
// stored checksums over, even wrong ones, so this check does not fit there.
void expect_valid_records(const Sfnt& s) {
  for (const auto& r : s.records) {
    EXPECT_EQ(r.offset % 4, 0u) << r.tag;
    EXPECT_EQ(r.checksum, media::sfnt_checksum(r.data)) << r.tag;
  }
}

TEST(WoffTest, SniffsContainers) {
  // The first literal contains zero bytes and needs its explicit length of 4. "wOFFxyz" shows that
  // bytes after the signature are ignored, and "wOF" that three bytes are too few.
  struct Case {
    std::string bytes;
    std::optional<std::string_view> kind;
  } cases[] = {
      {std::string("\x00\x01\x00\x00", 4), "sfnt"}, {"OTTO", "sfnt"}, {"true", "sfnt"}, {"ttcf", "sfnt"},
      {"wOF2", "woff2"}, {"wOFFxyz", "woff"}, {"wOF", std::nullopt}, {"wOFX", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    Bytes b(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(media::sniff_font_container(b), c.kind) << c.bytes;
  }
}

TEST(WoffTest, Woff1GivesBackTheSourceTables) {
  for (const char* name : kFontNames) {
    Bytes source = read_bytes(TestFonts::dir() / (std::string(name) + ".ttf"));
    auto sfnt = media::woff1_to_sfnt(read_bytes(TestFonts::dir() / (std::string(name) + ".woff")));
    ASSERT_TRUE(sfnt) << name << ": " << sfnt.error();
    Sfnt got = parse_sfnt(*sfnt), want = parse_sfnt(source);
    // The maps compare contents by tag, so a different record order or different offsets would not
    // fail here.
    EXPECT_EQ(got.tables, want.tables) << name;
    // The first four bytes are the sfnt version, which parse_sfnt does not return.
    EXPECT_EQ(std::vector(sfnt->begin(), sfnt->begin() + 4), std::vector(source.begin(), source.begin() + 4));
    EXPECT_EQ(outlines(*sfnt), outlines(source)) << name;
  }
}

TEST(WoffTest, Woff2GivesBackTheSourceOutlinesAndTables) {
  for (const char* name : kFontNames) {
    Bytes source = read_bytes(TestFonts::dir() / (std::string(name) + ".ttf"));
    auto sfnt = media::woff2_to_sfnt(read_bytes(TestFonts::dir() / (std::string(name) + ".woff2")));
    ASSERT_TRUE(sfnt) << name << ": " << sfnt.error();
    Sfnt got = parse_sfnt(*sfnt), want = parse_sfnt(source);
    expect_valid_records(got);
    // Strictly rising tags prove both the sorting and the absence of duplicates.
    for (size_t i = 1; i < got.records.size(); ++i) EXPECT_LT(got.records[i - 1].tag, got.records[i].tag);
    ASSERT_EQ(got.tables.size(), want.tables.size());
    for (auto& [tag, data] : want.tables) {
      // WOFF 2.0 re-encodes these two, so their bytes may differ for the same shapes; the outline
      // comparison below covers them.
      if (tag == "glyf" || tag == "loca") continue;
      // A copy, because the head bytes that may differ are overwritten before comparing. A missing
      // tag would give an empty table here and fail against a source table that has data.
      Bytes mine = got.tables[tag];
      // The big-endian flags field starts at byte 16, so bit 11 is 0x08 of that byte. The whole
      // byte is taken from the source, which leaves its other seven bits unchecked too.
      if (tag == "head") {
        // The encoder sets flags bit 11 (lossless transform); checkSumAdjustment
        // belongs to the whole file.
        for (size_t at : {8, 9, 10, 11, 16}) mine[at] = data[at];
      }
      EXPECT_EQ(mine, data) << name << " " << tag;
    }
    std::vector<std::string> a = outlines(*sfnt), b = outlines(source);
    ASSERT_EQ(a.size(), b.size());
    // Glyphs are compared one at a time so that a failure names the glyph.
    for (size_t g = 0; g < a.size(); ++g) EXPECT_EQ(a[g], b[g]) << name << " glyph " << g;
  }
}

// A WOFF 1.0 file of the given tables, each {tag, stored bytes, origLength,
// origChecksum}, stored in order after the directory.
struct Woff1Table {
  std::string tag;
  Bytes stored;
  // When this equals the stored size the bytes are taken as they are; a different value makes the
  // converter inflate them.
  uint32_t orig_length;
  uint32_t checksum = 0x12345678;
};
// A count_field of 0 means the real number of tables, so a header that claims zero tables has to
// be patched afterwards, in bytes 12 and 13.
Bytes make_woff1(const std::vector<Woff1Table>& tables, uint16_t count_field = 0) {
  Bytes b = {'w', 'O', 'F', 'F', 0, 1, 0, 0};
  put32(b, 0);
  put16(b, count_field ? count_field : static_cast<uint16_t>(tables.size()));
  // Zero-fills the rest of the 44-byte header, including the metadata and private block fields.
  b.resize(44, 0);
  // Data starts after the 20-byte directory entries and is packed without padding: with two tables
  // the first sits at 84, and if it has 5 bytes the second sits at 89.
  uint32_t offset = static_cast<uint32_t>(44 + 20 * tables.size());
  for (const auto& t : tables) {
    b.insert(b.end(), t.tag.begin(), t.tag.end());
    put32(b, offset);
    put32(b, static_cast<uint32_t>(t.stored.size()));
    put32(b, t.orig_length);
    put32(b, t.checksum);
    offset += static_cast<uint32_t>(t.stored.size());
  }
  for (const auto& t : tables) append(b, t.stored);
  return b;
}

TEST(WoffTest, Woff1Layout) {
  // Out of tag order, a 5-byte table, a wrong checksum: all kept as they are.
  Bytes five = {1, 2, 3, 4, 5};
  Bytes sfnt = *media::woff1_to_sfnt(make_woff1({{"zzzz", five, 5, 0xDEADBEEF}, {"aaaa", {9, 9, 9, 9}, 4}}));
  Sfnt s = parse_sfnt(sfnt);
  ASSERT_EQ(s.records.size(), 2u);
  EXPECT_EQ(s.records[0].tag, "zzzz");
  EXPECT_EQ(s.records[0].checksum, 0xDEADBEEFu);
  // The 12-byte header and two 16-byte records end at 44. The 5-byte table is padded to 8, so the
  // next starts at 52, and its 4 bytes bring the file to 56.
  EXPECT_EQ(s.records[0].offset, 12u + 32u);
  EXPECT_EQ(s.records[1].offset, 12u + 32u + 8u);
  EXPECT_EQ(Bytes(sfnt.begin() + 44, sfnt.begin() + 52), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(sfnt.size(), 56u);

  // The search range is 16 times the largest power of two not above the table count. For 5 tables
  // that is 4 * 16 = 64, the selector is log2(4) = 2 and the shift is 5 * 16 - 64 = 16.
  struct Layout {
    unsigned tables, search_range, entry_selector, range_shift;
  } layouts[] = {{1, 16, 0, 0}, {5, 64, 2, 16}, {16, 256, 4, 0}, {512, 8192, 9, 0}};
  for (const auto& l : layouts) {
    // Empty tables that all share one tag are enough, since only the header fields are examined.
    std::vector<Woff1Table> tables(l.tables, Woff1Table{"tabl", {}, 0});
    auto out = media::woff1_to_sfnt(make_woff1(tables));
    ASSERT_TRUE(out) << out.error();
    Sfnt p = parse_sfnt(*out);
    EXPECT_EQ(p.search_range, l.search_range);
    EXPECT_EQ(p.entry_selector, l.entry_selector);
    EXPECT_EQ(p.range_shift, l.range_shift);
  }
}

TEST(WoffTest, Woff1Refusals) {
  Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  Bytes deflated;  // zlib stream of `text` with stored blocks: header, block, Adler-32
  deflated = {0x78, 0x01, 0x01, 11, 0, 0xF4, 0xFF};
  append(deflated, text);
  put32(deflated, 0x1A0B045D);
  // Proves the hand-made stream inflates, so the mismatch cases below can fail on the length
  // alone.
  ASSERT_TRUE(media::zlib_decompress(deflated));

  Bytes garbage = {0x12, 0x34, 0x56};
  Bytes short_file = make_woff1({{"aaaa", {1, 2, 3, 4}, 4}});
  // One byte less than the 44-byte header, with the signature still intact.
  short_file.resize(43);
  Bytes cut_directory = make_woff1({{"aaaa", {}, 0}, {"bbbb", {}, 0}});
  // Two entries need 40 bytes; 30 leave the second one cut in half.
  cut_directory.resize(44 + 30);
  // The builder's offset, 84, lies past the end of the shortened 74-byte file. Offset 0 puts the
  // empty first table in range, so the cut second entry is what gets reported.
  std::fill(cut_directory.begin() + 48, cut_directory.begin() + 52, 0);  // first table at offset 0
  // The deflated text is 11 bytes long, so claims of 10 and 12 are both refused and 11 passes. The
  // garbage case takes its expected text from the inflater, which shows that its error is passed
  // on unchanged. 513 is one more than the largest table count Woff1Layout converts.
  struct Case {
    Bytes file;
    std::string error;
  } cases[] = {
      {short_file, "not a WOFF1 font"},
      {make_woff1({{"aaaa", {}, 0}}, 513), "implausible WOFF table count"},
      {[] { Bytes b = make_woff1({{"aaaa", {}, 0}}); b[13] = 0; return b; }(), "implausible WOFF table count"},
      {cut_directory, "truncated WOFF directory"},
      {[] { Bytes b = make_woff1({{"aaaa", {1, 2}, 2}}); b.pop_back(); return b; }(), "WOFF table out of range"},
      {make_woff1({{"aaaa", garbage, 20}}), media::zlib_decompress(garbage).error()},
      {make_woff1({{"aaaa", deflated, 12}}), "WOFF table length mismatch after inflate"},
      {make_woff1({{"aaaa", deflated, 10}}), "WOFF table length mismatch after inflate"},
      {make_woff1({{"aaaa", deflated, 11}}), "ok"},
      // Metadata fields pointing anywhere do not matter.
      {[] { Bytes b = make_woff1({{"aaaa", {}, 0}}); std::fill(b.begin() + 24, b.begin() + 44, 0xFF); return b; }(),
       "ok"},
      {make_woff1({{"aaaa", {}, 0xFFFFFFF0u}}), "WOFF font too large"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(media::woff1_to_sfnt(c.file)), c.error);
}

// A Brotli stream that stores `data` in uncompressed meta-blocks (WBITS 16).
Bytes brotli_store(const Bytes& data) {
  // {1, 2, 3} gives 20 00 10 for the block header, then the three bytes, then 03. Empty input
  // skips the loop and gives the single byte 06.
  Bytes out;
  uint32_t acc = 0;  // the header bits of each block start at bit 0 or after the window bit
  // The window size takes a single 0 bit, so the first block header starts at bit 1 and later ones
  // at bit 0.
  unsigned nbits = 1;
  auto flush_bits = [&] {
    // Writes out a partly filled last byte as well, because the raw data has to start on a byte
    // boundary: 21 bits become 3 bytes.
    while (nbits > 0) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      nbits = nbits > 8 ? nbits - 8 : 0;
    }
  };
  // The 16-bit length field holds the length minus one, so a block carries at most 65536 bytes.
  for (size_t at = 0; at < data.size(); at += 65536) {
    size_t n = std::min<size_t>(65536, data.size() - at);
    // ISLAST 0, MNIBBLES 0 (4 nibbles), MLEN - 1, ISUNCOMPRESSED 1.
    acc |= uint32_t(0) << nbits;
    acc |= static_cast<uint32_t>(n - 1) << (nbits + 3);
    acc |= 1u << (nbits + 19);
    nbits += 20;
    flush_bits();
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    acc = 0;
  }
  out.push_back(static_cast<uint8_t>(acc | (3u << nbits)));  // ISLAST, ISLASTEMPTY
  return out;
}

TEST(WoffTest, StoredBrotliStreamsDecode) {
  // More than one block: 70000 bytes split into 65536 and 4464, which exercises a header without
  // the window bit.
  Bytes data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  for (const Bytes& d : {Bytes{}, Bytes{1, 2, 3}, data}) {
    auto out = media::brotli_decompress(brotli_store(d), 1 << 20);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(*out, d);
  }
}

// A WOFF 2.0 file: each table {tag, flags version, data as stored in the
// stream, origLength}. Known tags use their index, others are written out.
struct Woff2Table {
  std::string tag;
  unsigned version;
  Bytes data;
  uint32_t orig_length;
};
// The position is the index written to the directory, so the order must not change: "name" has to
// stay at 5.
const std::vector<std::string> kKnownTags = {"cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2",
                                             "post", "cvt ", "fpgm", "glyf", "loca"};
void put_base128(Bytes& b, uint32_t v) {
  // Five groups of 7 bits cover a 32-bit value. They are collected lowest first and written
  // highest first with 0x80 on all but the last: 300 becomes 82 2C. The loop runs at least once,
  // so 0 gives one zero byte.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) b.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}
bool is_transformed(const Woff2Table& t) {
  // For glyf and loca version 0 is the transformed form; for other tags version 0 is the plain
  // one.
  return (t.tag == "glyf" || t.tag == "loca") ? t.version == 0 : t.version != 0;
}
// The override replaces the compressed stream but leaves the directory describing tables, which
// lets a test make the two disagree.
Bytes make_woff2(const std::vector<Woff2Table>& tables, const Bytes* stream_override = nullptr) {
  Bytes b = {'w', 'O', 'F', '2', 0, 1, 0, 0};
  put32(b, 0);
  put16(b, static_cast<uint16_t>(tables.size()));
  b.resize(48, 0);
  Bytes all;
  for (const auto& t : tables) {
    auto known = std::find(kKnownTags.begin(), kKnownTags.end(), t.tag);
    // Index 63 says that the four tag bytes follow the flags byte.
    unsigned index = known != kKnownTags.end() ? static_cast<unsigned>(known - kKnownTags.begin()) : 63;
    if (t.tag == "glyf") index = 10;
    if (t.tag == "loca") index = 11;
    b.push_back(static_cast<uint8_t>(index | (t.version << 6)));
    if (index == 63) b.insert(b.end(), t.tag.begin(), t.tag.end());
    put_base128(b, t.orig_length);
    // The second length is present only for transformed tables; writing it for others would shift
    // every entry after it.
    if (is_transformed(t)) put_base128(b, static_cast<uint32_t>(t.data.size()));
    // All tables share one compressed stream, in directory order and without padding.
    append(all, t.data);
  }
  Bytes stream = stream_override ? *stream_override : brotli_store(all);
  // The stream's size is known only now, so its header field at bytes 20 to 23 is filled in
  // afterwards.
  b[20] = static_cast<uint8_t>(stream.size() >> 24);
  b[21] = static_cast<uint8_t>(stream.size() >> 16);
  b[22] = static_cast<uint8_t>(stream.size() >> 8);
  b[23] = static_cast<uint8_t>(stream.size());
  append(b, stream);
  return b;
}

TEST(WoffTest, Woff2TablesSortedWithFreshChecksums) {
  Bytes odd = {1, 2, 3, 4, 5, 6};
  Bytes sfnt = *media::woff2_to_sfnt(
      make_woff2({{"zzzz", 0, odd, 6}, {"cmap", 0, {7, 7, 7, 7}, 4}, {"empt", 0, {}, 0}, {"name", 1, {8, 8}, 2}}));
  Sfnt s = parse_sfnt(sfnt);
  ASSERT_EQ(s.records.size(), 4u);
  EXPECT_EQ(s.records[0].tag, "cmap");
  EXPECT_EQ(s.records[1].tag, "empt");
  EXPECT_EQ(s.records[2].tag, "name");
  EXPECT_EQ(s.records[3].tag, "zzzz");
  EXPECT_EQ(s.records[1].checksum, 0u);
  EXPECT_EQ(s.records[1].length, 0u);
  // The sum runs over big-endian 32-bit words, with the last two bytes of the six padded by zeros.
  EXPECT_EQ(s.records[3].checksum, 0x01020304u + 0x05060000u);
  expect_valid_records(s);
  // Header 12, four records 64, then cmap 4, empt 0, name 2 padded to 4 and zzzz 6 padded to 8: 92
  // bytes.
  EXPECT_EQ(sfnt.size(), 12u + 64u + 4u + 0u + 4u + 8u);
}

// A transformed glyf table: header, then the seven streams.
struct GlyfStreams {
  uint16_t num_glyphs = 0;
  uint16_t index_format = 0;
  Bytes n_contour, n_points, flags, glyphs, composite, bbox, instructions;
  // The header is 36 bytes: four 16-bit fields and seven 32-bit sizes. The sizes come from the
  // streams themselves, so changing a stream keeps the table consistent and the reader gets past
  // the header.
  Bytes build() const {
    Bytes b;
    put16(b, 0);
    put16(b, 0);
    put16(b, num_glyphs);
    put16(b, index_format);
    for (const Bytes* s : {&n_contour, &n_points, &flags, &glyphs, &composite, &bbox, &instructions})
      put32(b, static_cast<uint32_t>(s->size()));
    for (const Bytes* s : {&n_contour, &n_points, &flags, &glyphs, &composite, &bbox, &instructions}) append(b, *s);
    return b;
  }
};

// The example glyph: one contour, (10, 0) on, (0, 300) on, (-10, -300) off,
// in the triplet encoding of WOFF 2.0 section 5.2: flag 11 (dx +10, one byte),
// flag 3 (dy +256 + 44), flag 88 off the curve (dx -(1 + 9), dy -(1 + 256 + 43)).
GlyfStreams example_glyph() {
  // The triplets are steps from the previous point, so the points land on (10, 0), (10, 300) and
  // (0, 0), which gives the box 0, 0, 10, 300.
  GlyfStreams g;
  g.num_glyphs = 1;
  put16(g.n_contour, 1);
  g.n_points = {3};
  g.flags = {11, 3, 0x80 | 88};
  g.glyphs = {10, 44, 9, 43, 0};  // last byte: instruction length 0
  // The bitmap is rounded up to 4 bytes even for one glyph. No bit is set, so the box has to be
  // computed from the points.
  g.bbox = {0, 0, 0, 0};
  return g;
}

TEST(WoffTest, ExampleSimpleGlyph) {
  auto r = media::reconstruct_glyf_loca(example_glyph().build());
  ASSERT_TRUE(r) << r.error();
  Bytes expected;
  put16(expected, 1);
  for (uint16_t v : {0, 0, 10, 300}) put16(expected, v);
  put16(expected, 2);  // end point
  put16(expected, 0);  // instructions
  // Three flags, then x steps 10 and -10 as one byte each, then y steps 300 (01 2C) and -300 (FE
  // D4) as words. Flag 0x33 marks an unchanged y and 0x11 an unchanged x, so neither stores a
  // value.
  append(expected, {0x33, 0x11, 0x02, 0x0A, 0x0A, 0x01, 0x2C, 0xFE, 0xD4});
  expected.push_back(0);  // odd record padded to even
  EXPECT_EQ(r->glyf, expected);
  // Short offsets are stored halved, which is why records need an even length: the 24-byte glyph
  // ends at 12.
  EXPECT_EQ(r->loca, (Bytes{0, 0, 0, static_cast<uint8_t>(expected.size() / 2)}));
  EXPECT_FALSE(r->long_loca);
}

TEST(WoffTest, GlyphKinds) {
  GlyfStreams g;
  g.num_glyphs = 4;
  // Glyph 0 empty; glyph 1 two contours, the second of 0 points; glyph 2 a
  // composite with contour count -2 and instructions; glyph 3 empty.
  put16(g.n_contour, 0);
  put16(g.n_contour, 2);
  put16(g.n_contour, static_cast<uint16_t>(-2));
  put16(g.n_contour, 0);
  // A zero-point contour is accepted beside one with points, whereas GlyfRefusals shows a glyph
  // whose only contour has no points being refused.
  g.n_points = {2, 0};
  g.flags = {11, 11};
  g.glyphs = {1, 1, 2, 1};  // two dx, instruction length 2 (simple), then 1 (composite)
  // One stream serves all glyphs in order: the simple glyph takes the first two bytes, the
  // composite the third.
  g.instructions = {0xAA, 0xBB, 0xCC};
  // Composite: flags 0x0120 (more components, instructions), glyph 1, args;
  // then 0x0001 (word args), glyph 1, args.
  g.composite = {0x01, 0x20, 0, 1, 5, 6, 0x00, 0x01, 0, 1, 0, 7, 0, 8};
  // Bits run from the high end of each byte, so glyph 2 is 0x80 >> 2 = 0x20.
  g.bbox = {0x20, 0, 0, 0};  // glyph 2 has a box
  append(g.bbox, {1, 2, 3, 4, 5, 6, 7, 8});
  auto r = media::reconstruct_glyf_loca(g.build());
  ASSERT_TRUE(r) << r.error();
  const Bytes& glyf = r->glyf;
  std::vector<uint32_t> loca;
  // Doubles the halved short offsets back into byte positions; four glyphs need five entries, the
  // last being the end of glyf.
  for (size_t i = 0; i < r->loca.size(); i += 2) loca.push_back(2u * get16(r->loca, i));
  ASSERT_EQ(loca.size(), 5u);
  EXPECT_EQ(loca[0], 0u);
  EXPECT_EQ(loca[1], 0u);
  // Simple glyph: points (1, 0), (2, 0); end points 1, 1.
  EXPECT_EQ(get16(glyf, 0), 2);
  // Bytes 2 and 6 are xMin and xMax, computed from the points since this glyph has no explicit
  // box.
  EXPECT_EQ(get16(glyf, 2), 1);
  EXPECT_EQ(get16(glyf, 6), 2);
  EXPECT_EQ(get16(glyf, 10), 1);
  EXPECT_EQ(get16(glyf, 12), 1);
  EXPECT_EQ(get16(glyf, 14), 2);
  EXPECT_EQ(glyf[16], 0xAA);
  // Composite record, copied through.
  size_t c = loca[2];
  Bytes composite(glyf.begin() + static_cast<std::ptrdiff_t>(c), glyf.begin() + static_cast<std::ptrdiff_t>(loca[3]));
  // Contour count -2 stays as it is instead of becoming -1, followed by the box, both components,
  // instruction length 1 and its byte. That makes 27 bytes, hence the padding zero.
  Bytes want = {0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0x20, 0, 1, 5, 6, 0x00, 0x01, 0, 1, 0, 7, 0, 8, 0, 1, 0xCC};
  want.push_back(0);
  EXPECT_EQ(composite, want);
  EXPECT_EQ(loca[3], loca[4]);
  EXPECT_EQ(loca[4], glyf.size());
}

TEST(WoffTest, NoGlyphs) {
  for (uint16_t format : {0, 1}) {
    GlyfStreams g;
    g.index_format = format;
    auto r = media::reconstruct_glyf_loca(g.build());
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->glyf.empty());
    // The offset list has one entry more than there are glyphs, so even an empty font has one: 4
    // bytes in the long format, 2 in the short.
    EXPECT_EQ(r->loca, Bytes(format ? 4 : 2, 0));
  }
}

TEST(WoffTest, GlyfRefusals) {
  // Each case starts from a fresh valid glyph and spoils one thing, so the message can be traced
  // to that change.
  auto with = [](auto change) {
    GlyfStreams g = example_glyph();
    change(g);
    auto r = media::reconstruct_glyf_loca(g.build());
    return r ? std::string("ok") : r.error();
  };
  // One byte short of the 36-byte header.
  EXPECT_EQ(media::reconstruct_glyf_loca(Bytes(35)).error(), "glyf hdr");
  {
    // A byte that no stream size accounts for is refused, not ignored.
    Bytes t = example_glyph().build();
    t.push_back(0);
    auto r = media::reconstruct_glyf_loca(t);
    EXPECT_EQ(r.error(), "glyf streams do not account for the table: hdr=36 streams=" +
                             std::to_string(t.size() - 36 - 1) + " len=" + std::to_string(t.size()));
  }
  EXPECT_EQ(with([](GlyfStreams& g) { g.bbox = {0, 0, 0}; }), "bbox bitmap out of range");
  EXPECT_EQ(with([](GlyfStreams& g) { g.n_points = {0}; }), "bad point count");
  EXPECT_EQ(with([](GlyfStreams& g) { g.flags.pop_back(); }), "stream exhausted");
  EXPECT_EQ(with([](GlyfStreams& g) { g.glyphs.pop_back(); }), "255u16 out of range");
  // 253 announces a two-byte value but one byte follows; in the next case 254 announces one byte
  // and nothing follows.
  EXPECT_EQ(with([](GlyfStreams& g) { g.glyphs.back() = 253; g.glyphs.push_back(0); }), "255u16 word out of range");
  EXPECT_EQ(with([](GlyfStreams& g) { g.glyphs.back() = 254; }), "255u16 byte out of range");
  EXPECT_EQ(with([](GlyfStreams& g) { g.glyphs.back() = 1; }), "stream exhausted");  // no instruction byte
  EXPECT_EQ(with([](GlyfStreams& g) { g.bbox[0] = 0x80; }), "stream exhausted");    // box missing
  EXPECT_EQ(with([](GlyfStreams& g) {
              g.n_contour = {0, 0};
              g.bbox[0] = 0x80;
            }),
            "empty glyph with explicit bbox");
  // 0xFFFF is contour count -1, a composite. Its box cannot be derived from points of its own, so
  // an explicit one is required.
  EXPECT_EQ(with([](GlyfStreams& g) { g.n_contour = {0xFF, 0xFF}; }), "composite glyph without bbox");
  EXPECT_EQ(with([](GlyfStreams& g) {
              g.n_contour = {0xFF, 0xFF};
              g.bbox[0] = 0x80;
              append(g.bbox, Bytes(8));
              // A component begins with 2 bytes of flags and 2 of glyph index, so 3 bytes run out
              // inside it.
              g.composite = {0, 0, 0};
            }),
            "stream exhausted");
}

TEST(WoffTest, Base128Numbers) {
  // 81 00 is (1 << 7) + 0 = 128. 8F FF FF FF 7F fills exactly 32 bits, while a first byte of 90
  // would need 16 << 28, one bit too many. Five bytes that all ask for another are too long.
  struct Case {
    Bytes bytes;
    std::string result;
  } cases[] = {
      {{0x3F}, "63"},
      {{0x81, 0x00}, "128"},
      {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, "4294967295"},
      {{}, "base128 out of range"},
      {{0x81}, "base128 out of range"},
      {{0x80, 0x01}, "base128 leading zero"},
      {{0x90, 0x80, 0x80, 0x80, 0x00}, "base128 overflow"},
      {{0x81, 0x80, 0x80, 0x80, 0x80}, "base128 too long"},
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    auto r = media::read_uint_base128(c.bytes, pos);
    EXPECT_EQ(r ? std::to_string(*r) : r.error(), c.result);
    if (r) {
      // On success the position must have moved past every byte of the number.
      EXPECT_EQ(pos, c.bytes.size());
    }
  }
}

Bytes head_table() {
  // Everything but the magic number is zero, including indexToLocFormat at byte 50, so the table
  // starts out declaring short offsets.
  Bytes head(54, 0);
  head[12] = 0x5F;  // magic number 0x5F0F3CF5
  head[13] = 0x0F;
  head[14] = 0x3C;
  head[15] = 0xF5;
  return head;
}

TEST(WoffTest, Woff2Refusals) {
  Bytes glyf = example_glyph().build();
  // The directory entry takes 2 bytes, a flags byte and a length, so the stream starts at byte 50.
  Bytes valid = make_woff2({{"cmap", 0, {1, 2, 3, 4}, 4}});
  Bytes short_file = valid;
  short_file.resize(47);
  Bytes too_many = valid;
  // Makes the count 0x0201 = 513.
  too_many[12] = 2;
  too_many[13] = 1;
  Bytes no_dir(valid.begin(), valid.begin() + 50);  // one entry of two
  no_dir[13] = 2;
  Bytes cut_tag = make_woff2({{"abcd", 0, {}, 0}});
  // Keeps the flags byte and two of the four tag bytes.
  cut_tag.resize(48 + 3);
  // A stream size of zero keeps the shortened file from also failing on the stream's range.
  cut_tag[20] = cut_tag[21] = cut_tag[22] = cut_tag[23] = 0;
  Bytes blob_past = valid;
  blob_past[23] += 1;
  Bytes bad_stream = {0x11};
  Bytes mismatch_stream = brotli_store({1, 2, 3});
  // The mismatch stream holds 3 bytes where the directory adds up to 4. Version 1 on name is
  // accepted as a plain copy if both lengths agree, while on hmtx it is refused.
  struct Case {
    Bytes file;
    std::string error;
  } cases[] = {
      {short_file, "not a WOFF2 font"},
      {too_many, "implausible WOFF2 table count"},
      {no_dir, "dir out of range"},
      {cut_tag, "dir tag"},
      {blob_past, "compressed blob out of range"},
      {make_woff2({{"cmap", 0, {1, 2, 3, 4}, 4}}, &bad_stream), "brotli: reserved window bits"},
      {make_woff2({{"cmap", 0, {1, 2, 3, 4}, 4}}, &mismatch_stream), "decompressed 3 != directory total 4"},
      {make_woff2({{"loca", 0, {}, 0}, {"glyf", 0, glyf, 0}}), "transformed loca before glyf"},
      {make_woff2({{"hmtx", 1, {1, 2}, 2}}), "transformed hmtx not supported yet"},
      {make_woff2({{"name", 1, {1, 2}, 3}}), "untransformed table length mismatch"},
      {make_woff2({{"name", 1, {1, 2}, 2}}), "ok"},
      {make_woff2({{"glyf", 3, {1, 2}, 2}, {"loca", 3, {0, 0}, 2}}), "ok"},  // null transform: copied
      {make_woff2({{"glyf", 0, Bytes(10), 0}}), "glyf hdr"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(media::woff2_to_sfnt(c.file)), c.error);

  // Trailing data after the stream is ignored; a transformed glyf rebuilds.
  Bytes font = make_woff2({{"head", 0, head_table(), 54}, {"glyf", 0, glyf, 0}, {"loca", 0, {}, 0}});
  font.insert(font.end(), {9, 9, 9});
  auto out = media::woff2_to_sfnt(font);
  ASSERT_TRUE(out) << out.error();
  Sfnt s = parse_sfnt(*out);
  EXPECT_EQ(s.tables["glyf"], media::reconstruct_glyf_loca(glyf)->glyf);
  // glyf claims an original length of 0, yet the rebuilt 24 bytes are used and loca ends at 24 / 2
  // = 12.
  EXPECT_EQ(s.tables["loca"], (Bytes{0, 0, 0, 12}));
  EXPECT_EQ(s.tables["head"], head_table());
}

TEST(WoffTest, LargeGlyfTakesLongLoca) {
  // 12000 copies of the example glyph (24 bytes each): 288000 bytes of glyf,
  // past the 131070 that short offsets reach.
  GlyfStreams one = example_glyph();
  GlyfStreams g;
  g.num_glyphs = 12000;
  // One bit per glyph in whole 32-bit words: 12031 / 32 = 375 words, 1500 bytes, all clear.
  g.bbox.assign(4 * ((g.num_glyphs + 31) / 32), 0);
  for (int i = 0; i < g.num_glyphs; ++i) {
    append(g.n_contour, one.n_contour);
    append(g.n_points, one.n_points);
    append(g.flags, one.flags);
    append(g.glyphs, one.glyphs);
  }
  auto r = media::reconstruct_glyf_loca(g.build());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->long_loca);
  // The source asked for the short format, so the long result counts as widened.
  EXPECT_TRUE(r->widened_loca);
  ASSERT_EQ(r->loca.size(), 4u * 12001);
  EXPECT_EQ(get32(r->loca, 4 * 12000), 12000u * 24);
  EXPECT_EQ(get32(r->loca, 4 * 7000), 7000u * 24);

  Bytes font = make_woff2({{"head", 0, head_table(), 54}, {"glyf", 0, g.build(), 0}, {"loca", 0, {}, 0}});
  auto out = media::woff2_to_sfnt(font);
  ASSERT_TRUE(out) << out.error();
  Sfnt s = parse_sfnt(*out);
  // The head table went in with 0 here; the converter has to change it to 1, or readers would take
  // the long offsets for short ones.
  EXPECT_EQ(get16(s.tables["head"], 50), 1);  // indexToLocFormat
  EXPECT_EQ(s.tables["loca"], r->loca);
  expect_valid_records(s);

  Bytes headless = make_woff2({{"glyf", 0, g.build(), 0}, {"loca", 0, {}, 0}});
  // Without head there is nowhere to record the long format, so the font is refused.
  EXPECT_EQ(error_of(media::woff2_to_sfnt(headless)), "long loca without a head table");
}

TEST(WoffTest, FontSizeIsBounded) {
  // Tables claiming more than the bound are refused before anything is decoded.
  Bytes big = make_woff2({{"cmap", 0, {}, 0x7FFFFFFF}, {"name", 0, {}, 0x7FFFFFFF}});
  // The two claims add up to 0xFFFFFFFE, which still fits in 32 bits, so the refusal does not
  // depend on a wrapped sum.
  EXPECT_EQ(error_of(media::woff2_to_sfnt(big)), "WOFF2 font too large");
}

}  // namespace
