#pragma once
// The groups of the box painter, in the order it appends them. Each reads
// the box context and appends to its sink; a group with nothing to paint
// appends nothing. Groups 1 to 5, 7 and 8 do not run for a box that
// continues an element already painted.
#include "paint/box_context.h"

namespace paint {

// What the rest of the box painter does after a group.
enum class BoxFlow : std::uint8_t {
  Continue = 0,
  End = 1,                     // a widget face: nothing more of the box
  ChildrenInOrderThenEnd = 2,  // a decoded image: the children in child order, then nothing more
};

void paint_backdrop_group(const BoxContext& ctx);       // 1: backdrop-filter
// 2: box-shadow without inset; returns the inset shadows, held back for group 4.
DisplayList paint_outer_shadow_group(const BoxContext& ctx);
// 3: colour, bitmap, rounded ring, layers. True when the box's border is
// the background's business (a rounded box with a uniform border and a
// visible background draws its border as the background's ring).
bool paint_background_group(const BoxContext& ctx);
void paint_inset_shadow_group(const BoxContext& ctx, DisplayList held_inset);  // 4: inset box-shadow
// 5: borders and border images, unless the background group drew the border.
void paint_border_group(const BoxContext& ctx, bool drawn_with_background);
void paint_outline_group(const BoxContext& ctx);        // 6
void paint_column_rule_group(const BoxContext& ctx);    // 7
void paint_list_marker_group(const BoxContext& ctx);    // 8
BoxFlow paint_form_control_group(const BoxContext& ctx);  // 9: control faces, then the widget or file face
BoxFlow paint_replaced_image_group(const BoxContext& ctx);  // 10
// The face, synthetic bold and slope the box's own font asks for.
void take_box_face(const BoxContext& ctx, Text& text);
void paint_text_run_group(const BoxContext& ctx);       // 11: the run with its shadows and decorations
void paint_children_group(const BoxContext& ctx);       // 12: children in stacking order, run outlines

// The children in plain child order with the box's inherited values.
void paint_children_in_order(const BoxContext& ctx);

}  // namespace paint
