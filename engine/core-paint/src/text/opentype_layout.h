// The common table formats of the OpenType layout tables ('GPOS', 'GSUB'):
// bounded big-endian reads, Coverage tables, the LangSys a shaper picks for
// Latin text and the lookups of one feature (OpenType 1.9, "OpenType Layout
// Common Table Formats").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace paint {

// Reads of a table's bytes that answer none past its end.
struct OpenTypeReader {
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
  bool tag_is(uint64_t at, const char (&tag)[5]) const;
};

// The glyph's index in a Coverage table, if the table lists it.
std::optional<uint32_t> coverage_index(const OpenTypeReader& r, uint64_t at, uint32_t glyph);

// The LangSys the shaper would use for Latin text: the 'latn' script, else
// the default script, else the first; its default LangSys, else its first.
std::optional<uint32_t> latin_lang_sys(const OpenTypeReader& r, uint32_t script_list);

// The subtables (offsets in the table) of the LangSys's lookups of the
// feature `tag` whose type is `type`, also behind extension lookups of type
// `extension_type`, in lookup-list order, each with its lookup's place among
// the feature's lookups. Reads the table's header itself; empty when the
// table is cut short or lacks the feature.
struct LookupSubtable {
  uint32_t offset;
  uint16_t lookup;
};
std::vector<LookupSubtable> feature_subtables(const OpenTypeReader& r, const char (&tag)[5], uint16_t type,
                                              uint16_t extension_type);

}  // namespace paint
