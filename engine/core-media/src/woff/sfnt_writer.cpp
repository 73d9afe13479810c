/*
 * Assembles a font file in memory and computes the checksums its table records carry. write_sfnt
 * first sizes the result, then writes the records with offsets predicted from padded lengths, then
 * the data in the same order. It copies each stored checksum as given, so callers must set it
 * beforehand.
 */
#include "woff/sfnt_writer.h"

#include <bit>

#include "media/woff.h"
#include "woff/big_endian.h"

namespace media {

uint32_t sfnt_checksum(std::span<const uint8_t> data) {
  uint32_t sum = 0;
  size_t whole = data.size() & ~size_t{3};
  for (size_t i = 0; i < whole; i += 4) sum += load_u32be(data.data() + i);
  // Padding in a local buffer avoids reading past the end of data.
  if (whole < data.size()) {
    uint8_t last[4] = {};
    for (size_t i = whole; i < data.size(); ++i) last[i - whole] = data[i];
    sum += load_u32be(last);
  }
  return sum;
}

base::Result<std::vector<uint8_t>> write_sfnt(std::span<const uint8_t, 4> flavor, std::span<const SfntTable> tables,
                                              std::string_view too_large) {
  const size_t n = tables.size();
  uint64_t size = 12 + 16 * uint64_t{n};
  for (const SfntTable& t : tables) size += (uint64_t{t.data.size()} + 3) & ~uint64_t{3};
  if (size > kMaxWebFontBytes) return base::fail(too_large);

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(size));
  out.insert(out.end(), flavor.begin(), flavor.end());
  // Offset table: entrySelector = floor(log2 n), searchRange = 16 * 2^entrySelector.
  unsigned entry_selector = n == 0 ? 0 : static_cast<unsigned>(std::bit_width(n) - 1);
  // Ten tables give entry_selector 3, search_range 128 and a remainder of 160 - 128 = 32.
  unsigned search_range = 16u << entry_selector;
  append_u16be(out, static_cast<uint16_t>(n));
  append_u16be(out, static_cast<uint16_t>(search_range));
  append_u16be(out, static_cast<uint16_t>(entry_selector));
  append_u16be(out, static_cast<uint16_t>(n * 16 - search_range));
  uint32_t offset = static_cast<uint32_t>(12 + 16 * n);
  for (const SfntTable& t : tables) {
    out.insert(out.end(), t.tag.begin(), t.tag.end());
    append_u32be(out, t.checksum);
    append_u32be(out, offset);
    append_u32be(out, static_cast<uint32_t>(t.data.size()));
    offset += static_cast<uint32_t>((t.data.size() + 3) & ~size_t{3});
  }
  for (const SfntTable& t : tables) {
    out.insert(out.end(), t.data.begin(), t.data.end());
    // Must round as the offset loop does. Aligning the total size works because the 12 + 16 * n
    // bytes before the data are a multiple of 4.
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

}  // namespace media
