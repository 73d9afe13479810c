// Columns from column elements (CSS 2.2 §17.3, HTML §4.9.3, §4.9.4): a
// `colgroup` holding `col` elements stands for their columns, each `span`
// columns wide and sized by its own width, or by the group's where its own is
// auto; an empty `colgroup` stands for `span` columns of its width.
#include "table/table_columns.h"

#include <algorithm>

#include "layout/block_layout.h"
#include "table/table_cell_values.h"

namespace layout {

namespace {

TableColumnWidth column_width_of(const css::ComputedStyle* style) {
  const TableColumnKind kind = table_width_kind(style);
  if (kind == TableColumnKind::Auto) return {};
  const std::string_view text = *table_width_text(style);
  const auto number = kind == TableColumnKind::Percent ? table_percent_number(text) : table_px_number(text);
  if (!number || !(*number >= 0)) return {};
  return {kind, *number};
}

void append_columns(std::vector<TableColumnWidth>& columns, std::uint64_t span, TableColumnWidth width) {
  const std::size_t room = kMaxTableColumnElements - columns.size();
  columns.insert(columns.end(), std::min<std::uint64_t>(std::max<std::uint64_t>(span, 1), room), width);
}

}  // namespace

std::vector<TableColumnWidth> table_column_element_widths(const LayoutBox& table, const css::StyleTable& styles) {
  std::vector<TableColumnWidth> columns;
  for (const LayoutBox& child : table.children) {
    if (columns.size() >= kMaxTableColumnElements) break;
    if (table_part_of(child) == TablePart::Column) {
      append_columns(columns, child.colspan, column_width_of(style_of(styles, child)));
      continue;
    }
    if (table_part_of(child) != TablePart::ColumnGroup) continue;
    const TableColumnWidth group = column_width_of(style_of(styles, child));
    bool has_col = false;
    for (const LayoutBox& col : child.children) {
      if (table_part_of(col) != TablePart::Column || columns.size() >= kMaxTableColumnElements) continue;
      has_col = true;
      TableColumnWidth own = column_width_of(style_of(styles, col));
      append_columns(columns, col.colspan, own.kind == TableColumnKind::Auto ? group : own);
    }
    if (!has_col) append_columns(columns, child.colspan, group);
  }
  return columns;
}

}  // namespace layout
