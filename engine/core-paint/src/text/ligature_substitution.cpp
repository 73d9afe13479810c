#include "ligature_substitution.h"

#include <algorithm>

namespace paint {

namespace {

// A ligature of more glyphs than this is not formed; shapers' fonts rarely
// join more than four.
constexpr uint32_t kMaxComponents = 8;
// Bounds on what a hostile table can make the reader walk.
constexpr size_t kMaxStartGlyphs = 1 << 16;
constexpr uint32_t kMaxLigaturesPerSet = 1024;

// Every glyph a Coverage table lists, appended to `out` up to the bound.
void append_covered(const OpenTypeReader& r, uint64_t at, std::vector<uint32_t>& out) {
  const auto format = r.u16(at), count = r.u16(at + 2);
  if (!format || !count) return;
  for (uint32_t i = 0; i < *count && out.size() < kMaxStartGlyphs; ++i) {
    if (*format == 1) {
      const auto g = r.u16(at + 4 + uint64_t{2} * i);
      if (!g) return;
      out.push_back(*g);
    } else if (*format == 2) {
      const uint64_t rec = at + 4 + uint64_t{6} * i;
      const auto start = r.u16(rec), end = r.u16(rec + 2);
      if (!start || !end) return;
      for (uint32_t g = *start; g <= *end && out.size() < kMaxStartGlyphs; ++g) out.push_back(g);
    } else {
      return;
    }
  }
}

}  // namespace

LigatureSubstitution::LigatureSubstitution(std::vector<uint8_t> gsub)
    : table_(std::move(gsub)), subtables_(feature_subtables(OpenTypeReader{table_}, "liga", 4, 7)) {
  const OpenTypeReader r{table_};
  for (const LookupSubtable& sub : subtables_)
    if (r.u16(sub.offset) == 1)
      if (const auto coverage = r.u16(sub.offset + 2)) append_covered(r, uint64_t{sub.offset} + *coverage, starts_);
  std::sort(starts_.begin(), starts_.end());
  starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
}

bool LigatureSubstitution::may_start(uint32_t glyph) const {
  return std::binary_search(starts_.begin(), starts_.end(), glyph);
}

std::optional<LigatureSubstitution::Result> LigatureSubstitution::subtable_ligature(
    uint32_t at, std::span<const uint32_t> glyphs) const {
  const OpenTypeReader r{table_};
  const auto format = r.u16(at), coverage = r.u16(at + 2), sets = r.u16(at + 4);
  if (format != 1 || !coverage || !sets || glyphs.empty()) return std::nullopt;
  const auto covered = coverage_index(r, uint64_t{at} + *coverage, glyphs[0]);
  if (!covered || *covered >= *sets) return std::nullopt;
  const auto set_offset = r.u16(at + 6 + uint64_t{2} * *covered);
  if (!set_offset) return std::nullopt;
  const uint64_t set = uint64_t{at} + *set_offset;
  const auto count = r.u16(set);
  if (!count) return std::nullopt;
  // The set lists its ligatures in the order of preference: the first whose
  // components follow wins.
  for (uint32_t i = 0; i < std::min<uint32_t>(*count, kMaxLigaturesPerSet); ++i) {
    const auto offset = r.u16(set + 2 + uint64_t{2} * i);
    if (!offset) return std::nullopt;
    const uint64_t lig = set + *offset;
    const auto glyph = r.u16(lig), components = r.u16(lig + 2);
    if (!glyph || !components || *components == 0 || *components > glyphs.size() || *components > kMaxComponents)
      continue;
    bool match = true;
    for (uint32_t k = 1; k < *components && match; ++k) match = r.u16(lig + 4 + uint64_t{2} * (k - 1)) == glyphs[k];
    if (match) return Result{*glyph, *components};
  }
  return std::nullopt;
}

LigatureSubstitution::Result LigatureSubstitution::apply(std::span<const uint32_t> glyphs) const {
  Result result;
  if (glyphs.empty()) return result;
  result.glyph = glyphs[0];
  if (subtables_.empty() || !may_start(glyphs[0])) return result;
  // The window: the glyph formed so far, then the input glyphs after it.
  uint32_t window[kMaxComponents];
  const size_t size = std::min<size_t>(glyphs.size(), kMaxComponents);
  std::copy_n(glyphs.begin(), size, window);
  // window[0] stands for glyphs[0, result.length); window[1...] are glyphs[result.length...].
  std::optional<uint16_t> done_lookup;
  for (const LookupSubtable& sub : subtables_) {
    if (done_lookup == sub.lookup) continue;
    const size_t available = 1 + (size - result.length);
    const auto lig = subtable_ligature(sub.offset, std::span<const uint32_t>(window, available));
    if (!lig || lig->length < 2) continue;
    done_lookup = sub.lookup;
    result.length += lig->length - 1;
    result.glyph = lig->glyph;
    window[0] = lig->glyph;
    for (size_t k = 1; k + result.length - 1 < size; ++k) window[k] = glyphs[k + result.length - 1];
  }
  return result;
}

}  // namespace paint
