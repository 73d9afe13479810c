/*
 * Measures text by summing glyph advances, kerning and per-size tracking, and draws text into a
 * pixel buffer with four bytes per pixel. Each character is first given a face that maps it, which
 * may then be exchanged for an optical-size instance; measure_run adds up the glyphs and keeps the
 * total. Line metrics start from the face chosen for the space. Canvas-style measuring and drawing
 * take a plainer path with neither kerning, ligatures, tracking nor optical sizes, and so agree
 * with each other. Const methods fill the shared caches, so concurrent calls need a lock, and
 * cached choices hold only while the layout font registry stays the same.
 */
#include "shot/text_measurer.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "base/hash.h"
#include "base/utf8.h"
#include "layout/font_faces.h"
#include "paint/ligatures.h"

namespace shot {

namespace {

// The kind fills the upper 16 bits and the custom id the lower: kind 3 with id 5 gives 0x00030005.
uint32_t family_bits(layout::FontFamily family) {
  return uint32_t{static_cast<uint16_t>(family.kind)} << 16 | family.custom_id;
}

// The size is keyed by its float bits, so only exactly equal sizes share an entry. `face` is an
// index into the faces list, after the optical-size choice.
struct AdvanceKey {
  uint64_t face;
  uint32_t size_bits;
  uint32_t ch;
  bool operator==(const AdvanceKey&) const = default;
};

// The pair is ordered and made of characters, not glyphs; a ligature glyph has no place here and
// is kerned without this cache.
struct KerningKey {
  uint64_t face;
  uint32_t size_bits;
  uint32_t prev;
  uint32_t ch;
  bool operator==(const KerningKey&) const = default;
};

// Size is left out because the face is chosen before sized_face looks at the size.
struct FaceKey {
  uint32_t ch;
  uint32_t family;
  bool operator==(const FaceKey&) const = default;
};

// One hasher serves all the maps; the plain 64-bit overload is for the packed key of the width
// tables.
struct MeasurerKeyHash {
  size_t operator()(const AdvanceKey& k) const {
    return base::fx_add(base::fx_add(base::fx_add(0, k.face), k.size_bits), k.ch);
  }
  size_t operator()(const KerningKey& k) const {
    return base::fx_add(base::fx_add(base::fx_add(base::fx_add(0, k.face), k.size_bits), k.prev), k.ch);
  }
  size_t operator()(const FaceKey& k) const { return base::fx_add(base::fx_add(0, k.ch), k.family); }
  size_t operator()(uint64_t k) const { return base::fx_add(0, k); }
};

using TextWidths = std::unordered_map<std::string, float, base::FxHash, base::StringEq>;

// Halves away from zero, then saturated to 32 bits (NaN gives 0).
int32_t saturating_round(float v) {
  if (std::isnan(v)) return 0;
  // A double holds both 32-bit limits exactly, which a float cannot, so the comparisons below are
  // exact and the final cast stays in range.
  const double r = std::round(static_cast<double>(v));
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

uint8_t blended_byte(float v) {
  const float r = std::round(v);
  // Written as a negation so that NaN also gives 0 and never reaches the cast.
  if (!(r > 0)) return 0;
  if (r >= 255) return 255;
  return static_cast<uint8_t>(r);
}

}  // namespace

// The caches name faces by index, so the list must not be reordered or shortened while they hold
// entries.
struct TextMeasurer::State {
  std::vector<paint::FontFace> faces;
  std::unordered_map<AdvanceKey, float, MeasurerKeyHash> advances;
  std::unordered_map<KerningKey, float, MeasurerKeyHash> kerning;
  std::unordered_map<FaceKey, size_t, MeasurerKeyHash> face_choice;
  std::unordered_map<uint64_t, TextWidths, MeasurerKeyHash> widths;
  Counters counters;

  uint16_t slot_count() const {
    // Saturates at 65535; a plain cast would turn 65536 faces into 0.
    return static_cast<uint16_t>(std::min<size_t>(faces.size(), std::numeric_limits<uint16_t>::max()));
  }

