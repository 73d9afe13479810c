#pragma once
// Text measurement. Layout measures text only through a TextMeasure that the
// caller lends it for one layout; the engine front end supplies one over real
// font faces. ApproxTextMeasure is a font-free estimate (the shell's fallback
// and what the tests use); AhemTextMeasure has the metrics of the Ahem test
// font, in which every glyph is a square one em wide.
#include <string_view>

#include "layout/font_family.h"

namespace layout {

struct VerticalMetrics {
  float ascent = 0;
  float descent = 0;
};

// Scaled face metrics in px; all zero means the face has none.
struct FontMetrics {
  float ascender = 0;
  float descender = 0;
  float line_gap = 0;
  // The face's x-height, 0 when it has none to give.
  float x_height = 0;
  // The face's average character width (OS/2 xAvgCharWidth) and the width
  // of its glyphs' bounding box, 0 when it has none to give.
  float average_char_width = 0;
  float glyph_box_width = 0;
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Advance width in px of UTF-8 `text` at `size` px.
  virtual float measure(std::string_view text, float size, bool bold, FontFamily family) const = 0;
  // measure() with no pair kerning (CSS Fonts 4 §6.4 "font-kerning: none").
  // Default: measure().
  virtual float measure_unkerned(std::string_view text, float size, bool bold, FontFamily family) const;
  // measure() (or measure_unkerned(), `kerning` false) with no common
  // ligatures (CSS Fonts 4 §6.4; CSS Text 3 §8.2: none under letter spacing).
  // Default: those, which form none.
  virtual float measure_unligated(std::string_view text, float size, bool bold, FontFamily family, bool kerning) const;
  // Default: measure(" ", size, false, family).
  virtual float space_width(float size, FontFamily family) const;
  // The pair kerning a shaper gives a space of one run with the letter
  // before it and the one after it (0 for either: no letter on that side).
  // A pair counts only where both are drawn with one face. Default: 0.
  virtual float space_kerning(char32_t before, char32_t after, float size, FontFamily family) const;
  // Default: (0.8 × size, 0.2 × size).
  virtual VerticalMetrics vertical_metrics(float size, FontFamily family) const;
  // The ascent and descent of the text over every face its characters are
  // drawn with: the first available font's, and those of the faces the
  // characters it lacks fall back to. Default: vertical_metrics().
  virtual VerticalMetrics text_vertical_metrics(std::string_view text, float size, FontFamily family) const;
  // Default: all zero.
  virtual FontMetrics font_metrics(float size, FontFamily family) const;
};

class ApproxTextMeasure final : public TextMeasure {
 public:
  float measure(std::string_view text, float size, bool bold, FontFamily family) const override;
};

class AhemTextMeasure final : public TextMeasure {
 public:
  // Every character advances `size`, except the zero-width ones (U+200B to
  // U+200D, U+2060, U+FEFF); bold and family are ignored.
  float measure(std::string_view text, float size, bool bold, FontFamily family) const override;
  // (0.8 em, 0.2 em, 0) with an x-height of 0.8 em: a normal line is one em high.
  FontMetrics font_metrics(float size, FontFamily family) const override;
};

// Per-character em width of the estimate (exposed for the word-by-word callers).
float approx_char_em(char32_t c);

}  // namespace layout
