// Pair kerning from an OpenType 'GPOS' table: the pair-adjustment lookups
// (type 2, also inside extension lookups, type 9) of the 'kern' feature, as
// a shaper applies them to two adjacent glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "opentype_layout.h"

namespace paint {

class PairKerning {
 public:
  // Reads the table's script and feature lists once; a table that is cut
  // short or has no 'kern' feature gives a reader with no lookups.
  explicit PairKerning(std::vector<uint8_t> gpos);

  bool empty() const { return subtables_.empty(); }
  // The change of the pair's advance width in font units: the first glyph's
  // and the second's x-advance adjustments, summed over the lookups (each
  // lookup gives the value of its first subtable that holds the pair).
  int32_t adjustment(uint32_t left_glyph, uint32_t right_glyph) const;

 private:
  std::optional<int32_t> subtable_adjustment(uint32_t offset, uint32_t left, uint32_t right) const;

  std::vector<uint8_t> table_;
  std::vector<LookupSubtable> subtables_;  // the PairPos subtables
};

}  // namespace paint
