// WOFF 2.0 (W3C WOFF File Format 2.0) back to sfnt: header, table directory,
// the Brotli-compressed table stream and the glyf/loca transform. One font
// per file; the hmtx transform, collections, metadata and private data are
// not supported.
#include "woff/woff2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "media/brotli.h"
#include "media/woff.h"
#include "woff/big_endian.h"
#include "woff/glyf_reconstruction.h"
#include "woff/sfnt_writer.h"
#include "woff/woff2_known_tags.h"

namespace media {

// Seven bits per byte, highest group first, with the high bit set on every byte but the last:
// 0x81, 0x00 decodes to 128.
base::Result<uint32_t> read_uint_base128(std::span<const uint8_t> data, size_t& position) {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    if (position >= data.size()) return base::fail("base128 out of range");
    uint8_t b = data[position++];
    // A leading 0x80 adds only zero bits and would give one number several encodings. Zero itself
    // is the single byte 0x00.
    if (i == 0 && b == 0x80) return base::fail("base128 leading zero");
    if (i == 4) {
      // The coming shift by 7 fits 32 bits only while value is below 2^25. The largest accepted
      // input, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, gives 0xFFFFFFFF.
      if (value > 0x1FFFFFF) return base::fail("base128 overflow");  // first group above 15
      if (b & 0x80) return base::fail("base128 too long");
    }
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return value;
  }
  return base::fail("base128 too long");
}

namespace {

constexpr size_t kWoff2HeaderSize = 48;
constexpr const char* kTooLarge = "WOFF2 font too large";

using Tag = std::array<uint8_t, 4>;

// transform_length is the table's size inside the decompressed stream, which is what slices it;
// orig_length is the size the directory declares for the finished table.
struct Woff2TableEntry {
  Tag tag;
  uint32_t orig_length;
  uint32_t transform_length;
  bool transformed;
};

bool tag_is(const Tag& tag, const char* name) { return std::memcmp(tag.data(), name, 4) == 0; }

// Entries vary in length, so the directory's end is known only after parsing it. On success
// position stands at the first byte of the compressed data.
base::Result<std::vector<Woff2TableEntry>> read_directory(std::span<const uint8_t> data, unsigned num_tables,
                                                          size_t& position) {
  std::vector<Woff2TableEntry> entries;
  entries.reserve(num_tables);
  for (unsigned i = 0; i < num_tables; ++i) {
    if (position >= data.size()) return base::fail("dir out of range");
    uint8_t flags = data[position++];
    unsigned index = flags & 63;
    unsigned version = flags >> 6;
    Woff2TableEntry e{};
    if (index == 63) {
      // Index 63 means the tag is spelled out in the next four bytes. position never exceeds
      // data.size() here, so the subtraction cannot wrap.
      if (data.size() - position < 4) return base::fail("dir tag");
      std::copy_n(data.data() + position, 4, e.tag.begin());
      position += 4;
    } else {
      std::copy_n(kWoff2KnownTags[index], 4, e.tag.begin());
    }
    // glyf and loca use version 0 for their transform; other tables version 0
    // for none (WOFF 2.0 section 5.1).
    bool glyf_or_loca = tag_is(e.tag, "glyf") || tag_is(e.tag, "loca");
    e.transformed = glyf_or_loca ? version == 0 : version != 0;
    auto orig = read_uint_base128(data, position);
    if (!orig) return base::fail(orig.error());
    // A second length is present only for transformed tables; for the others both fields take the
    // same value.
    e.orig_length = e.transform_length = *orig;
    if (e.transformed) {
      auto length = read_uint_base128(data, position);
      if (!length) return base::fail(length.error());
      e.transform_length = *length;
    }
    entries.push_back(e);
  }
  return entries;
}

// Sets indexToLocFormat (offset 50 of head) to 1 for a loca rebuilt with long
// offsets.
base::Result<void> mark_long_loca(std::vector<SfntTable>& tables) {
  for (SfntTable& t : tables) {
    if (!tag_is(t.tag, "head")) continue;
    // A head too short to hold the field leaves the loop and ends in the same failure as a missing
    // one.
    if (t.data.size() < 54) break;
    t.data[50] = 0;
    t.data[51] = 1;
    return {};
  }
  return base::fail("long loca without a head table");
}

}  // namespace

