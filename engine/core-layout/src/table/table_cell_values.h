#pragma once
// Small readers shared by the table's width pass and its layout.
#include <optional>
#include <string_view>

#include "css/cascade.h"
#include "css/computed_style.h"
#include "layout/layout_box.h"
#include "layout/table.h"

namespace layout {

inline bool has_tag(const LayoutBox& box, std::string_view tag) { return box.tag && *box.tag == tag; }

// Cells are the "td" and "th" children of a row, and its table-cell boxes.
inline bool is_table_cell(const LayoutBox& box) { return table_part_of(box) == TablePart::Cell; }

// The number before a trailing "px" of a trimmed text, else nothing.
std::optional<float> table_px_number(std::string_view text);
// The number before a trailing "%" of a trimmed text, else nothing.
std::optional<float> table_percent_number(std::string_view text);
// A box's "width", trimmed, when it is neither empty nor auto.
std::optional<std::string_view> table_width_text(const css::ComputedStyle* style);
// How a "width" sizes a column: a percentage, a px length, or not at all.
TableColumnKind table_width_kind(const css::ComputedStyle* style);
// A cell's "font-size" when it is given in px, else `em`.
float table_cell_font_size(const css::ComputedStyle* style, float em);
// The font size a cell's content is laid out from: `em`, the table's, for a
// cell of its own; for the anonymous cell around a row's loose content, the
// font size of the row (or whatever node it takes its style from), which the
// content inherits (CSS 2.2 §17.2.1: anonymous boxes inherit from their
// parent box).
float table_cell_parent_font_size(const LayoutBox& cell, const css::StyleTable& styles, float em);
// A cell's left and right padding and border widths, in its font size.
float table_cell_side_edges(const css::ComputedStyle* style, float em);

}  // namespace layout
