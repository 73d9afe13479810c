#pragma once
// Writes an sfnt font (OpenType font file layout): offset table, table
// records, then each table's data padded with zeros to a multiple of 4.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace media {

struct SfntTable {
  std::array<uint8_t, 4> tag;
  uint32_t checksum;
  std::vector<uint8_t> data;
};

// The OpenType table checksum: the sum modulo 2^32 of the big-endian u32
// words of the data, the last one completed with zero bytes.
uint32_t sfnt_checksum(std::span<const uint8_t> data);

// Records and data follow the order of `tables`. Fails with `too_large` when
// the font would exceed kMaxWebFontBytes.
base::Result<std::vector<uint8_t>> write_sfnt(std::span<const uint8_t, 4> flavor, std::span<const SfntTable> tables,
                                              std::string_view too_large);

}  // namespace media
