// Placing grid items in cells (CSS Grid 1 §8.5, as this engine does it): named
// areas first take their cells, then every other item in document order takes
// its definite lines or the next free run from the auto-placement cursor, in
// row or column flow. Only an item's first row is tested for free cells.
#include <algorithm>
#include <cstdint>

#include "base/unicode.h"
#include "css/computed_style.h"
#include "grid/grid_occupancy.h"
#include "layout/block_layout.h"
#include "layout/grid_container.h"
#include "layout/grid_columns.h"

namespace layout {

namespace {

// No item reaches below this row: as many rows as grid lines may number from
// -10,000 to 10,000 (CSS Grid 1 §7.1 lets engines limit the implicit grid).
constexpr std::uint64_t kGridRowLimit = 2 * static_cast<std::uint64_t>(kMaxGridLineNumber);

// Zero-based and inclusive at both ends, so a single cell has equal minimum and maximum and a
// width is max - min + 1.
struct AreaCells {
  std::uint64_t row_min, row_max, column_min, column_max;
};

// Grows a bounding box over every cell that carries the name. For rows "a b" and "b a", the name a
// yields rows 0 to 1 and columns 0 to 1, which takes in the b cells too. An unknown name yields
// none.
std::optional<AreaCells> named_area_cells(const GridAreas& areas, std::string_view name) {
  std::optional<AreaCells> found;
  for (std::size_t r = 0; r < areas.size(); ++r) {
    for (std::size_t c = 0; c < areas[r].size(); ++c) {
      if (areas[r][c] != name) continue;
      if (!found) {
        found = AreaCells{r, r, c, c};
        continue;
      }
      found->row_min = std::min<std::uint64_t>(found->row_min, r);
      found->row_max = std::max<std::uint64_t>(found->row_max, r);
      found->column_min = std::min<std::uint64_t>(found->column_min, c);
      found->column_max = std::max<std::uint64_t>(found->column_max, c);
    }
  }
  return found;
}

// Zero-based cell from which the next automatic search starts. Its column may equal the column
// count after a column-flow item, and the searches then move on or fall back.
struct GridCursor {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
};

class ItemFlow {
 public:
  // At least one column is assumed, so that `columns_ - 1` in place() cannot wrap around. `flow`
  // is kept by reference and must outlive this object.
  explicit ItemFlow(const GridFlow& flow) : flow_(flow), columns_(std::max<std::uint64_t>(flow.columns, 1)) {}

  GridPlacement place(const css::ComputedStyle* style);
  // Yields none when the item names no known area; the caller then hands the same item to place().
  // The cursor stays where it was, since only place() moves it.
  std::optional<GridPlacement> place_in_area(const css::ComputedStyle* style);

 private:
  std::uint64_t first_free_row(std::uint64_t from, std::uint64_t column, std::uint64_t span);
  GridCursor search_row_flow(std::uint64_t span);
  GridCursor search_column_flow(std::uint64_t span);

