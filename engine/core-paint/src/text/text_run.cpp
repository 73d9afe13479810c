/*
 * Turns a run of UTF-8 text into placed glyph bitmaps. lay_out_text_run is the core: for each
 * character it picks a face, tries a ligature, kerns against the previous glyph, rasterises, hands
 * the bitmap to a GlyphReceiver and moves the pen. The receiver gets start with the baseline
 * before the first glyph; GlyphRecordCollector builds the GPU records from these calls. The
 * functions ending in _with take the registry, gain or mode as arguments, and their plain
 * counterparts fill these in from the thread's registry and the environment.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/debug_quote.h"
#include "base/env.h"
#include "base/numeric.h"
#include "base/utf8.h"
#include "layout/font_faces.h"
#include "paint/ligatures.h"
#include "paint/text_raster.h"

namespace paint {

namespace {

// The engine's per-thread face registry, which the engine front end fills.
class LayoutFaceRegistry final : public FaceRegistryView {
 public:
  uint16_t family_slot(FontFamily family, uint32_t count) const override {
    // The count is capped before it is narrowed, since 65536 would otherwise become 0.
    return layout::family_slot(family, static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF)));
  }
  uint16_t face_for_size(uint16_t slot, float size) const override { return layout::face_for_size(slot, size); }
  float face_size_curve(uint16_t face, float size) const override { return layout::face_size_curve(face, size); }
  std::optional<uint16_t> find_face(uint16_t slot, uint32_t ch) const override {
    return layout::find_face(slot, static_cast<char32_t>(ch));
  }
};

// Brings a face index into the list: face 7 of 3 gives 2. An empty list gives 0, which is no valid
// index, so callers return early on a count of 0.
uint16_t last_face_at_most(uint32_t face, size_t count) {
  return static_cast<uint16_t>(count == 0 ? 0 : std::min<size_t>(face, count - 1));
}

// The character as a single-quoted debug literal: 'a', '\n', '\''.
std::string quoted_char_for_trace(char32_t ch) {
  std::string utf8;
  base::utf8_append(utf8, ch);
  std::string inner = base::debug_quoted(utf8);
  // Drops the double quotes around the literal. The two quote characters then swap roles: inside
  // single quotes, " needs no backslash and ' does.
  inner = inner.substr(1, inner.size() - 2);
  if (inner == "\\\"") inner = "\"";
  if (inner == "'") inner = "\\'";
  return "'" + inner + "'";
}

std::string family_for_trace(FontFamily family) {
  switch (family.kind) {
    case FontKind::SansSerif: return "Sans";
    case FontKind::Serif: return "Serif";
    case FontKind::Mono: return "Mono";
    case FontKind::Custom: return "Custom(" + std::to_string(family.custom_id) + ")";
  }
  return "Sans";
}

// The records of the GPU text pass, with the gain applied to the visible rows.
class GlyphRecordCollector final : public GlyphReceiver {
 public:
  GlyphRecordCollector(uint32_t color, float gain) : color_(color), gain_(gain) {}
  void start(float baseline) override { baseline_ = baseline; }

  void glyph(const GlyphBitmap& g, float pen) override {
    // A bitmap without pixels leaves no record; the pen still moves, as lay_out_text_run does that
    // itself.
    if (g.width == 0 || g.height == 0) return;
    // ymin is the bitmap's lower edge above the baseline: baseline 20, ymin -3 and height 12 put
    // the top row at 20 - 9 = 11.
    const float top = baseline_ - (static_cast<float>(g.ymin) + static_cast<float>(g.height));
    // A bitmap that starts above the canvas keeps its visible rows.
    uint32_t first_row = 0;
    if (top < 0) {
      const float skip = std::ceil(-top);
      // Nothing is left to show once the skipped rows reach the height. Testing this before the
      // cast also keeps a huge or infinite skip out of it.
      if (!(skip < static_cast<float>(g.height))) return;
      first_row = static_cast<uint32_t>(skip);
    }
    GlyphPlacement p;
    p.x = glyph_left_column(g, pen);
    p.y = first_row == 0 ? base::saturating_cast<int32_t>(top) : 0;
    p.width = g.width;
    p.height = g.height - first_row;
    p.color = color_;
    // Coverage is one byte per pixel, row after row, so dropping rows means starting first_row ×
    // width bytes in. With top -3 and height 12, the last 9 rows are kept and placed at y 0.
    p.coverage = apply_text_gain_with(
        std::span(g.coverage).subspan(size_t{first_row} * g.width, size_t{p.height} * g.width), gain_);
    records.push_back(std::move(p));
  }

  std::vector<GlyphPlacement> records;

 private:
  float baseline_ = 0;
  uint32_t color_;
  float gain_;
};

}  // namespace

// Only the presence of a value counts, not what it says.
bool font_debug_on() { return base::env_value_now("OMBRIX_FONT_DEBUG").has_value(); }

// One object can serve all threads because it has no fields: each call goes on to the layout
// functions.
const FaceRegistryView& thread_face_registry() {
  static const LayoutFaceRegistry registry;
  return registry;
}

float parse_text_gain(const std::optional<std::string>& value) {
  // Light-hinted coverage is drawn as FreeType gives it: its stems already
  // fill whole rows, and any boost makes text darker than browsers draw it.
  constexpr float kDefaultGain = 1.0f;
  if (!value || value->empty()) return kDefaultGain;
  std::string_view text = *value;
  // A leading '+' is part of the standard number syntax; from_chars takes only '-'.
  if (text.front() == '+') {
    text.remove_prefix(1);
    // Without this test "+-2" would be read as -2, since the sign left over is one from_chars
    // accepts.
    if (text.empty() || text.front() == '-') return kDefaultGain;
  }
  float g = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), g, std::chars_format::general);
  // The whole text must be a number: "1.5x" and the out-of-range "1e99" both give the default.
  if (ec != std::errc() || end != text.data() + text.size()) return kDefaultGain;
  return g;
}

// The environment is read on the first call and the answer kept for the life of the process.
bool text_subpixel_lerp() {
  static const bool on = [] {
    const auto& v = base::env_value("OMBRIX_TEXT_SUBPIXEL");
    return v && *v == "lerp";
  }();
  return on;
}

float text_gain() {
  static const float gain = parse_text_gain(base::env_value("OMBRIX_TEXT_GAIN"));
  return gain;
}

uint16_t pick_face(std::span<const FontFace> faces, uint32_t ch, FontFamily family, float size) {
  std::string line;
  // The trace text is built only when asked for; a null trace spares that work on each character.
  const bool trace = family.kind == FontKind::Custom && font_debug_on();
  const uint16_t face = pick_face_with(faces, ch, family, size, thread_face_registry(), trace ? &line : nullptr);
  if (!line.empty()) std::fputs(line.c_str(), stderr);
  return face;
}

// Tries, in this order, the face the registry finds for a custom family, the primary face, and the
// first listed face that maps the character. If none maps it, the primary face is used all the
// same. With primary 1 not mapping the character and faces 0 and 2 mapping it, face 0 wins.
uint16_t pick_face_with(std::span<const FontFace> faces, uint32_t ch, FontFamily family, float size,
                        const FaceRegistryView& registry, FaceTrace trace) {
  const size_t count = faces.size();
  if (count == 0) return 0;
  const uint16_t primary = last_face_at_most(registry.family_slot(family, static_cast<uint32_t>(count)), count);
  std::optional<uint16_t> candidate;
  if (family.kind == FontKind::Custom) {
    if (trace) {
      *trace += "pick " + quoted_char_for_trace(static_cast<char32_t>(ch)) + " fam=" + family_for_trace(family) +
                " primary=" + std::to_string(primary) + " n=" + std::to_string(count) +
                " has=" + std::to_string(faces[primary].glyph_index(ch)) + "\n";
    }
    // The registry's index is checked against the count before it is used, as the registry may
    // know of more faces than this list holds.
    if (auto sibling = registry.find_face(family.custom_id, ch); sibling && *sibling < count && faces[*sibling].maps(ch))
      candidate = *sibling;
  }
  if (!candidate && faces[primary].maps(ch)) candidate = primary;
  if (!candidate) {
    for (size_t i = 0; i < count; ++i) {
      if (faces[i].maps(ch)) {
        candidate = static_cast<uint16_t>(i);
        break;
      }
    }
  }
  // The choice by size comes last and applies to whichever face was picked; its answer is clamped
  // again before it serves as an index.
  return last_face_at_most(registry.face_for_size(candidate.value_or(primary), size), count);
}

float glyph_left_edge(const GlyphBitmap& glyph, float pen) {
  return static_cast<float>(glyph.xmin) + pen - glyph.x_offset;
}

int32_t glyph_left_column(const GlyphBitmap& glyph, float pen) {
  // std::round takes halves away from zero, so an edge at 10.5 falls in column 11.
  return base::saturating_cast<int32_t>(std::round(glyph_left_edge(glyph, pen)));
}

// A whole number of pixels, as layout's line boxes take it, so that text whose
// box starts on a pixel row has its baseline on one.
float face_ascent(const FontFace& face, float size) {
  // The ascender is in font units: 800 of 1000 units at size 16 are 12.8 px, rounded to 13.
  if (auto asc = face.ascender()) return std::round(size / face.units_per_em() * *asc);
  return 0.8f * size;
}

// With no faces the receiver is never called. With an undrawable size it gets start but no glyphs.
// In both cases laid_out keeps its initial value and the pen stays at style.x.
TextRunResult lay_out_text_run(std::span<const FontFace> faces, const TextRunStyle& style,
                               const FaceRegistryView& registry, FaceTrace trace, GlyphReceiver& receiver) {
  TextRunResult result;
  result.pen = style.x;
  const size_t count = faces.size();
  if (count == 0) return result;
  const float size = style.size;
  const uint16_t sized = registry.face_for_size(registry.family_slot(style.family, static_cast<uint32_t>(count)), size);
  // The baseline comes from the primary face alone, so characters drawn from a fallback face do
  // not shift it.
  const FontFace& primary = faces[last_face_at_most(sized, count)];
  // Glyphs are drawn on whole-pixel baselines: the nearest to the run's own.
  result.baseline = std::round(face_ascent(primary, size) + style.y);
  receiver.start(result.baseline);
  // An undrawable size draws nothing (the rasteriser refuses it anyway; this
  // keeps the pen from running over NaN advances).
  if (!(size > 0) || !std::isfinite(size)) return result;
  result.laid_out = true;
  const float tracking = registry.face_size_curve(sized, size);
  float pen = style.x;
  // One buffer is reused for the uncached glyphs, so a receiver must copy what it wants to keep
  // before its glyph call returns.
  GlyphBitmap fresh;
  std::optional<uint16_t> previous_face;
  uint32_t previous_glyph = 0;
  size_t pos = 0;
  while (pos < style.text.size()) {
    const uint32_t ch = base::utf8_next(style.text, pos);
    const uint16_t face_index = pick_face_with(faces, ch, style.family, size, registry, trace);
    const FontFace& face = faces[face_index];
    uint32_t glyph = face.glyph_index(ch);
    if (style.ligatures)
      glyph = take_ligature(face, glyph, style.text, pos, [&](char32_t next) {
        // A ligature may only take characters that would be drawn from the same face, as glyph
        // numbers mean nothing in another font. No trace is passed, because this is a question
        // about a later character and not its own pick.
        return pick_face_with(faces, next, style.family, size, registry, nullptr) == face_index;
      });
    // Kerning follows the ligature step, so the pair is made of the glyphs really drawn. It moves
    // the pen before the phase is taken from it. A value of -50 at 1000 units per em and 20 px
    // moves the pen back by 1 px.
    if (style.kerning && previous_face == face_index && face.has_kerning()) {
      const int32_t value = face.kerning(previous_glyph, glyph);
      if (value != 0) pen += face_pixel_size(size) / face.units_per_em() * static_cast<float>(value);
    }
    // Set before the bitmap is known, so a glyph that fails to render still counts as the left
    // neighbour of the next.
    previous_face = face_index;
    previous_glyph = glyph;
    // A glyph FreeType cannot load or render draws nothing and advances by 0.
    const int phase = style.glyph_phases ? glyph_phase(pen) : 0;
    const GlyphBitmap* bitmap = style.glyph_cache                           ? face.cached_glyph(glyph, size, phase)
                                : face.rasterize(glyph, size, fresh, phase) ? &fresh
                                                                            : nullptr;
    if (!bitmap) continue;
    receiver.glyph(*bitmap, pen);
    // The spacing is added after each drawn glyph, the last one too, so the final pen includes it.
    // A ligature gets it once, not once per character.
    pen += (bitmap->advance + style.letter_spacing) + tracking;
  }
  result.pen = pen;
  return result;
}

std::vector<GlyphPlacement> rasterize_text_item(std::span<const FontFace> faces, const TextRunStyle& style,
                                                uint32_t color) {
  std::string lines;
  const bool trace = style.family.kind == FontKind::Custom && font_debug_on();
  auto records = rasterize_text_item_with(faces, style, color, thread_face_registry(), text_gain(),
                                          trace ? &lines : nullptr);
  if (!lines.empty()) std::fputs(lines.c_str(), stderr);
  return records;
}

std::vector<GlyphPlacement> rasterize_text_item_with(std::span<const FontFace> faces, const TextRunStyle& style,
                                                     uint32_t color, const FaceRegistryView& registry, float gain,
                                                     FaceTrace trace) {
  GlyphRecordCollector collector(color, gain);
  lay_out_text_run(faces, style, registry, trace, collector);
  return std::move(collector.records);
}

std::vector<uint8_t> apply_text_gain(std::span<const uint8_t> coverage) {
  return apply_text_gain_with(coverage, text_gain());
}

std::vector<uint8_t> apply_text_gain_with(std::span<const uint8_t> coverage, float gain) {
  std::vector<uint8_t> out(coverage.begin(), coverage.end());
  // A gain of 1 returns the coverage unchanged and skips the loop.
  if (gain == 1.0f) return out;
  for (uint8_t& a : out) a = gain_byte(a, gain);
  return out;
}

bool text_gpu_eligible(bool bold, bool italic, bool has_fill, bool underline, bool overline, bool line_through) {
  return text_gpu_eligible_with(bold, italic, has_fill, underline, overline, line_through, text_subpixel_lerp());
}

bool text_gpu_eligible_with(bool bold, bool italic, bool has_fill, bool underline, bool overline,
                            bool line_through, bool subpixel_lerp) {
  // Any one of these styles rules the GPU pass out, whatever the subpixel mode; plain text is
  // ruled out only by the "lerp" mode.
  if (bold || italic || has_fill || underline || overline || line_through) return false;
  return !subpixel_lerp;
}

}  // namespace paint
