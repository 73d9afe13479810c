#pragma once
// The walk over a table's cells in their grid places, shared by the column
// width passes.
#include <cstdint>
#include <vector>

#include "layout/layout_box.h"
#include "layout/table.h"
#include "table/table_cell_values.h"
#include "table/table_occupancy.h"

namespace layout {

// Visits every cell with its row, its first column and its column span, rows
// spanned by cells above taken into account.
template <class Visit>
void for_each_placed_cell(const LayoutBox& table, Visit visit) {
  std::vector<TableRowRef> rows = collect_table_rows(table.children);
  TableOccupancy occupancy;
  const std::vector<const LayoutBox*> row_boxes = table_row_boxes(rows, table);
  for (std::uint64_t r = 0; r < row_boxes.size(); ++r) {
    std::uint64_t cursor = 0;
    for (const LayoutBox& cell : row_boxes[r]->children) {
      if (!is_table_cell(cell)) continue;
      const std::uint64_t start = occupancy.first_free(cursor, r);
      const TableCellSpans spans = table_cell_spans(cell);
      cursor = start + spans.colspan;
      occupancy.occupy(start, spans.colspan, r + spans.rowspan);
      visit(cell, r, start, spans.colspan);
    }
  }
}

}  // namespace layout
