#pragma once
// The collapsed borders that rows and row groups win on the table's
// horizontal grid lines.
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "layout/table.h"

namespace layout {

// CSS 2.2 §17.6.2.1: on each horizontal grid line (line i above row i, line
// n below the last row) a row's or row group's border takes part in the
// conflict with the cells' borders (and, on the outer lines, the table's,
// `table_top` and `table_bottom`): the wider wins, a cell over a row over a
// row group when they are as wide. The box that wins a line gets that
// border's width; the result holds, per line, the room it takes between the
// rows (0 where a cell or the table draws the line).
std::vector<float> win_row_group_borders(LayoutBox& table, const std::vector<TableRowRef>& rows,
                                         const std::vector<TableCellSlot>& slots, const css::StyleTable& styles,
                                         float em, float table_top, float table_bottom);

}  // namespace layout