  // An advance of 500 units in a 1000-unit em, at a face_pixel_size of 16, gives 8 pixels. A glyph
  // without an advance counts as 0.
  float glyph_advance(size_t face, float size, char32_t ch) const {
    const paint::FontFace& f = faces[face];
    const auto units = f.unscaled_advance(f.glyph_index(ch)).value_or(0);
    return static_cast<float>(units) * paint::face_pixel_size(size) / f.units_per_em();
  }

  float cached_advance(size_t face, float size, char32_t ch) {
    const AdvanceKey key{face, std::bit_cast<uint32_t>(size), static_cast<uint32_t>(ch)};
    if (auto it = advances.find(key); it != advances.end()) {
      ++counters.advance_hits;
      return it->second;
    }
    const float advance = glyph_advance(face, size, ch);
    advances.emplace(key, advance);
    return advance;
  }

  float cached_kerning(size_t face, float size, char32_t prev, char32_t ch) {
    const KerningKey key{face, std::bit_cast<uint32_t>(size), static_cast<uint32_t>(prev), static_cast<uint32_t>(ch)};
    if (auto it = kerning.find(key); it != kerning.end()) return it->second;
    const paint::FontFace& f = faces[face];
    float value = 0;
    if (f.has_kerning())
      value = paint::face_pixel_size(size) / f.units_per_em() *
              static_cast<float>(f.kerning(f.glyph_index(prev), f.glyph_index(ch)));
    // Zero is stored too, so a pair without kerning is looked up in the font once per size.
    kerning.emplace(key, value);
    return value;
  }

