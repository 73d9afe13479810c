/*
 * Finds how much a pair of glyphs changes the advance width, by reading the 'GPOS' bytes anew for
 * each pair. The constructor collects the offsets of the pair subtables once; adjustment then
 * walks them in order and asks subtable_adjustment for each. That checks the left glyph's coverage
 * first, then searches a list of pairs (format 1) or a matrix of glyph classes (format 2). No
 * value means "try the next subtable", while a value of 0 is an answer and settles the lookup.
 */
#include "pair_kerning.h"

#include <algorithm>
#include <bit>

namespace paint {

namespace {

// The glyph's class in a ClassDef table; glyphs it does not list are class 0.
uint32_t gpos_glyph_class(const OpenTypeReader& r, uint32_t at, uint32_t glyph) {
  const auto format = r.u16(at);
  if (format == 1) {
    const auto start = r.u16(at + 2), count = r.u16(at + 4);
    // The test against start comes first, because the unsigned subtraction after it would wrap for
    // a smaller glyph.
    if (!start || !count || glyph < *start || glyph - *start >= *count) return 0;
    return r.u16(at + 6 + uint64_t{2} * (glyph - *start)).value_or(0);
  }
  if (format == 2) {
    const auto count = r.u16(at + 2);
    if (!count) return 0;
    uint32_t lo = 0, hi = *count;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const uint64_t rec = at + 4 + uint64_t{6} * mid;
      const auto start = r.u16(rec), end = r.u16(rec + 2), klass = r.u16(rec + 4);
      if (!start || !end || !klass) return 0;
      if (glyph < *start) hi = mid;
      else if (glyph > *end) lo = mid + 1;
      else return *klass;
    }
  }
  return 0;
}

// A ValueRecord's size and the x-advance field in it (fields are 16-bit, in
// the order of the format's bits; bit 2 is XAdvance).
uint32_t gpos_value_record_size(uint16_t format) { return 2 * static_cast<uint32_t>(std::popcount(format & 0xFFu)); }
// Fields whose bits are not set take no space, so the offset is two bytes for each lower bit set.
// Format 0x5 makes a 4-byte record with the x-advance at byte 2.
int32_t gpos_x_advance(const OpenTypeReader& r, uint64_t at, uint16_t format) {
  if (!(format & 0x4)) return 0;
  return r.s16(at + 2 * static_cast<uint32_t>(std::popcount(format & 0x3u))).value_or(0);
}

}  // namespace

// table_ must stay declared before subtables_, as members are initialised in that order and the
// walk reads table_. The subtables are kept as offsets, so they do not point into the vector.
PairKerning::PairKerning(std::vector<uint8_t> gpos)
    : table_(std::move(gpos)), subtables_(feature_subtables(OpenTypeReader{table_}, "kern", 2, 9)) {}

std::optional<int32_t> PairKerning::subtable_adjustment(uint32_t at, uint32_t left, uint32_t right) const {
  const OpenTypeReader r{table_};
  const auto format = r.u16(at), coverage = r.u16(at + 2), format1 = r.u16(at + 4), format2 = r.u16(at + 6);
  if (!format || !coverage || !format1 || !format2) return std::nullopt;
  const auto covered = coverage_index(r, at + *coverage, left);
  if (!covered) return std::nullopt;
  const uint32_t size1 = gpos_value_record_size(*format1), size2 = gpos_value_record_size(*format2);
  if (*format == 1) {
    const auto sets = r.u16(at + 8);
    if (!sets || *covered >= *sets) return std::nullopt;
    const auto set_offset = r.u16(at + 10 + uint64_t{2} * *covered);
    if (!set_offset) return std::nullopt;
    const uint64_t set = uint64_t{at} + *set_offset;
    const auto pairs = r.u16(set);
    if (!pairs) return std::nullopt;
    // Records hold the second glyph and both values, so their size depends on the two value
    // formats.
    const uint64_t record_size = 2 + size1 + size2;
    uint32_t lo = 0, hi = *pairs;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const uint64_t rec = set + 2 + record_size * mid;
      const auto second = r.u16(rec);
      if (!second) return std::nullopt;
      if (*second == right) return gpos_x_advance(r, rec + 2, *format1) + gpos_x_advance(r, rec + 2 + size1, *format2);
      if (*second < right) lo = mid + 1; else hi = mid;
    }
    return std::nullopt;
  }
  if (*format == 2) {
    const auto class_def1 = r.u16(at + 8), class_def2 = r.u16(at + 10), count1 = r.u16(at + 12),
               count2 = r.u16(at + 14);
    if (!class_def1 || !class_def2 || !count1 || !count2) return std::nullopt;
    const uint32_t c1 = gpos_glyph_class(r, at + *class_def1, left), c2 = gpos_glyph_class(r, at + *class_def2, right);
    if (c1 >= *count1 || c2 >= *count2) return std::nullopt;
    // The matrix is stored row by row, one row for each left class. With count2 = 3, classes 1 and
    // 2 give record 1 × 3 + 2 = 5.
    const uint64_t rec = at + 16 + (uint64_t{c1} * *count2 + c2) * (size1 + size2);
    return gpos_x_advance(r, rec, *format1) + gpos_x_advance(r, rec + size1, *format2);
  }
  return std::nullopt;
}

int32_t PairKerning::adjustment(uint32_t left_glyph, uint32_t right_glyph) const {
  int32_t total = 0;
  // Each lookup adds the value of the first of its subtables that holds the pair.
  std::optional<uint16_t> done_lookup;
  for (const LookupSubtable& sub : subtables_) {
    // This works because the subtables of one lookup stand next to each other. If lookup 0 has
    // subtables giving -20 and -5 and lookup 1 gives 10, the total is -10.
    if (done_lookup == sub.lookup) continue;
    if (auto value = subtable_adjustment(sub.offset, left_glyph, right_glyph)) {
      total += *value;
      done_lookup = sub.lookup;
    }
  }
  return total;
}

}  // namespace paint