  const GridFlow& flow_;
  const std::uint64_t columns_;
  GridOccupancy taken_;
  GridCursor cursor_;
};

std::optional<GridPlacement> ItemFlow::place_in_area(const css::ComputedStyle* style) {
  if (!style || !flow_.areas || flow_.areas->empty()) return std::nullopt;
  auto area = style->get(css::PropertyId::kGridArea);
  if (!area) return std::nullopt;
  auto cells = named_area_cells(*flow_.areas, base::trim_white_space(*area));
  if (!cells) return std::nullopt;
  GridPlacement p;
  p.row = cells->row_min;
  p.column = cells->column_min;
  // The span is capped at the grid's column count, while the row span is the full height of the
  // area.
  p.column_span = std::max<std::uint64_t>(1, std::min(columns_, cells->column_max - cells->column_min + 1));
  p.row_span = cells->row_max - cells->row_min + 1;
  // Only cells inside the grid are marked. With 3 columns and an area over columns 2 to 4, that is
  // min(5, 3) - 2 = 1 column; an area starting at column 3 or later marks nothing, yet its
  // placement is still returned.
  if (p.column < columns_)
    taken_.mark(p.row, p.row_span, p.column, std::min(cells->column_max + 1, columns_) - p.column);
  return p;
}

// When every row down to the limit is taken, the item goes in the last allowed row and may overlap
// what is there.
std::uint64_t ItemFlow::first_free_row(std::uint64_t from, std::uint64_t column, std::uint64_t span) {
  return taken_.first_free_row(from, column, span, kGridRowLimit).value_or(kGridRowLimit - 1);
}

// Tries the rest of the cursor's row, then whole rows below it. With 3 columns, a cursor at column
// 2 and a span of 2, nothing fits in the current row, so the search resumes at column 0 of the
// next. The caller keeps `span` within `columns_`, so an empty row always has room.
GridCursor ItemFlow::search_row_flow(std::uint64_t span) {
  GridCursor at = cursor_;
  for (;;) {
    if (auto c = taken_.first_free_column(at.row, at.column, span, columns_)) return {at.row, *c};
    ++at.row;
    at.column = 0;
    // Once the budget is gone the next row's start is returned untested, which ends the loop
    // without further searching.
    if (taken_.exhausted()) return at;
    if (at.row >= kGridRowLimit) return {kGridRowLimit - 1, 0};
  }
}

// Walks down each column over `row_hint` rows before moving right. Only the item's first row has
// to be free, so a tall item may run past the hinted rows.
GridCursor ItemFlow::search_column_flow(std::uint64_t span) {
  const std::uint64_t rows = std::max<std::uint64_t>(flow_.row_hint, 1);
  GridCursor at = cursor_;
  while (at.column + span <= columns_) {
    if (taken_.exhausted()) return at;
    if (at.row < rows)
      if (auto r = taken_.first_free_row(at.row, at.column, span, rows)) return {*r, at.column};
    // Only the first column tried starts at the cursor's row; later ones are searched from the
    // top.
    at.row = 0;
    ++at.column;
  }
  // No column had room, so the item takes the last column where its span still fits, even over
  // other items.
  return {at.row, columns_ > span ? columns_ - span : 0};
}

GridPlacement ItemFlow::place(const css::ComputedStyle* style) {
  GridLine column_line;
  GridLine row_line;
  if (style) {
    // Negative lines count back from the end, so each axis passes its own track count. Only the
    // column value is looked up among the line names.
    column_line = resolve_grid_placement(style->get(css::PropertyId::kGridColumn), flow_.line_names, columns_);
    row_line = parse_grid_line(style->get(css::PropertyId::kGridRow), flow_.row_tracks);
  }
  std::uint64_t span = std::max<std::uint64_t>(1, std::min(columns_, column_line.span));
  std::uint64_t row_span = std::max<std::uint64_t>(1, row_line.span);

  std::uint64_t row = 0;
  std::uint64_t column = 0;
  if (column_line.is_explicit) {
    // Lines are one-based and cells zero-based. In 4 columns, "2 / span 5" starts at column 1, and
    // its span is cut first to 4 and then to the 3 columns left.
    column = std::min(columns_ - 1, std::max<std::uint64_t>(column_line.start, 1) - 1);
    span = std::max<std::uint64_t>(1, std::min(columns_ - column, span));
  }
  // A definite row is searched from column 0, not from the cursor. If the row is full, the item
  // takes the rightmost start that fits its span and overlaps.
  if (row_line.is_explicit) {
    row = std::max<std::uint64_t>(row_line.start, 1) - 1;
    if (!column_line.is_explicit)
      column = taken_.first_free_column(row, 0, span, columns_).value_or(columns_ > span ? columns_ - span : 0);
  } else if (column_line.is_explicit) {
    row = first_free_row(cursor_.row, column, span);
  } else {
    const GridCursor at = flow_.column_flow ? search_column_flow(span) : search_row_flow(span);
    row = at.row;
    column = at.column;
  }

  // Clipping before mark() matters because mark() may grow its row table to the item's last row.
  // The row is clipped first so that the subtraction for the span cannot wrap.
  row = std::min(row, kGridRowLimit - 1);
  row_span = std::min(row_span, kGridRowLimit - row);
  taken_.mark(row, row_span, column, span);
  // The cursor moves to just past the item, including items with definite lines, so one placed in
  // an earlier row draws the cursor back up. In row flow with 3 columns, an item ending at column
  // 2 leaves the cursor in its row; one ending at column 3 sends it to the next row.
  if (flow_.column_flow) {
    const std::uint64_t rows = std::max<std::uint64_t>(flow_.row_hint, 1);
    cursor_ = row + row_span < rows ? GridCursor{row + row_span, column} : GridCursor{0, column + span};
  } else {
    cursor_ = column + span < columns_ ? GridCursor{row, column + span} : GridCursor{row + 1, 0};
  }
  return {row, column, span, row_span};
}

}  // namespace

// The result has one placement per item, in the order of `items`. All items share one placer, so
// each depends on those before it.
std::vector<GridPlacement> place_grid_items(std::span<const LayoutBox* const> items, const css::StyleTable& styles,
                                            const GridFlow& flow) {
  ItemFlow placer(flow);
  std::vector<GridPlacement> out;
  out.reserve(items.size());
  for (const LayoutBox* item : items) {
    const css::ComputedStyle* style = style_of(styles, *item);
    if (auto in_area = placer.place_in_area(style)) {
      out.push_back(*in_area);
      continue;
    }
    out.push_back(placer.place(style));
  }
  return out;
}

std::vector<GridPlacement> place_grid_items(std::span<const LayoutBox> items, const css::StyleTable& styles,
                                            const GridFlow& flow) {
  std::vector<const LayoutBox*> list;
  list.reserve(items.size());
  // Bound by reference so the pointers refer to the caller's boxes and not to a loop copy.
  for (const LayoutBox& item : items) list.push_back(&item);
  return place_grid_items(std::span<const LayoutBox* const>(list), styles, flow);
}

std::vector<ItemColumn> grid_item_placements(std::span<const LayoutBox> items, const css::StyleTable& styles,
                                             const GridAreas* areas, std::uint64_t column_hint) {
  return grid_item_area(items, styles, areas && !areas->empty() ? areas : nullptr, column_hint);
}

// `positions` leave gaps out; each track gets one gap for every track before it, counting from
// `first`. Positions 0, 100, 200 with first 0, offset 5 and gap 10 become 5, 115, 225.
std::vector<float> grid_track_offsets(std::span<const float> positions, std::size_t first, float offset, float gap) {
  std::vector<float> out;
  out.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    out.push_back(positions[i] + offset + static_cast<float>(first + i) * gap);
  return out;
}

void offer_subgrid_tracks(const LayoutBox& item, const css::StyleTable& styles, std::uint64_t first_column,
                          std::uint64_t span, std::span<const float> positions, std::span<const float> sizes,
                          float gap) {
  const css::ComputedStyle* style = style_of(styles, item);
  if (!style) return;
  auto tmpl = style->get(css::PropertyId::kGridTemplateColumns);
  if (!tmpl || base::trim_white_space(*tmpl) != "subgrid") return;
  // Cut to the tracks that exist in both arrays: with 4 tracks, first column 2 and span 3, tracks
  // 2 and 3 are offered. The check below also keeps the iterators in range when `first_column`
  // lies past the end.
  const std::uint64_t end = std::min<std::uint64_t>({positions.size(), first_column + span, sizes.size()});
  if (end <= first_column) return;
  auto* slot = subgrid_columns_slot();
  if (!slot) return;
  SubgridColumns record;
  // Positions are copied as they stand, not shifted to start at the item's own first column.
  record.positions.assign(positions.begin() + first_column, positions.begin() + end);
  record.widths.assign(sizes.begin() + first_column, sizes.begin() + end);
  record.column_gap = gap;
  *slot->borrow_mut() = std::move(record);
}

}  // namespace layout
