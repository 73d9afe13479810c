#pragma once
// The widths a table's column elements give its columns.
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "layout/table.h"

namespace layout {

// One column as its column element sizes it: not at all, a length in px or a
// percentage (`value` then holds the number before the "%").
struct TableColumnWidth {
  TableColumnKind kind = TableColumnKind::Auto;
  float value = 0;
};

// Column elements past this many columns are not read, so a page of spans
// cannot make the table size millions of columns.
inline constexpr std::size_t kMaxTableColumnElements = 10000;

// The columns of the table's `colgroup` and `col` children, in order.
std::vector<TableColumnWidth> table_column_element_widths(const LayoutBox& table, const css::StyleTable& styles);

}  // namespace layout
