// The collapsed borders of rows and row groups on the horizontal grid lines.
#include "table/table_row_borders.h"

#include <cmath>

#include "layout/block_layout.h"
#include "layout/length.h"

namespace layout {

namespace {

// A row or row group border standing on a grid line.
struct LineClaim {
  LayoutBox* box = nullptr;
  int side = kTop;
  float width = 0;
};

// Keeps the wider claim; on a tie the one already held stays, which is why
// rows are offered before their groups.
void offer(LineClaim& held, LayoutBox* box, int side, const css::StyleTable& styles, float em) {
  const float w = border_side_width(style_of(styles, *box), side == kTop ? "top" : "bottom", em);
  if (w > held.width) held = {box, side, w};
}

}  // namespace

std::vector<float> win_row_group_borders(LayoutBox& table, const std::vector<TableRowRef>& rows,
                                         const std::vector<TableCellSlot>& slots, const css::StyleTable& styles,
                                         float em, float table_top, float table_bottom) {
  const std::size_t n = rows.size();
  std::vector<float> room(n + 1, 0.0f);
  if (n == 0) return room;

  // The widest cell border on each line: a cell's top on the line above its
  // first row, its bottom on the line below its last.
  std::vector<float> cells(n + 1, 0.0f);
  cells[0] = table_top;
  cells[n] = table_bottom;
  for (const TableCellSlot& s : slots) {
    const TableRowRef& r = rows[s.row];
    LayoutBox& row = table_row_box(table, r);
    if (s.child >= row.children.size()) continue;
    const css::ComputedStyle* cs = style_of(styles, row.children[s.child]);
    const std::size_t end = s.row + static_cast<std::size_t>(std::min<std::uint64_t>(s.rowspan, n - s.row));
    cells[s.row] = std::fmax(cells[s.row], border_side_width(cs, "top", em));
    cells[end] = std::fmax(cells[end], border_side_width(cs, "bottom", em));
  }

  std::vector<LineClaim> claims(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const TableRowRef& r = rows[i];
    LayoutBox& child = table.children[r.child];
    LayoutBox& row = table_row_box(table, r);
    offer(claims[i], &row, kTop, styles, em);
    offer(claims[i + 1], &row, kBottom, styles, em);
    if (!r.in_group) continue;
    if (i == 0 || rows[i - 1].child != r.child || !rows[i - 1].in_group) offer(claims[i], &child, kTop, styles, em);
    if (i + 1 == n || rows[i + 1].child != r.child || !rows[i + 1].in_group)
      offer(claims[i + 1], &child, kBottom, styles, em);
  }
  for (std::size_t i = 0; i <= n; ++i) {
    if (!claims[i].box || claims[i].width <= cells[i]) continue;
    claims[i].box->border[claims[i].side] = claims[i].width;
    room[i] = claims[i].width;
  }
  return room;
}

}  // namespace layout
