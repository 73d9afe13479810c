#pragma once
// The table parts of box generation: the part a "table-*" display makes of
// an element, and the anonymous table boxes that complete misparented parts.
#include <string_view>

#include "css/computed_style.h"
#include "layout/layout_box.h"

namespace layout {

// The table part an element of `tag` with `style` is by its display; none for
// the HTML table elements (their tag decides) and for a part that floats or
// is absolutely positioned (CSS 2.2 §9.7: it is a block then).
TablePart display_table_part(const css::ComputedStyle* style, std::string_view display, std::string_view tag);

// CSS 2.2 §17.2.1: wraps the children of `box` in the anonymous boxes that
// make each table part sit in its proper parent: the children of a table,
// row group or row made by a display that are no parts of it in an anonymous
// row or cell, runs of cells outside a row in an anonymous row, and runs of
// rows, row groups and captions outside a table in an anonymous table.
void complete_table_parts(LayoutBox& box);

}  // namespace layout
