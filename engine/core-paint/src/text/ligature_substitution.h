// Ligatures from an OpenType 'GSUB' table: the ligature substitution lookups
// (type 4, also inside extension lookups, type 7) of the 'liga' feature,
// which shapers apply by default (CSS Fonts 4 §6.4: common ligatures on).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "opentype_layout.h"

namespace paint {

class LigatureSubstitution {
 public:
  // Reads the table's script and feature lists once; a table that is cut
  // short or has no 'liga' feature gives a reader with no lookups.
  explicit LigatureSubstitution(std::vector<uint8_t> gsub);

  bool empty() const { return subtables_.empty(); }
  // Whether some ligature starts with the glyph (a quick test before apply).
  bool may_start(uint32_t glyph) const;

  // The glyph the sequence starts with after the lookups ran in lookup-list
  // order at its first place, and how many of the given glyphs it stands
  // for (1, the first glyph itself, when no ligature forms).
  struct Result {
    uint32_t glyph = 0;
    uint32_t length = 1;
  };
  Result apply(std::span<const uint32_t> glyphs) const;

 private:
  // The ligature of one subtable at the start of `glyphs`, if it has one:
  // the ligature glyph and how many glyphs it replaces.
  std::optional<Result> subtable_ligature(uint32_t offset, std::span<const uint32_t> glyphs) const;

  std::vector<uint8_t> table_;
  std::vector<LookupSubtable> subtables_;  // the LigatureSubst subtables
  std::vector<uint32_t> starts_;           // every glyph a covered ligature set starts with, sorted
};

}  // namespace paint
