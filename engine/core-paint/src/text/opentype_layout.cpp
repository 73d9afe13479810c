/*
 * Walks an OpenType layout table from its header down to the subtables of one feature, and
 * searches Coverage tables for a glyph. feature_subtables drives the walk: latin_lang_sys picks
 * the LangSys, whose feature indices lead to lookup indices and those to subtable offsets. Offsets
 * count from the start of the table that holds them, so each step adds its own base. A read past
 * the end comes back as nullopt, which skips the entry or ends the search.
 */
#include "opentype_layout.h"

#include <algorithm>

namespace paint {

namespace {

// Bounds on what a hostile table can make the reader walk.
constexpr uint32_t kMaxLookups = 256;
// Counted over all lookups together, as the output list keeps growing from one lookup to the next.
constexpr uint32_t kMaxSubtables = 1024;

}  // namespace

// The fifth char is the literal's closing zero and is not compared.
bool OpenTypeReader::tag_is(uint64_t at, const char (&tag)[5]) const {
  if (at + 4 > bytes.size()) return false;
  return std::equal(tag, tag + 4, bytes.begin() + static_cast<ptrdiff_t>(at));
}

std::optional<uint32_t> coverage_index(const OpenTypeReader& r, uint64_t at, uint32_t glyph) {
  const auto format = r.u16(at), count = r.u16(at + 2);
  if (!format || !count) return std::nullopt;
  if (*format == 1) {
    uint32_t lo = 0, hi = *count;
    // The binary search relies on glyphs sorted in ascending order; the position found is itself
    // the coverage index.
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
      // A range covers both its ends. With start 40, end 49 and first index 10, glyph 43 gives 10
      // + 3 = 13.
      if (glyph < *start) hi = mid;
      else if (glyph > *end) lo = mid + 1;
      else return uint32_t{*first} + (glyph - *start);
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> latin_lang_sys(const OpenTypeReader& r, uint32_t script_list) {
  const auto count = r.u16(script_list);
  if (!count || *count == 0) return std::nullopt;
  std::optional<uint32_t> chosen;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t rec = script_list + 2 + uint64_t{6} * i;
    const auto offset = r.u16(rec + 4);
    if (!offset) return std::nullopt;
    if (r.tag_is(rec, "latn")) { chosen = script_list + *offset; break; }
    // The first script is only a stopgap: a later 'DFLT' replaces it, and 'latn' replaces either
    // and ends the loop.
    if (r.tag_is(rec, "DFLT") || !chosen) chosen = script_list + *offset;
  }
  // A default LangSys offset of 0 means the script has none; then the first LangSys record is
  // used, whose offset follows its 4-byte tag.
  const auto default_lang = r.u16(*chosen);
  if (default_lang && *default_lang != 0) return *chosen + *default_lang;
  const auto langs = r.u16(*chosen + 2), first = r.u16(*chosen + 2 + 2 + 4);
  if (!langs || *langs == 0 || !first) return std::nullopt;
  return *chosen + *first;
}

std::vector<LookupSubtable> feature_subtables(const OpenTypeReader& r, const char (&tag)[5], uint16_t type,
                                              uint16_t extension_type) {
  std::vector<LookupSubtable> out;
  const auto major = r.u16(0), scripts = r.u16(4), features = r.u16(6), lookups = r.u16(8);
  if (major != 1 || !scripts || !features || !lookups) return out;
  const auto lang_sys = latin_lang_sys(r, *scripts);
  if (!lang_sys) return out;
  // The lookups of the LangSys's features of that tag, in lookup-list order.
  std::vector<uint16_t> wanted;
  const auto feature_count = r.u16(*lang_sys + 4);
  const auto listed = r.u16(*features);
  if (!feature_count || !listed) return out;
  for (uint32_t i = 0; i < *feature_count; ++i) {
    const auto index = r.u16(*lang_sys + 6 + uint64_t{2} * i);
    if (!index || *index >= *listed) continue;
    const uint64_t rec = *features + 2 + uint64_t{6} * *index;
    if (!r.tag_is(rec, tag)) continue;
    const auto offset = r.u16(rec + 4);
    if (!offset) continue;
    const uint64_t feature = *features + *offset;
    const auto n = r.u16(feature + 2);
    for (uint32_t k = 0; n && k < *n && wanted.size() < kMaxLookups; ++k)
      if (auto l = r.u16(feature + 4 + uint64_t{2} * k)) wanted.push_back(*l);
  }
  // Features may share lookups, so duplicates are dropped; otherwise a shared lookup would take
  // effect twice.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const auto lookup_count = r.u16(*lookups);
  if (!lookup_count) return out;
  // The value stored with a subtable is l, the place in wanted, not the table's own lookup index:
  // wanted lookups 3 and 7 are stored as 0 and 1.
  for (uint16_t l = 0; l < wanted.size(); ++l) {
    if (wanted[l] >= *lookup_count) continue;
    const auto offset = r.u16(*lookups + 2 + uint64_t{2} * wanted[l]);
    if (!offset) continue;
    const uint64_t lookup = uint64_t{*lookups} + *offset;
    const auto lookup_type = r.u16(lookup), count = r.u16(lookup + 4);
    if (!lookup_type || !count || (*lookup_type != type && *lookup_type != extension_type)) continue;
    for (uint32_t s = 0; s < *count && out.size() < kMaxSubtables; ++s) {
      const auto sub = r.u16(lookup + 6 + uint64_t{2} * s);
      if (!sub) break;
      uint64_t at = lookup + *sub;
      if (*lookup_type == extension_type) {
        // Extension: format 1, the real type, a 32-bit offset from here.
        const auto ext_type = r.u16(at + 2);
        const auto ext_offset = r.u32(at + 4);
        if (ext_type != type || !ext_offset) continue;
        // The 32-bit offset counts from the extension subtable, not from the lookup, hence the
        // addition to at.
        at += *ext_offset;
      }
      if (at >= r.bytes.size()) continue;
      out.push_back({static_cast<uint32_t>(at), l});
    }
  }
  return out;
}

}  // namespace paint
