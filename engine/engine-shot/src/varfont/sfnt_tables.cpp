/*
 * Reads and writes the table directory of an sfnt font file, and extracts a tracking curve from
 * its trak table. read_table_directory accepts a file only if each record's bytes lie inside it,
 * so callers can cut subspans from the records without checking again. write_sfnt goes the other
 * way, from loose tables to a sorted, padded file with checksums.
 */
#include <algorithm>

#include "fonts/font_bytes.h"
#include "shot/varfont.h"

namespace shot {

namespace {

// OpenType "Calculating checksums": big-endian u32 words, the last zero-padded.
uint32_t sfnt_table_checksum(std::span<const uint8_t> table) {
  // The sum wraps modulo 2^32. Bytes 00 01 00 00 01 give 0x00010000 + 0x01000000 = 0x01010000.
  uint32_t sum = 0;
  for (size_t i = 0; i < table.size(); i += 4) {
    uint32_t word = 0;
    for (size_t j = 0; j < 4; ++j) word = word << 8 | (i + j < table.size() ? table[i + j] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

// The pointer refers into the directory, so it holds only while that vector lives unchanged. With
// duplicate tags the first record wins.
const TableRecord* find_table_record(const std::vector<TableRecord>& directory, uint32_t tag) {
  for (const TableRecord& r : directory)
    if (r.tag == tag) return &r;
  return nullptr;
}

std::optional<std::vector<TableRecord>> read_table_directory(std::span<const uint8_t> file) {
  if (file.size() < 12) return std::nullopt;
  const uint16_t tables = *font_u16_at(file, 4);
  std::vector<TableRecord> records;
  records.reserve(tables);
  for (uint16_t i = 0; i < tables; ++i) {
    // Records of 16 bytes follow the 12-byte header. The checksum at +4 is not read, and one bad
    // record rejects the whole file.
    const uint64_t at = 12 + uint64_t{16} * i;
    auto tag = font_u32_at(file, at);
    auto offset = font_u32_at(file, at + 8);
    auto length = font_u32_at(file, at + 12);
    if (!tag || !offset || !length || !font_bytes_hold(file, *offset, *length)) return std::nullopt;
    records.push_back({*tag, *offset, *length});
  }
  return records;
}

std::optional<TrackingCurve> read_tracking(std::span<const uint8_t> file) {
  auto directory = read_table_directory(file);
  if (!directory) return std::nullopt;
  const TableRecord* trak_record = find_table_record(*directory, font_tag("trak"));
  const TableRecord* head_record = find_table_record(*directory, font_tag("head"));
  if (!trak_record || trak_record->length < 8 || !head_record) return std::nullopt;
  const auto trak = file.subspan(trak_record->offset, trak_record->length);
  const auto head = file.subspan(head_record->offset, head_record->length);
  if (font_u32_at(trak, 0) != 0x00010000u) return std::nullopt;
  const uint16_t horiz = *font_u16_at(trak, 6);
  // A zero offset means there is no horizontal tracking data.
  if (horiz == 0) return std::nullopt;
  auto tracks = font_u16_at(trak, horiz);
  auto sizes = font_u16_at(trak, uint64_t{horiz} + 2);
  auto size_table = font_u32_at(trak, uint64_t{horiz} + 4);
  auto units_per_em = font_u16_at(head, 18);
  if (!tracks || !sizes || !size_table || !units_per_em) return std::nullopt;
  std::vector<float> point_sizes(*sizes);
  for (uint16_t i = 0; i < *sizes; ++i) {
    // size_table, like values_at below, counts from the start of trak, not from the horizontal
    // data.
    auto fixed = font_u32_at(trak, uint64_t{*size_table} + uint64_t{4} * i);
    if (!fixed) return std::nullopt;
    // Sizes are signed 16.16 fixed point: 0x000C0000 is 12.0.
    point_sizes[i] = static_cast<float>(static_cast<double>(static_cast<int32_t>(*fixed)) / 65536.0);
  }
  for (uint16_t t = 0; t < *tracks; ++t) {
    const uint64_t entry = uint64_t{horiz} + 8 + uint64_t{8} * t;
    auto value = font_u32_at(trak, entry);
    auto values_at = font_u16_at(trak, entry + 6);
    if (!value || !values_at) return std::nullopt;
    if (*value != 0) continue;  // only the normal track
    TrackingCurve curve;
    curve.units_per_em = *units_per_em;
    for (uint16_t i = 0; i < *sizes; ++i) {
      auto v = font_u16_at(trak, uint64_t{*values_at} + uint64_t{2} * i);
      if (!v) return std::nullopt;
      curve.points.emplace_back(point_sizes[i], static_cast<int16_t>(*v));
    }
    // Puts the points in ascending size order; equal sizes keep their file order.
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return curve;
  }
  return std::nullopt;
}

std::vector<uint8_t> write_sfnt(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables) {
  // Readers may binary-search the directory, so it must be in ascending tag order.
  std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const uint16_t n = static_cast<uint16_t>(tables.size());
  // Ends as the base-2 logarithm of n, rounded down: 10 tables give selector 3, search range 128
  // and range shift 160 - 128 = 32.
  uint16_t selector = 0;
  while (selector < 15 && (2u << selector) <= n) ++selector;
  const uint16_t search_range = static_cast<uint16_t>(16u << selector);
  std::vector<uint8_t> out;
  append_font_u32(out, 0x00010000u);
  append_font_u16(out, n);
  append_font_u16(out, search_range);
  append_font_u16(out, selector);
  append_font_u16(out, static_cast<uint16_t>(16u * n - search_range));
  // Table data starts right after the directory, at byte 172 for 10 tables. Offsets advance by
  // padded sizes and must match the padding in the second loop, while the recorded length stays
  // unpadded.
  uint64_t offset = 12 + uint64_t{16} * n;
  for (const auto& [tag, bytes] : tables) {
    append_font_u32(out, tag);
    append_font_u32(out, sfnt_table_checksum(bytes));
    append_font_u32(out, static_cast<uint32_t>(offset));
    append_font_u32(out, static_cast<uint32_t>(bytes.size()));
    offset += (bytes.size() + 3) & ~size_t{3};
  }
  out.reserve(static_cast<size_t>(offset));
  for (const auto& [tag, bytes] : tables) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

}  // namespace shot
