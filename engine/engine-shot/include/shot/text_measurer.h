#pragma once
// The text object over a render's faces list: layout measures through it
// (TextMeasure) and the canvas replay and SVG draw text through it
// (TextPainter). Advances are unhinted ('hmtx' × size ÷ units per em), so
// widths and line breaks follow the fonts' design metrics and glyphs land
// where layout measured them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/text_measure.h"
#include "layout/text_painter.h"
#include "paint/font_face.h"

namespace shot {

// Texts kept per (size, family) in the width cache before it starts over.
inline constexpr size_t kMaxCachedTextsPerSize = size_t{1} << 18;

class TextMeasurer final : public layout::TextMeasure, public layout::TextPainter {
 public:
  // Plain counters for the render benchmark (one thread).
  struct Counters {
    uint64_t measure_calls = 0;
    uint64_t width_hits = 0;
    uint64_t advance_hits = 0;
  };

  explicit TextMeasurer(std::vector<paint::FontFace> faces);
  ~TextMeasurer() override;
  TextMeasurer(TextMeasurer&&) noexcept;
  TextMeasurer& operator=(TextMeasurer&&) noexcept;

  // The faces back, the caches dropped.
  std::vector<paint::FontFace> into_faces() &&;
  const std::vector<paint::FontFace>& faces() const;

  float measure(std::string_view text, float size, bool bold, layout::FontFamily family) const override;
  float measure_unkerned(std::string_view text, float size, bool bold, layout::FontFamily family) const override;
  float measure_unligated(std::string_view text, float size, bool bold, layout::FontFamily family,
                          bool kerning) const override;
  float space_width(float size, layout::FontFamily family) const override;
  float space_kerning(char32_t before, char32_t after, float size, layout::FontFamily family) const override;
  layout::VerticalMetrics vertical_metrics(float size, layout::FontFamily family) const override;
  layout::VerticalMetrics text_vertical_metrics(std::string_view text, float size,
                                                layout::FontFamily family) const override;
  layout::FontMetrics font_metrics(float size, layout::FontFamily family) const override;

  void fill_text(std::span<uint8_t> pixels, uint32_t width, uint32_t height, std::string_view text, float x, float y,
                 float size, layout::PackedRgba color, std::string_view align, std::string_view families,
                 layout::TextBaseline baseline) override;
  // The advance sum of a run for a CSS family list: no kerning, tracking,
  // optical sizes or caches; an empty text gives -0.0.
  float measure_text(std::string_view text, float size, std::string_view families) const;

  // The face for a character: through the face cache, and without it.
  size_t face_for_char(char32_t ch, layout::FontFamily family) const;
  size_t fallback_face(char32_t ch, layout::FontFamily family) const;

  const Counters& counters() const;

 private:
  float measure_run(std::string_view text, float size, layout::FontFamily family, bool kerning, bool ligatures) const;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace shot
