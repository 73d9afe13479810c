#pragma once
// A list item's outside marker on the item's first line (CSS Lists 3 §3.1,
// CSS 2.2 §12.5.1): its baseline is that line's baseline. The marker is no
// part of the line box, but where its text, with the half-leading of its own
// line height, reaches higher above that baseline than the content before
// the line leaves room for, browsers move the content holding the line down
// by the difference; below the baseline it takes no room.
#include <optional>

#include "css/cascade.h"
#include "css/computed_style.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

// How far the item's outside marker reaches above its baseline: the
// marker font's ascent and the upper half-leading of the marker's line
// height (CSS 2.2 §10.8.1); none when the item shows no outside marker.
std::optional<float> outside_marker_ascent(const LayoutBox& item, const css::ComputedStyle* style,
                                           const css::StyleTable& styles, float em, const TextMeasure& measure);

// How far content whose first line's baseline lies `first_baseline` below
// its top moves down to make room for a marker reaching `marker_ascent`
// above that baseline.
inline float room_for_marker(float marker_ascent, float first_baseline) {
  const float room = marker_ascent - first_baseline;
  return room > 0 ? room : 0.0f;
}

}  // namespace layout
