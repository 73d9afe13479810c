#pragma once
// The inline formatting context of a block: its items broken into lines,
// the lines stacked with their heights and baselines, and the fragments
// placed and made the block's children.
#include <optional>

#include "block/block_flow.h"
#include "block/float_context.h"
#include "layout/inline_items.h"

namespace layout {

// Lays the block's inline content out from its content top; returns the y
// below the last line (or the lowest float).
float layout_inline_content(BlockContext& ctx);

// The last line box of the inline content laid out last on this thread,
// taken once: none when that content ended in a forced break, was balanced
// into columns or clamped, or had no line.
std::optional<OpenLine> take_open_line();

// The used line height (CSS 2.2 §10.8.1) of `style` at `size`; `family`
// absent means no face metrics to read for "normal".
float line_height(const css::ComputedStyle* style, float size, const TextMeasure& measure,
                  std::optional<FontFamily> family, bool control);

}  // namespace layout
