#pragma once
// The height an item of a column flex container would take at a given width,
// found by laying out a scratch copy, memoised per box for one layout pass.
#include <cstdint>
#include <optional>
#include <utility>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

// The content-box height of `box` laid out at (x, 0) with `width` available;
// `box` itself is untouched. Giving the x the real layout will use makes the
// copy's sizes round exactly as the real ones, so nested probes hit the memo.
// When the answer took a fresh layout and `laid_out` is given, the laid-out
// copy is handed over there.
float flex_probe(const LayoutBox& box, float width, float parent_font_size, const css::StyleTable& styles,
                 const TextMeasure& measure, std::optional<float> containing_height, float x = 0,
                 std::optional<LayoutBox>* laid_out = nullptr);

// The memo's answer for `box` at `width` and `containing_height`, if it has
// one, and the way to give it one after measuring the box some other way.
std::optional<float> remembered_flex_probe(const LayoutBox& box, float width, std::optional<float> containing_height);
void remember_flex_probe(const LayoutBox& box, float width, std::optional<float> containing_height, float height);

// Empties the probe memo and sizes it for box ids below `entries`.
void reset_flex_probe_memo(std::uint32_t entries);
// Memo hits and misses on this thread since the last reset of the memo.
std::pair<std::uint64_t, std::uint64_t> flex_probe_memo_counts();

// The memo key of a probe: the width's bits above those of the containing
// height (all ones when there is none).
std::uint64_t flex_probe_key(float width, std::optional<float> containing_height);

}  // namespace layout
