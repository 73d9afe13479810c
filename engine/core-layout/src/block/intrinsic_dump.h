#pragma once
// The self-check's dump of a diverging max-content width: what the box's
// children and inline items looked like when the width was stored, and how
// they look now, down to the first descendant whose stored width is stale.
#include <string>
#include <vector>

#include "layout/block_layout.h"
#include "layout/inline_items.h"

namespace layout {

// One text per item: its first 24 characters (escaped), width, font size,
// tightness, node and whether it holds an atomic box.
std::vector<std::string> describe_words(const std::vector<InlineItem>& items);
// One text per box: "id:Kind:label", the label being its first 16 characters
// of text (escaped), else its tag, else "-".
std::vector<std::string> describe_boxes(const std::vector<LayoutBox>& boxes);
// "src=<extra children count> kids=[<described children>]".
std::string box_summary(const LayoutBox& box);
// Keeps the box's summary and words as they are when its width is stored.
void store_record(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure);
// Writes the stale-descendant chain and the changes since the store to
// standard error.
void dump_divergence(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure);

// Kept by the memo for the dump: the stored width of the box at this font,
// if the entry holds that font, and the width computed afresh with the memo
// bypassed.
std::optional<float> memo_width_at(const LayoutBox& box, float font);
float verified_intrinsic_width(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure);

}  // namespace layout
