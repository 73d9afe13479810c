#pragma once
// Text runs: which face draws each character, where each glyph lands (pen,
// kerning, letter spacing, tracking, ascent) and how glyph coverage is
// boosted before it is stored. One run layout serves both the CPU text path
// and the glyph records of the GPU text pass, so both place glyphs alike.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/display_item.h"
#include "paint/font_face.h"

namespace paint {

// The font registry calls that text layout asks of the engine's face
// registry: the family's slot, the face registered for a slot at a size, a
// face's tracking at a size, and a sibling face of a font split by Unicode
// ranges.
class FaceRegistryView {
 public:
  virtual ~FaceRegistryView() = default;
  virtual uint16_t family_slot(FontFamily family, uint32_t face_count) const = 0;
  virtual uint16_t face_for_size(uint16_t slot, float size) const = 0;
  virtual float face_size_curve(uint16_t face, float size) const = 0;
  virtual std::optional<uint16_t> find_face(uint16_t slot, uint32_t ch) const = 0;
};

// The calling thread's registry (the layout module's per-thread face registry).
const FaceRegistryView& thread_face_registry();

// The process-wide text switches, each read once: subpixel positioning
// ("OMBRIX_TEXT_SUBPIXEL" exactly "lerp") and the coverage gain
// ("OMBRIX_TEXT_GAIN", 1.0 when absent or unreadable).
bool text_subpixel_lerp();
float text_gain();
// The gain a switch value gives: the whole text as a decimal number, else 1.2.
float parse_text_gain(const std::optional<std::string>& value);

// Whether the font debug switch ("OMBRIX_FONT_DEBUG") is set now; read at each use.
bool font_debug_on();

// What the run layout reads besides the faces and the registry.
struct TextRunStyle {
  std::string_view text;
  float x = 0, y = 0, size = 0;
  FontFamily family;
  float letter_spacing = 0;
  // Pair kerning between neighbours drawn with one face.
  bool kerning = true;
  // Common ligatures of a face formed (the 'liga' feature).
  bool ligatures = true;
  // Glyphs from the faces' caches (the same bytes), or rendered afresh.
  bool glyph_cache = true;
  // Each glyph rendered at its pen's quarter-pixel phase (see glyph_phase),
  // or every glyph at phase 0.
  bool glyph_phases = true;
};

// A face choice trace line goes here when the font debug switch is on.
using FaceTrace = std::string*;

// The face (an index into `faces`, which must not be empty) that draws `ch`.
uint16_t pick_face(std::span<const FontFace> faces, uint32_t ch, FontFamily family, float size);
uint16_t pick_face_with(std::span<const FontFace> faces, uint32_t ch, FontFamily family, float size,
                        const FaceRegistryView& registry, FaceTrace trace);

// Receives the run's baseline, then each rasterised glyph in text order with
// the pen at which it was placed (before its advance). The bitmap's left
// column is glyph_left_column(bitmap, pen).
class GlyphReceiver {
 public:
  virtual ~GlyphReceiver() = default;
  virtual void start(float baseline) { (void)baseline; }
  virtual void glyph(const GlyphBitmap& bitmap, float pen) = 0;
};

struct TextRunResult {
  float baseline = 0;
  float pen = 0;  // after the last glyph
  bool laid_out = false;  // false for no faces or an undrawable size
};

// Lays the run out; `trace`, when not null, collects the face choice lines of
// a Custom family.
TextRunResult lay_out_text_run(std::span<const FontFace> faces, const TextRunStyle& style,
                               const FaceRegistryView& registry, FaceTrace trace, GlyphReceiver& receiver);

// The canvas column of a glyph bitmap's left edge for a pen position: the
// bitmap was rendered x_offset right of its origin, so that much comes off.
float glyph_left_edge(const GlyphBitmap& glyph, float pen);
int32_t glyph_left_column(const GlyphBitmap& glyph, float pen);

// The line ascent of a face at a size: the 'hhea' ascender scaled, else 0.8 × size.
float face_ascent(const FontFace& face, float size);

// Receives the coverage of one glyph row as the CPU path places it: the bytes
// (after the gain; 0 means not drawn) of canvas row y from column x on.
// The rows and columns a receiver can use: a row wholly outside them is not
// built at all, so a huge glyph over a small canvas costs only what shows.
struct GlyphRowWindow {
  int32_t y0 = INT32_MIN, y1 = INT32_MAX;  // rows [y0, y1)
  int32_t x0 = INT32_MIN, x1 = INT32_MAX;  // columns [x0, x1)
};

class GlyphRowReceiver {
 public:
  virtual ~GlyphRowReceiver() = default;
  virtual void row(int32_t y, int32_t x, std::span<const uint8_t> bytes) = 0;
  virtual GlyphRowWindow window() const { return {}; }
};

// Places the rows of a glyph drawn at `pen` on `baseline`: slanted 0.21 px
// per row above the baseline when `italic`, at whole columns, or split over
// two columns by the fractional position when `subpixel`.
void place_glyph_rows(const GlyphBitmap& glyph, float pen, float baseline, bool italic, bool subpixel, float gain,
                      GlyphRowReceiver& receiver);

// One positioned glyph for the GPU text pass; (x, y) is the canvas position
// of the bitmap's top-left pixel.
struct GlyphPlacement {
  std::vector<uint8_t> coverage;  // after the gain
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  uint32_t color = 0;
};

std::vector<GlyphPlacement> rasterize_text_item(std::span<const FontFace> faces, const TextRunStyle& style,
                                                uint32_t color);
std::vector<GlyphPlacement> rasterize_text_item_with(std::span<const FontFace> faces, const TextRunStyle& style,
                                                     uint32_t color, const FaceRegistryView& registry, float gain,
                                                     FaceTrace trace);

// A coverage byte after gain g: unchanged for 0 or g = 1, else roundf(g × a) clamped to 0..255.
inline uint8_t gain_byte(uint8_t a, float g);
std::vector<uint8_t> apply_text_gain(std::span<const uint8_t> coverage);
std::vector<uint8_t> apply_text_gain_with(std::span<const uint8_t> coverage, float gain);

// Whether a Text item may go through the GPU text pass, which draws no
// synthetic bold or oblique, no gradient fill, no decoration lines and no
// subpixel positioning.
bool text_gpu_eligible(bool bold, bool italic, bool has_fill, bool underline, bool overline, bool line_through);
bool text_gpu_eligible_with(bool bold, bool italic, bool has_fill, bool underline, bool overline,
                            bool line_through, bool subpixel_lerp);

}  // namespace paint

#include <cmath>

inline uint8_t paint::gain_byte(uint8_t a, float g) {
  if (a == 0 || g == 1.0f) return a;
  const float v = std::round(g * static_cast<float>(a));
  // NaN gives 0, the ends saturate.
  return !(v > 0) ? uint8_t{0} : v >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(v);
}
