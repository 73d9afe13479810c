#pragma once
// The min-content width of each row flex item, kept for one layout pass
// beside the probe memo: nested flex containers measure the same items again
// whenever an ancestor probes or relays them out, and each measurement walks
// the item's whole subtree.
#include <optional>

#include "layout/layout_box.h"

namespace layout {

// The width stored for this item at this font size, if any.
std::optional<float> remembered_flex_min_content(const LayoutBox& item, float font_size);
void remember_flex_min_content(const LayoutBox& item, float font_size, float width);

}  // namespace layout
