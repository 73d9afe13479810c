// Applies a 'gvar' table to a simple glyph, both from the input: the first
// two bytes give the glyph record's length, the record follows, and the rest
// is the table. The deltas must come back for every point or not at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shot/gvar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t record_length = std::min<size_t>(size_t{data[0]} << 8 | data[1], size - 2);
  const std::span<const uint8_t> record(data + 2, record_length);
  const std::span<const uint8_t> table(data + 2 + record_length, size - 2 - record_length);
  auto glyph = shot::parse_simple_glyph(record);
  auto header = shot::parse_gvar_header(table);
  if (!glyph || !header) return 0;
  const float coords[] = {0.5f, -0.25f, 1.0f};
  for (uint16_t g = 0; g < std::min<uint16_t>(header->glyph_count, 4); ++g) {
    uint64_t budget = uint64_t{1} << 24;
    auto deltas = shot::apply_gvar(*header, g, coords, *glyph, &budget);
    if (deltas && deltas->size() != glyph->points.size() + 4) std::abort();
  }
  return 0;
}
