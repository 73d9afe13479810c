#include "pair_kerning.h"

#include <algorithm>
#include <bit>

namespace paint {

namespace {

// Bounds on what a hostile table can make the reader walk.
constexpr uint32_t kMaxLookups = 256;
constexpr uint32_t kMaxSubtables = 1024;

struct GposReader {
  std::span<const uint8_t> bytes;
  std::optional<uint16_t> u16(uint64_t at) const {
    if (at + 2 > bytes.size()) return std::nullopt;
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
  }
  std::optional<int16_t> s16(uint64_t at) const {
    auto v = u16(at);
    if (!v) return std::nullopt;
    return static_cast<int16_t>(*v);
  }
  std::optional<uint32_t> u32(uint64_t at) const {
    auto hi = u16(at), lo = u16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return uint32_t{*hi} << 16 | *lo;
  }
  bool tag_is(uint64_t at, const char (&tag)[5]) const {
    if (at + 4 > bytes.size()) return false;
    return std::equal(tag, tag + 4, bytes.begin() + static_cast<ptrdiff_t>(at));
  }
};

// The glyph's index in a Coverage table, if the table lists it.
std::optional<uint32_t> gpos_coverage_index(const GposReader& r, uint32_t at, uint32_t glyph) {
  const auto format = r.u16(at), count = r.u16(at + 2);
  if (!format || !count) return std::nullopt;
  if (*format == 1) {
    uint32_t lo = 0, hi = *count;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const auto g = r.u16(at + 4 + uint64_t{2} * mid);
      if (!g) return std::nullopt;
      if (*g == glyph) return mid;
      if (*g < glyph) lo = mid + 1; else hi = mid;
    }
    return std::nullopt;
  }
  if (*format == 2) {
    uint32_t lo = 0, hi = *count;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const uint64_t rec = at + 4 + uint64_t{6} * mid;
      const auto start = r.u16(rec), end = r.u16(rec + 2), first = r.u16(rec + 4);
      if (!start || !end || !first) return std::nullopt;
      if (glyph < *start) hi = mid;
      else if (glyph > *end) lo = mid + 1;
      else return uint32_t{*first} + (glyph - *start);
    }
  }
  return std::nullopt;
}

// The glyph's class in a ClassDef table; glyphs it does not list are class 0.
uint32_t gpos_glyph_class(const GposReader& r, uint32_t at, uint32_t glyph) {
  const auto format = r.u16(at);
  if (format == 1) {
    const auto start = r.u16(at + 2), count = r.u16(at + 4);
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
int32_t gpos_x_advance(const GposReader& r, uint64_t at, uint16_t format) {
  if (!(format & 0x4)) return 0;
  return r.s16(at + 2 * static_cast<uint32_t>(std::popcount(format & 0x3u))).value_or(0);
}

// The LangSys the shaper would use for Latin text: the 'latn' script, else
// the default script, else the first; its default LangSys, else its first.
std::optional<uint32_t> latin_lang_sys(const GposReader& r, uint32_t script_list) {
  const auto count = r.u16(script_list);
  if (!count || *count == 0) return std::nullopt;
  std::optional<uint32_t> chosen;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t rec = script_list + 2 + uint64_t{6} * i;
    const auto offset = r.u16(rec + 4);
    if (!offset) return std::nullopt;
    if (r.tag_is(rec, "latn")) { chosen = script_list + *offset; break; }
    if (r.tag_is(rec, "DFLT") || !chosen) chosen = script_list + *offset;
  }
  const auto default_lang = r.u16(*chosen);
  if (default_lang && *default_lang != 0) return *chosen + *default_lang;
  const auto langs = r.u16(*chosen + 2), first = r.u16(*chosen + 2 + 2 + 4);
  if (!langs || *langs == 0 || !first) return std::nullopt;
  return *chosen + *first;
}

}  // namespace

