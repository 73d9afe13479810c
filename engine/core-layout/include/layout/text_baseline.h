#pragma once
// Which baseline of a text run lies on the y it is drawn at: the
// "dominant-baseline" keywords of CSS Inline 3 §4.1 (with SVG 1.1's edge
// names), and how far each lies above the alphabetic baseline.
#include <optional>
#include <string_view>

namespace layout {

enum class TextBaseline : unsigned char {
  kAlphabetic,    // auto, alphabetic
  kCentral,       // halfway between the ascent and the descent
  kMiddle,        // half the x-height above the alphabetic baseline
  kHanging,       // four fifths of the ascent
  kMathematical,  // half the ascent
  kTextTop,       // the ascent: text-before-edge
  kTextBottom,    // the descent: text-after-edge, ideographic
};

// The baseline a "dominant-baseline" value names; none for a value that is
// not one (the inherited baseline then stays), such as "no-change".
std::optional<TextBaseline> dominant_baseline_keyword(std::string_view value);

// How far down a run moves so that `baseline` lies on its y, from the
// first available font's ascent, descent and x-height (all positive px; an
// x-height of 0 is taken as half the ascent).
float baseline_drop(TextBaseline baseline, float ascent, float descent, float x_height);

}  // namespace layout
