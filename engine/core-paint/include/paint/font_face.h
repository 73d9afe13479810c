#pragma once
// One parsed font file and its glyph rasteriser (FreeType). A face belongs to
// the thread that made it: FreeType objects never cross threads, and each
// thread has its own FreeType library.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace paint {

// A glyph's coverage at one pixel size. xmin is the bitmap's left column and
// ymin its bottom row relative to the baseline (upwards positive); coverage
// holds width × height bytes, top row first. x_offset is how far right of
// the glyph origin the outline was moved before it was rendered (a fraction
// of a pixel), so the bitmap belongs that much left of where the pen is.
struct GlyphBitmap {
  int32_t xmin = 0, ymin = 0;
  uint32_t width = 0, height = 0;
  float advance = 0;  // pixels
  float x_offset = 0;
  std::vector<uint8_t> coverage;
};

// Horizontal subpixel positioning as Skia does it for axis-aligned text: a
// glyph origin is biased by 1/8 px, its whole part picks the column and the
// rest is cut to quarters, each quarter a bitmap of its own.
constexpr int kGlyphPhases = 4;
// The quarter (0 … 3) of a pen position, and the outline shift it stands for.
int glyph_phase(float pen);
inline float glyph_phase_offset(int phase) { return static_cast<float>(phase) / kGlyphPhases; }

// The pixel size a face is scaled to for a used font size: FreeType's 26.6
// fixed point with what lies below 1/64 px dropped, as browsers hand sizes to
// it (14.4 px draws at 14.390625). Outlines, advances and kerning all scale
// by it, so text measured and text drawn agree with each other and with them.
float face_pixel_size(float size);

// The OS/2 table's style fields, as stored.
struct Os2Fields {
  uint16_t weight_class = 0;  // usWeightClass
  uint16_t fs_selection = 0;  // bit 0 italic, bit 5 bold, bit 6 regular
};

// One 'fvar' axis: its tag (four bytes, big-endian) and user-space range,
// widened so that minimum <= default <= maximum.
struct VariationAxis {
  uint32_t tag = 0;
  float minimum = 0, default_value = 0, maximum = 0;
};

class FontFace {
 public:
  using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

  static base::Result<FontFace> from_file(const std::string& path);
  // `face_index` picks a face of a font collection ('ttcf'); 0 for a plain font.
  static base::Result<FontFace> from_bytes(std::vector<uint8_t> bytes, uint32_t face_index = 0);
  // A face over bytes that other faces (on any thread) may read too: each face
  // opens its own FreeType objects over the one unchanging buffer.
  static base::Result<FontFace> from_shared_bytes(SharedBytes bytes, uint32_t face_index = 0);

  FontFace(FontFace&&) noexcept;
  FontFace& operator=(FontFace&&) noexcept;
  ~FontFace();

  // The glyph of a character in the face's Unicode map, 0 when absent.
  uint32_t glyph_index(uint32_t ch) const;
  bool maps(uint32_t ch) const { return glyph_index(ch) != 0; }
  // Whether a common ligature (the 'GSUB' 'liga' feature, which shapers
  // apply unless told not to: CSS Fonts 4 §6.4) may start with the glyph.
  bool may_start_ligature(uint32_t glyph) const;
  // The glyph the sequence starts with once the face's common ligatures are
  // formed, and how many of the glyphs it stands for (1: no ligature).
  std::pair<uint32_t, uint32_t> ligature(std::span<const uint32_t> glyphs) const;
  // True when the face has pair kerning: 'GPOS' kern lookups or a 'kern' table.
  bool has_kerning() const;
  // The kerning of the pair in font units (0 when the face has no entry):
  // the 'GPOS' kern lookups when the face has them, else the 'kern' table.
  int32_t kerning(uint32_t left_glyph, uint32_t right_glyph) const;
  float units_per_em() const;
  // The 'hhea' ascender in font units, when the face has horizontal metrics;
  // the OS/2 typographic one when the face asks for it (USE_TYPO_METRICS).
  std::optional<float> ascender() const;
  // The descender (negative below the baseline) and line gap in font units,
  // from the same table as the ascender.
  std::optional<float> descender() const;
  std::optional<float> line_gap() const;
  // The OS/2 style fields, when the face has an OS/2 table.
  std::optional<Os2Fields> os2() const;
  // The height of lower-case letters in font units: the OS/2 sxHeight (table
  // version 2 on), else the top of the outline of 'x'; none when neither has it.
  std::optional<float> x_height() const;
  // The OS/2 xAvgCharWidth in font units, when the face has an OS/2 table
  // that gives one.
  std::optional<float> average_char_width() const;
  // The width of the 'head' bounding box of all glyphs (xMax - xMin) in font
  // units: what the widest glyph reaches.
  float bounding_box_width() const;
  // The number of faces in the file the face was opened from (1 unless a collection).
  uint32_t faces_in_file() const;
  // The glyph count ('maxp').
  uint32_t glyph_count() const;

  // Font variations: the axes in 'fvar' order (empty for a static face).
  std::vector<VariationAxis> variation_axes() const;
  // Sets user-space axis values (tag, value), later pairs winning; axes not
  // named keep their current values, and FreeType clamps each to its axis.
  // False when the face has no axes or FreeType refuses.
  bool set_variation(std::span<const std::pair<uint32_t, float>> values);
  // The normalised coordinates (after 'avar'), one per axis, as F2Dot14 values.
  std::vector<float> normalized_coordinates() const;
  // The glyph's horizontal advance in font units at the current coordinates
  // ('hmtx' varied by 'HVAR', else by the phantom points), or none.
  std::optional<int32_t> unscaled_advance(uint32_t glyph) const;
  // Rasterises a glyph unhinted at a fractional pixel size, its outline moved
  // right by the phase's quarter pixel; false when the size is not drawable or
  // FreeType fails (out is then left empty).
  bool rasterize(uint32_t glyph, float size, GlyphBitmap& out, int phase = 0) const;
  // The same glyph from the face's cache of rendered glyphs (rendered on
  // first use; the same bytes and metrics as rasterize), or null when it
  // cannot be drawn. The pointer stays valid until the next call on this face.
  const GlyphBitmap* cached_glyph(uint32_t glyph, float size, int phase = 0) const;

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace paint
