#pragma once
// What the walk shares with the box painter: the walk entry with a style
// already looked up, and the per-thread node of the element being painted.
#include <optional>

#include "paint/painter_chain.h"

namespace paint {

// `paint_subtree` for a box whose style the caller has looked up.
void paint_subtree_styled(const layout::LayoutBox& box, const css::StyleTable& styles, const css::ComputedStyle* style,
                          Color color, float font_size, bool underline, bool hidden, PaintSink& out);

// The style of the box's node in the table, or null (no look-up without a node).
const css::ComputedStyle* lookup_box_style(const layout::LayoutBox& box, const css::StyleTable& styles);

// The node of the nearest box with a node that the box painter is inside:
// stores `node` and returns what was there.
std::optional<layout::NodeId> replace_painted_element(std::optional<layout::NodeId> node);

}  // namespace paint
