// The baselines a text run can be drawn on (CSS Inline 3 §4.1).
#include "layout/text_baseline.h"

#include "base/ascii.h"
#include "base/unicode.h"

namespace layout {

std::optional<TextBaseline> dominant_baseline_keyword(std::string_view value) {
  struct Keyword {
    std::string_view name;
    TextBaseline baseline;
  };
  // text-top and text-bottom are left out: browsers draw SVG text under them
  // on the alphabetic baseline still, as under any value they do not take.
  static constexpr Keyword kKeywords[] = {
      {"auto", TextBaseline::kAlphabetic},          {"alphabetic", TextBaseline::kAlphabetic},
      {"central", TextBaseline::kCentral},          {"middle", TextBaseline::kMiddle},
      {"hanging", TextBaseline::kHanging},          {"mathematical", TextBaseline::kMathematical},
      {"text-before-edge", TextBaseline::kTextTop}, {"text-after-edge", TextBaseline::kTextBottom},
      {"ideographic", TextBaseline::kTextBottom},
  };
  const std::string_view v = base::trim_white_space(value);
  for (const Keyword& k : kKeywords)
    if (base::equals_ignore_ascii_case(v, k.name)) return k.baseline;
  return std::nullopt;
}

float baseline_drop(TextBaseline baseline, float ascent, float descent, float x_height) {
  switch (baseline) {
    case TextBaseline::kAlphabetic: return 0;
    case TextBaseline::kCentral: return (ascent - descent) * 0.5f;
    case TextBaseline::kMiddle: return (x_height > 0 ? x_height : ascent * 0.5f) * 0.5f;
    case TextBaseline::kHanging: return ascent * 0.8f;
    case TextBaseline::kMathematical: return ascent * 0.5f;
    case TextBaseline::kTextTop: return ascent;
    case TextBaseline::kTextBottom: return -descent;
  }
  return 0;
}

}  // namespace layout