PairKerning::PairKerning(std::vector<uint8_t> gpos) : table_(std::move(gpos)) {
  const GposReader r{table_};
  const auto major = r.u16(0), scripts = r.u16(4), features = r.u16(6), lookups = r.u16(8);
  if (major != 1 || !scripts || !features || !lookups) return;
  const auto lang_sys = latin_lang_sys(r, *scripts);
  if (!lang_sys) return;
  // The lookups of the LangSys's 'kern' features, in lookup-list order.
  std::vector<uint16_t> kern_lookups;
  const auto feature_count = r.u16(*lang_sys + 4);
  const auto listed = r.u16(*features);
  if (!feature_count || !listed) return;
  for (uint32_t i = 0; i < *feature_count; ++i) {
    const auto index = r.u16(*lang_sys + 6 + uint64_t{2} * i);
    if (!index || *index >= *listed) continue;
    const uint64_t rec = *features + 2 + uint64_t{6} * *index;
    if (!r.tag_is(rec, "kern")) continue;
    const auto offset = r.u16(rec + 4);
    if (!offset) continue;
    const uint64_t feature = *features + *offset;
    const auto n = r.u16(feature + 2);
    for (uint32_t k = 0; n && k < *n && kern_lookups.size() < kMaxLookups; ++k)
      if (auto l = r.u16(feature + 4 + uint64_t{2} * k)) kern_lookups.push_back(*l);
  }
  std::sort(kern_lookups.begin(), kern_lookups.end());
  kern_lookups.erase(std::unique(kern_lookups.begin(), kern_lookups.end()), kern_lookups.end());
  const auto lookup_count = r.u16(*lookups);
  if (!lookup_count) return;
  for (uint16_t l = 0; l < kern_lookups.size(); ++l) {
    if (kern_lookups[l] >= *lookup_count) continue;
    const auto offset = r.u16(*lookups + 2 + uint64_t{2} * kern_lookups[l]);
    if (!offset) continue;
    const uint64_t lookup = uint64_t{*lookups} + *offset;
    const auto type = r.u16(lookup), count = r.u16(lookup + 4);
    if (!type || !count || (*type != 2 && *type != 9)) continue;
    for (uint32_t s = 0; s < *count && subtables_.size() < kMaxSubtables; ++s) {
      const auto sub = r.u16(lookup + 6 + uint64_t{2} * s);
      if (!sub) break;
      uint64_t at = lookup + *sub;
      if (*type == 9) {
        // Extension: format 1, the real type, a 32-bit offset from here.
        const auto ext_type = r.u16(at + 2);
        const auto ext_offset = r.u32(at + 4);
        if (ext_type != 2 || !ext_offset) continue;
        at += *ext_offset;
      }
      if (at >= table_.size()) continue;
      subtables_.push_back({static_cast<uint32_t>(at), l});
    }
  }
}

std::optional<int32_t> PairKerning::subtable_adjustment(uint32_t at, uint32_t left, uint32_t right) const {
  const GposReader r{table_};
  const auto format = r.u16(at), coverage = r.u16(at + 2), format1 = r.u16(at + 4), format2 = r.u16(at + 6);
  if (!format || !coverage || !format1 || !format2) return std::nullopt;
  const auto covered = gpos_coverage_index(r, at + *coverage, left);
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
    const uint64_t rec = at + 16 + (uint64_t{c1} * *count2 + c2) * (size1 + size2);
    return gpos_x_advance(r, rec, *format1) + gpos_x_advance(r, rec + size1, *format2);
  }
  return std::nullopt;
}

int32_t PairKerning::adjustment(uint32_t left_glyph, uint32_t right_glyph) const {
  int32_t total = 0;
  // Each lookup adds the value of the first of its subtables that holds the pair.
  std::optional<uint16_t> done_lookup;
  for (const Subtable& sub : subtables_) {
    if (done_lookup == sub.lookup) continue;
    if (auto value = subtable_adjustment(sub.offset, left_glyph, right_glyph)) {
      total += *value;
      done_lookup = sub.lookup;
    }
  }
  return total;
}

}  // namespace paint
