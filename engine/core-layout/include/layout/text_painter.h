#pragma once
// The text drawing that canvas and SVG rendering hand to the engine front
// end, which owns the fonts.
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/text_baseline.h"
#include "layout/vector_bitmap.h"

namespace layout {

class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Draws one run into RGBA8 `pixels` of width × height. `baseline` of the
  // run's first available font lies on y; the run starts at x for "left", "start" and any other alignment, ends at
  // x for "right" and "end", and is centred on x for "center". Nothing is
  // drawn for an empty text or a size below 1.
  virtual void fill_text(std::span<uint8_t> pixels, uint32_t width, uint32_t height, std::string_view text, float x,
                         float y, float size, PackedRgba color, std::string_view align, std::string_view family,
                         TextBaseline baseline) = 0;
};

// A painter that draws nothing.
class NullTextPainter final : public TextPainter {
 public:
  void fill_text(std::span<uint8_t>, uint32_t, uint32_t, std::string_view, float, float, float, PackedRgba,
                 std::string_view, std::string_view, TextBaseline) override {}
};

}  // namespace layout