  // The registry's optical-size instance of a face for the size; an id
  // beyond the faces list keeps the face.
  size_t sized_face(size_t face, float size) const {
    const uint16_t variant = layout::face_for_size(static_cast<uint16_t>(face), size);
    return variant < faces.size() ? variant : face;
  }
};

TextMeasurer::TextMeasurer(std::vector<paint::FontFace> faces) : state_(std::make_unique<State>()) {
  state_->faces = std::move(faces);
}
// These are defined after State is complete, as the unique_ptr needs. A moved-from measurer has no
// state and must not measure.
TextMeasurer::~TextMeasurer() = default;
TextMeasurer::TextMeasurer(TextMeasurer&&) noexcept = default;
TextMeasurer& TextMeasurer::operator=(TextMeasurer&&) noexcept = default;

// Leaves the caches filled but the faces gone, so the measurer is finished with after this call.
std::vector<paint::FontFace> TextMeasurer::into_faces() && { return std::move(state_->faces); }
const std::vector<paint::FontFace>& TextMeasurer::faces() const { return state_->faces; }
const TextMeasurer::Counters& TextMeasurer::counters() const { return state_->counters; }

// Tries the family's own unicode-range subset, then the family's slot, then the first face in list
// order that maps the character. If none does, the slot is returned, so the result is a valid
// index whenever there are faces. With no faces it is 0, and callers must check for that before
// indexing.
size_t TextMeasurer::fallback_face(char32_t ch, layout::FontFamily family) const {
  const auto& faces = state_->faces;
  const size_t n = faces.size();
  if (n == 0) return 0;
  if (family.kind == layout::FontKind::Custom) {
    // A unicode-range subset of the same family, weight and style (CSS Fonts 4 §4.5).
    if (auto other = layout::find_face(family.custom_id, ch); other && *other < n && faces[*other].maps(ch))
      return *other;
  }
  const size_t slot = layout::family_slot(family, state_->slot_count());
  if (faces[slot].maps(ch)) return slot;
  for (size_t i = 0; i < n; ++i)
    if (faces[i].maps(ch)) return i;
  return slot;
}

// Remembers the result of fallback_face, whose last step may walk every face.
size_t TextMeasurer::face_for_char(char32_t ch, layout::FontFamily family) const {
  const FaceKey key{static_cast<uint32_t>(ch), family_bits(family)};
  auto& cache = state_->face_choice;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const size_t face = fallback_face(ch, family);
  cache.emplace(key, face);
  return face;
}

// The unnamed bool plays no part in the width.
float TextMeasurer::measure(std::string_view text, float size, bool, layout::FontFamily family) const {
  return measure_run(text, size, family, true, true);
}

float TextMeasurer::measure_unkerned(std::string_view text, float size, bool, layout::FontFamily family) const {
  return measure_run(text, size, family, false, true);
}

float TextMeasurer::measure_unligated(std::string_view text, float size, bool, layout::FontFamily family,
                                      bool kerning) const {
  return measure_run(text, size, family, kerning, false);
}

float TextMeasurer::measure_run(std::string_view text, float size, layout::FontFamily family, bool kerning,
                                bool ligatures) const {
  State& s = *state_;
  ++s.counters.measure_calls;
  if (s.faces.empty()) return 0;
  // Unkerned and unligated widths are kept apart: a family's bits leave
  // bits 30 and 31 free.
  const uint64_t width_key = uint64_t{std::bit_cast<uint32_t>(size)} << 32 | family_bits(family) |
                             (kerning ? 0u : 0x80000000u) | (ligatures ? 0u : 0x40000000u);
  TextWidths& widths = s.widths[width_key];
  if (auto it = widths.find(text); it != widths.end()) {
    ++s.counters.width_hits;
    return it->second;
  }
  float w = 0;
  char32_t prev = 0;
  size_t prev_face = 0;
  bool has_prev = false;
  // The glyph drawn last when it is a ligature, whose pairs kern by glyph.
  std::optional<uint32_t> prev_ligature;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8_next(text, pos);
    const size_t f = s.sized_face(face_for_char(c, family), size);
    // Tracking is added once per glyph, so a ligature gets it once for all its letters.
    const float tracking = layout::face_size_curve(static_cast<uint16_t>(f), size);
    std::optional<uint32_t> ligature;
    if (ligatures) {
      const paint::FontFace& face = s.faces[f];
      const size_t before = pos;
      // A ligature may only take in characters that would be drawn from this same face. `pos`
      // moves past the letters it consumed; an unmoved `pos` means there was none.
      const uint32_t glyph = paint::take_ligature(face, face.glyph_index(c), text, pos, [&](char32_t next) {
        return s.sized_face(face_for_char(next, family), size) == f;
      });
      if (pos != before) ligature = glyph;
    }
    if (kerning && has_prev && prev_face == f) {
      // With a ligature on either side the pair is kerned by glyph id. If "fi" joined, `prev` is
      // still "f", so prev_ligature has to take precedence over it.
      if (ligature || prev_ligature) {
        const paint::FontFace& face = s.faces[f];
        const uint32_t left = prev_ligature.value_or(face.glyph_index(prev));
        const uint32_t right = ligature.value_or(face.glyph_index(c));
        if (face.has_kerning())
          w += paint::face_pixel_size(size) / face.units_per_em() * static_cast<float>(face.kerning(left, right));
      } else {
        w += s.cached_kerning(f, size, prev, c);
      }
    }
    if (ligature) {
      const paint::FontFace& face = s.faces[f];
      w += tracking + static_cast<float>(face.unscaled_advance(*ligature).value_or(0)) * paint::face_pixel_size(size) /
                          face.units_per_em();
    } else {
      w += tracking + s.cached_advance(f, size, c);
    }
    prev = c;
    prev_ligature = ligature;
    prev_face = f;
    has_prev = true;
  }
  // A full table is emptied at once rather than entry by entry, which bounds the memory for each
  // size, family and flag combination.
  if (widths.size() >= kMaxCachedTextsPerSize) widths.clear();
  widths.emplace(std::string(text), w);
  return w;
}

float TextMeasurer::space_width(float size, layout::FontFamily family) const {
  return measure(" ", size, false, family);
}

// A 0 stands for no neighbour on that side. The result covers both pairs: the letter before with
// the space, and the space with the letter after.
float TextMeasurer::space_kerning(char32_t before, char32_t after, float size, layout::FontFamily family) const {
  State& s = *state_;
  if (s.faces.empty() || (before == 0 && after == 0)) return 0;
  const size_t space_face = s.sized_face(face_for_char(U' ', family), size);
  // Pairs across faces are not kerned, as in measure().
  auto pair = [&](char32_t left, char32_t right, char32_t letter) {
    return s.sized_face(face_for_char(letter, family), size) == space_face ? s.cached_kerning(space_face, size, left, right)
                                                                          : 0.0f;
  };
  float total = 0;
  if (before != 0) total += pair(before, U' ', before);
  if (after != 0) total += pair(U' ', after, after);
  return total;
}

// The line metrics are the first available font's: the family's face that
// maps U+0020 (CSS Fonts 4 §5), even when it lacks other letters, as a subset
// web font does.
constexpr char32_t kFirstAvailableProbe = U' ';

layout::VerticalMetrics TextMeasurer::vertical_metrics(float size, layout::FontFamily family) const {
  // Without usable metrics the box is split 80 to 20: size 10 gives 8 above the baseline and 2
  // below.
  if (state_->faces.empty()) return {0.8f * size, 0.2f * size};
  const paint::FontFace& f = state_->faces[state_->sized_face(face_for_char(kFirstAvailableProbe, family), size)];
  const auto ascender = f.ascender();
  const auto descender = f.descender();
  if (!ascender || !descender) return {0.8f * size, 0.2f * size};
  // Whole pixels, as the painter's baseline: a line's text then lands on the
  // same pixel rows wherever the line box starts.
  const float scale = size / f.units_per_em();
  // Descenders are negative in font units, hence the sign change. With ascender 950, descender
  // -250, a 1000-unit em and size 16, 15.2 rounds to 15 and the descent is 4.
  return {std::round(*ascender * scale), std::round(-scale * *descender)};
}

// Starts from the family's own line metrics and lets fallback faces in the text only enlarge them.
layout::VerticalMetrics TextMeasurer::text_vertical_metrics(std::string_view text, float size,
                                                            layout::FontFamily family) const {
  layout::VerticalMetrics vm = vertical_metrics(size, family);
  State& s = *state_;
  if (s.faces.empty()) return vm;
  const size_t first = s.sized_face(face_for_char(kFirstAvailableProbe, family), size);
  size_t last = first;
  for (size_t pos = 0; pos < text.size();) {
    // ASCII is the first available font's in every family this engine
    // resolves; only other characters are looked up.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const char32_t c = base::utf8_next(text, pos);
    const size_t f = s.sized_face(face_for_char(c, family), size);
    // `last` saves the lookup for a stretch of characters in one face. Faces that alternate are
    // read again, which changes nothing, as a maximum can be taken twice.
    if (f == first || f == last) continue;
    last = f;
    const paint::FontFace& face = s.faces[f];
    const auto ascender = face.ascender();
    const auto descender = face.descender();
    if (!ascender || !descender) continue;
    const float scale = size / face.units_per_em();
    vm.ascent = std::fmax(vm.ascent, std::round(*ascender * scale));
    vm.descent = std::fmax(vm.descent, std::round(-scale * *descender));
  }
  return vm;
}

// Values stay unrounded, unlike vertical_metrics. A face without ascender, descender or line gap
// gives the default metrics, while a missing x-height or average width only becomes 0.
layout::FontMetrics TextMeasurer::font_metrics(float size, layout::FontFamily family) const {
  if (state_->faces.empty()) return {};
  const paint::FontFace& f = state_->faces[state_->sized_face(face_for_char(kFirstAvailableProbe, family), size)];
  const auto ascender = f.ascender();
  const auto descender = f.descender();
  const auto gap = f.line_gap();
  if (!ascender || !descender || !gap) return {};
  const float scale = size / f.units_per_em();
  return {*ascender * scale, *descender * -scale, *gap * scale, f.x_height().value_or(0.0f) * scale,
          f.average_char_width().value_or(0.0f) * scale, f.bounding_box_width() * scale};
}

float TextMeasurer::measure_text(std::string_view text, float size, std::string_view families) const {
  const layout::FontFamily family = layout::resolve_face_regular(families).family;
  // Negative zero is the neutral start of a float sum; an empty text returns it, and it compares
  // equal to 0.
  float total = -0.0f;
  if (state_->faces.empty()) return total;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8_next(text, pos);
    total += state_->glyph_advance(fallback_face(c, family), size, c);
  }
  return total;
}

