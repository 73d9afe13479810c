#pragma once
// The painter chain of one box, outermost stage first: the walk
// (visibility, opacity, mix-blend-mode), the transform stage, the filter,
// mask and clip wrappers, and the box painter, whose last group paints the
// children through the walk again. Every stage after the walk takes the
// same six arguments: the box, the styles, the colour, font size and
// underline flag inherited from the parent, and the sink it appends to.
// Recursion follows the box tree, whose depth box generation bounds; pages
// are painted on the layout thread with its large stack.
#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"
#include "paint/paint_sink.h"

namespace paint {

struct UnclippedSinks;

// Paints `box` and its subtree. `hidden` is set when an ancestor's
// visibility hides the subtree (a descendant with "visible" shows again).
void paint_subtree(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                   bool underline, bool hidden, PaintSink& out);

void paint_transformed(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                       bool underline, PaintSink& out);
void paint_filtered(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                    bool underline, PaintSink& out);
void paint_masked(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                  bool underline, PaintSink& out);
void paint_clipped(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                   bool underline, PaintSink& out);
// The box's own decorations, text and faces, then its children.
void paint_box(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
               bool underline, PaintSink& out);
// The same with the outer shadows and the outline sent to `unclipped`.
void paint_box(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
               bool underline, PaintSink& out, const UnclippedSinks& unclipped);

// The computed style of the box's node, or null. While the chain of a box
// runs, the walk's look-up is reused, so each box costs one look-up.
const css::ComputedStyle* box_style(const layout::LayoutBox& box, const css::StyleTable& styles);

// True when the box's node is that of its nearest ancestor box with a node:
// the box (a text run, an anonymous block's run) is part of an element whose
// box is already being painted, so no stage applies that element's opacity,
// blend mode, transform, filter, mask or clip again, and the box painter
// paints none of its backdrop, shadows, background or borders again.
bool continues_painted_element(const layout::LayoutBox& box);

}  // namespace paint