base::Result<std::vector<uint8_t>> woff2_to_sfnt(std::span<const uint8_t> data) {
  if (data.size() < kWoff2HeaderSize || std::memcmp(data.data(), "wOF2", 4) != 0) return base::fail("not a WOFF2 font");
  unsigned num_tables = load_u16be(data.data() + 12);
  if (num_tables < 1 || num_tables > 512) return base::fail("implausible WOFF2 table count");
  uint32_t compressed_size = load_u32be(data.data() + 20);

  size_t position = kWoff2HeaderSize;
  auto entries = read_directory(data, num_tables, position);
  if (!entries) return base::fail(entries.error());
  // The directory readers advance position only past bytes they have checked, so this subtraction
  // cannot wrap either.
  if (compressed_size > data.size() - position) return base::fail("compressed blob out of range");

  uint64_t total = 0;
  for (const Woff2TableEntry& e : *entries) total += e.transform_length;
  // The stream may not decode to more than the tables it holds, and no font
  // may exceed the web-font bound: decoding is limited by both.
  if (total > kMaxWebFontBytes) return base::fail(kTooLarge);
  auto stream = brotli_decompress(data.subspan(position, compressed_size), static_cast<size_t>(total));
  if (!stream) return base::fail(stream.error());  // the decoder's texts begin "brotli: "
  // The limit stops output longer than the directory total; this catches output that is shorter.
  // Together they make the slices below cover the stream exactly.
  if (stream->size() != total)
    return base::fail("decompressed " + std::to_string(stream->size()) + " != directory total " +
                      std::to_string(total));

  std::vector<SfntTable> tables;
  tables.reserve(entries->size());
  // Outlives the loop pass that fills it: a transformed loca takes its bytes from here, not from
  // its own slice, so glyf has to come earlier in the directory.
  std::optional<GlyfLoca> rebuilt;
  uint64_t offset = 0;
  // Tables lie back to back in directory order, so offset must advance by transform_length for
  // every entry, even for a loca whose slice goes unused.
  for (const Woff2TableEntry& e : *entries) {
    if (offset + e.transform_length > stream->size()) return base::fail("table slice");
    std::span<const uint8_t> slice(stream->data() + offset, e.transform_length);
    SfntTable table{e.tag, 0, {}};
    if (e.transformed && tag_is(e.tag, "glyf")) {
      auto r = reconstruct_glyf_loca(slice);
      if (!r) return base::fail(r.error());
      rebuilt = std::move(*r);
      table.data = rebuilt->glyf;
    } else if (e.transformed && tag_is(e.tag, "loca")) {
      if (!rebuilt) return base::fail("transformed loca before glyf");
      table.data = rebuilt->loca;
    } else if (e.transformed && tag_is(e.tag, "hmtx")) {
      return base::fail("transformed hmtx not supported yet");
    } else {
      if (e.transform_length != e.orig_length) return base::fail("untransformed table length mismatch");
      table.data.assign(slice.begin(), slice.end());
    }
    tables.push_back(std::move(table));
    offset += e.transform_length;
  }
  // Waits until all tables are collected, because head may stand before or after glyf in the
  // directory.
  if (rebuilt && rebuilt->widened_loca) {
    if (auto r = mark_long_loca(tables); !r) return base::fail(r.error());
  }

  // Sorting by tag has to follow the slicing, which depends on directory order. Tables with equal
  // tags keep their relative order.
  std::stable_sort(tables.begin(), tables.end(),
                   [](const SfntTable& a, const SfntTable& b) { return a.tag < b.tag; });
  // Checksums come after the head change above, or the one for head would describe its old bytes.
  for (SfntTable& t : tables) t.checksum = sfnt_checksum(t.data);
  return write_sfnt(data.subspan<4, 4>(), tables, kTooLarge);
}

}  // namespace media
