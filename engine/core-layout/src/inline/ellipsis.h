#pragma once
// Text-overflow ellipsis and line clamping over a block's placed fragments.
#include <optional>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

// Whether the property's value clips: "clip", "auto", "hidden" or "scroll".
bool overflow_clips(const css::ComputedStyle& style, std::string_view property);

// Cuts a nowrap line at the right edge with "…" and clamps the lines to the
// line-clamp count; after a clamp, returns the y where the content now ends.
std::optional<float> apply_ellipsis_and_clamp(std::vector<LayoutBox>& fragments, const LayoutBox& block,
                                              const css::ComputedStyle* style, float block_font,
                                              const TextMeasure& measure);

}  // namespace layout
