// The fixed table layout (CSS 2.2 §17.5.2.1, CSS Tables 3 §3.9.3 with
// `table-layout: fixed`): a column takes the width of its column element, or
// else of the cell that starts in it in the first row; a cell spanning
// columns shares its width equally among them. The cells' content is never
// measured, and the later rows do not count.
#include <algorithm>

#include "base/unicode.h"
#include "layout/block_layout.h"
#include "layout/table.h"
#include "table/table_cell_values.h"
#include "table/table_columns.h"
#include "table/table_placement.h"

namespace layout {

namespace {

// The width a first-row cell asks for, whole across its span: a length sizes
// its box as box-sizing says, a percentage is of the room for the columns.
std::optional<float> first_row_cell_width(const css::ComputedStyle* s, float em, float room) {
  const TableColumnKind kind = table_width_kind(s);
  if (kind == TableColumnKind::Auto) return std::nullopt;
  const std::string_view text = *table_width_text(s);
  if (kind == TableColumnKind::Percent) {
    auto p = table_percent_number(text);
    if (!p || !(*p >= 0)) return std::nullopt;
    return *p / 100.0f * room;
  }
  auto w = table_px_number(text);
  if (!w || !(*w >= 0)) return std::nullopt;
  auto sizing = s->get(css::PropertyId::kBoxSizing);
  const bool border_box = sizing && base::trim_white_space(*sizing) == "border-box";
  return border_box ? *w : *w + table_cell_side_edges(s, em);
}

}  // namespace

bool uses_fixed_table_layout(const css::ComputedStyle* style) {
  if (!style || !table_width_text(style)) return false;
  auto v = style->get(css::PropertyId::kTableLayout);
  return v && base::trim_white_space(*v) == "fixed";
}

std::vector<float> fixed_table_column_widths(const LayoutBox& table, float em, const css::StyleTable& styles,
                                             float room, std::vector<TableColumnKind>& kinds) {
  const std::vector<TableColumnWidth> column_elements = table_column_element_widths(table, styles);
  std::vector<float> widths(column_elements.size(), 0.0f);
  kinds.assign(column_elements.size(), TableColumnKind::Auto);
  for (std::size_t i = 0; i < column_elements.size(); ++i) {
    const TableColumnWidth& c = column_elements[i];
    kinds[i] = c.kind;
    widths[i] = c.kind == TableColumnKind::Percent ? c.value / 100.0f * room : c.value;
  }
  for_each_placed_cell(table, [&](const LayoutBox& cell, std::uint64_t row, std::uint64_t start, std::uint64_t colspan) {
    const std::uint64_t end = start + colspan;
    if (widths.size() < end) {
      widths.resize(end, 0.0f);
      kinds.resize(end, TableColumnKind::Auto);
    }
    if (row != 0) return;
    const css::ComputedStyle* s = style_of(styles, cell);
    const std::optional<float> w = first_row_cell_width(s, em, room);
    if (!w) return;
    const TableColumnKind kind = table_width_kind(s);
    for (std::uint64_t j = start; j < end; ++j) {
      if (kinds[j] != TableColumnKind::Auto) continue;  // a column element's width holds
      kinds[j] = kind;
      widths[j] = *w / static_cast<float>(colspan);
    }
  });
  return widths;
}

}  // namespace layout
