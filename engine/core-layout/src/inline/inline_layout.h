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

// Inline content that goes on in the last line of the content before it,
// past a float or a positioned box between them: its first line starts
// `indent` in; when its first piece does not fit there, the line starts
// afresh, no higher than `resume_top` (the end of that line).
struct LineContinuation {
  float indent = 0;
  float resume_top = 0;
  float baseline = 0;      // of the line it goes on in
  float space_before = 0;  // the collapsible space the content before ended with
};
// Hands the continuation to the next inline content laid out on this
// thread, which takes it.
void offer_line_continuation(const LineContinuation& continuation);
std::optional<LineContinuation> take_line_continuation();

// Floats between two parts of inline content with no break opportunity
// between the parts (no space on either side of the floats) stand inside
// one unbreakable run: the content before them ends in that run, which
// moves to the next line with the floats and the glued start of the
// content after them when they do not all fit (CSS Text 3 §5.1). `width`
// is what follows the content's last word in the run: the floats' margin
// boxes and the after part's first unbreakable run. Offered to the next
// inline content laid out on this thread, which takes it.
void offer_trailing_glue(float width);
std::optional<float> take_trailing_glue();

// The width of the first unbreakable run of an anonymous block's inline
// content, when the content opens without a space; none when it opens with
// one or holds nothing.
std::optional<float> glued_leading_run(const LayoutBox& box, float font_size, const StyleTable& styles,
                                       const TextMeasure& measure);

// How far the content laid out last on this thread, whose first line went on
// in the line of the content before it, moved that line's baseline down:
// the earlier parts of the line move by as much. Taken once; none when the
// content took no continuation or started its first line afresh.
std::optional<float> take_joined_line_drop();

// The used line height (CSS 2.2 §10.8.1) of `style` at `size`; `family`
// absent means no face metrics to read for "normal".
float line_height(const css::ComputedStyle* style, float size, const TextMeasure& measure,
                  std::optional<FontFamily> family, bool control);

// The part of the leading (CSS 2.2 §10.8.1: line-height less the font's
// ascent and descent) above the text: half of it, taken down to a whole pixel
// as browsers do, so that the text of a line box starting on a pixel row sits
// on a whole-pixel baseline; the rest lies below.
float leading_above(float line_height, const VerticalMetrics& vm);

}  // namespace layout
