#pragma once
// A list item's marker inside its first line (CSS 2.2 §12.5.1, CSS Lists 3
// §3.1): with list-style-position: inside the marker is an inline box at the
// start of the item's first line, so the line's content starts after it.
#include "css/cascade.h"
#include "css/computed_style.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

// The width the inside marker of `item` takes at the start of its first
// line: the bullet with a pixel and an em after it, or the counter text and
// its ". " suffix; 0 when the box is no list item, its marker is outside or
// has no type.
float inside_marker_width(const LayoutBox& item, const css::ComputedStyle* style, const css::StyleTable& styles,
                          float em, const TextMeasure& measure);

// Where the item's inside marker went, marked on the item for the painter:
// at the start of the first line of text, or on a line of its own before
// a first block.
enum class InsideMarker { None, FirstLine, OwnLine };
void mark_inside_marker(LayoutBox& item, InsideMarker where);

// Hands a width to the next inline content laid out on this thread, which
// starts its first line that far in; taken once.
void offer_first_line_marker(float width);
float take_first_line_marker();

}  // namespace layout
