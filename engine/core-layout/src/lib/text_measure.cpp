// The default measurer operations, the font-free estimate and the Ahem metrics.
#include "layout/text_measure.h"

#include "base/utf8.h"

namespace layout {

// Supplies fallbacks that a measurer without font data can inherit, and two measurers built on
// them. In the base class the unkerned, unligated and space widths lead back to measure(), so a
// subclass that overrides measure() alone gets matching widths from them. The approximate measurer
// adds up estimates per character, while the Ahem one counts characters and multiplies by the
// size.
float TextMeasure::measure_unkerned(std::string_view text, float size, bool bold, FontFamily family) const {
  return measure(text, size, bold, family);
}

float TextMeasure::space_width(float size, FontFamily family) const { return measure(" ", size, false, family); }

float TextMeasure::measure_unligated(std::string_view text, float size, bool bold, FontFamily family,
                                     bool kerning) const {
  return kerning ? measure(text, size, bold, family) : measure_unkerned(text, size, bold, family);
}

float TextMeasure::space_kerning(char32_t, char32_t, float, FontFamily) const { return 0; }

VerticalMetrics TextMeasure::vertical_metrics(float size, FontFamily) const { return {0.8f * size, 0.2f * size}; }

VerticalMetrics TextMeasure::text_vertical_metrics(std::string_view, float size, FontFamily family) const {
  return vertical_metrics(size, family);
}

FontMetrics TextMeasure::font_metrics(float, FontFamily) const { return {}; }

// The result is a fraction of the font size. Capitals and digits that the switch does not list get
// their class value below it, and other characters get 0.5.
float approx_char_em(char32_t c) {
  if (c >= 0x20 && c <= 0xA0) {
    switch (c) {
      case ' ': case '!': case '\'': case ',': case '.': case ':': case ';': case 'I': case '`':
      case 'i': case 'j': case 'l': case '|': case 0xA0:
        return 0.28f;
      case '"': case '(': case ')': case '/': case '[': case '\\': case ']': case 'f': case 'r':
      case 't': case '{': case '}':
        return 0.34f;
      case 'M': case 'W': case 'm': case 'w':
        return 0.9f;
      default:
        break;
    }
  }
  if (c >= 'A' && c <= 'Z') return 0.68f;
  if (c >= '0' && c <= '9') return 0.55f;
  if (c == 0x2007 || c == 0x202F) return 0.28f;
  return 0.5f;
}

float ApproxTextMeasure::measure(std::string_view text, float size, bool bold, FontFamily family) const {
  // Monospace text counts 0.6 em per character, so five characters at size 10 give 30, and bold
  // changes nothing.
  if (family.kind == FontKind::Mono) return size * static_cast<float>(base::utf8_length(text)) * 0.6f;
  float sum = 0;
  for (size_t pos = 0; pos < text.size();) sum += approx_char_em(base::utf8_next(text, pos));
  // "Hi" at size 10 sums to 0.68 + 0.28 = 0.96 em, so 9.6, or about 10.18 in bold.
  return (bold ? 1.06f : 1.0f) * size * sum;
}

float AhemTextMeasure::measure(std::string_view text, float size, bool, FontFamily) const {
  size_t advancing = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = base::utf8_next(text, pos);
    // Zero-width characters add no advance: "a", U+200B, "b" at size 16 measures 32.
    if ((c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF) continue;
    ++advancing;
  }
  return static_cast<float>(advancing) * size;
}

FontMetrics AhemTextMeasure::font_metrics(float size, FontFamily) const {
  return {0.8f * size, 0.2f * size, 0, 0.8f * size};
}

}  // namespace layout