void TextMeasurer::fill_text(std::span<uint8_t> pixels, uint32_t width, uint32_t height, std::string_view text,
                             float x, float y, float size, layout::PackedRgba color, std::string_view align,
                             std::string_view families, layout::TextBaseline baseline) {
  // The negated comparison also turns away a NaN size.
  if (text.empty() || !(size >= 1.0f) || state_->faces.empty()) return;
  // Dividing avoids the overflow that multiplying width, height and 4 could cause. A 10 by 5
  // canvas needs 200 bytes: 199 gives 49 whole pixels, 4 full rows, and nothing is drawn.
  if (pixels.size() / 4 / std::max<uint32_t>(width, 1) < height) return;  // a buffer smaller than it claims
  const layout::FontFamily family = layout::resolve_face_regular(families).family;
  // `y` is moved to the alphabetic baseline, from which the glyph rows below are placed.
  if (baseline != layout::TextBaseline::kAlphabetic) {
    const layout::FontMetrics fm = font_metrics(size, family);
    y += layout::baseline_drop(baseline, fm.ascender, fm.descender, fm.x_height);
  }
  const float total = measure_text(text, size, families);
  // `x` is the anchor: at 100 with a total of 40, "right" starts at 60 and "center" at 80. Other
  // values leave it as the left edge.
  if (align == "end" || align == "right") {
    x -= total;
  } else if (align == "center") {
    x += total * -0.5f;
  }
  // The colour's lowest byte goes to the pixel's first channel and its top byte is the alpha.
  const float src[3] = {static_cast<float>(color & 0xFF), static_cast<float>((color >> 8) & 0xFF),
                        static_cast<float>((color >> 16) & 0xFF)};
  const float alpha = static_cast<float>(color >> 24) / 255.0f;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = base::utf8_next(text, pos);
    const size_t face = fallback_face(c, family);
    const paint::FontFace& f = state_->faces[face];
    if (const paint::GlyphBitmap* glyph = f.cached_glyph(f.glyph_index(c), size)) {
      // 64-bit positions: a run drawn far outside the canvas saturates to the
      // 32-bit limits, and adding the bitmap offsets must not overflow.
      const int64_t c0 = saturating_round(x + static_cast<float>(glyph->xmin));
      // Bitmap rows run downwards while ymin counts up from the baseline: with y 50, ymin -3 and
      // height 12 the top row is 41.
      const int64_t r0 = saturating_round(y - static_cast<float>(glyph->ymin + static_cast<int32_t>(glyph->height)));
      for (uint32_t i = 0; i < glyph->height; ++i) {
        const int64_t r = r0 + i;
        // Rows above the canvas are skipped, as later ones may still reach it; the first row below
        // ends the glyph.
        if (r < 0) continue;
        if (r >= height) break;
        for (uint32_t k = 0; k < glyph->width; ++k) {
          const uint8_t g = glyph->coverage[size_t{i} * glyph->width + k];
          const int64_t col = c0 + k;
          if (g == 0 || col < 0 || col >= width) continue;
          uint8_t* px = pixels.data() + 4 * (static_cast<size_t>(r) * width + static_cast<size_t>(col));
          // Coverage 128 with full alpha gives about 0.502, so black over a white 255 leaves 127.
          const float a = (static_cast<float>(g) * alpha) / 255.0f;
          const float b = 1.0f - a;
          for (int ch = 0; ch < 3; ++ch) px[ch] = blended_byte(static_cast<float>(px[ch]) * b + a * src[ch]);
          px[3] = blended_byte((a + b * static_cast<float>(px[3]) / 255.0f) * 255.0f);
        }
      }
    }
    // The pen moves even when the glyph has no bitmap, by the same advance measure_text summed, so
    // the aligned run ends where it was measured to.
    x += state_->glyph_advance(face, size, c);
  }
}

}  // namespace shot
