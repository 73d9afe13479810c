#pragma once
// Small readers shared by the table's width pass and its layout.
#include <optional>
#include <string_view>

#include "css/computed_style.h"
#include "layout/layout_box.h"

namespace layout {

// Cells are the "td" and "th" children of a row.
inline bool is_table_cell(const LayoutBox& box) { return box.tag && (*box.tag == "td" || *box.tag == "th"); }

// The number before a trailing "px" of a trimmed text, else nothing.
std::optional<float> table_px_number(std::string_view text);
// A cell's "font-size" when it is given in px, else `em`.
float table_cell_font_size(const css::ComputedStyle* style, float em);

}  // namespace layout
