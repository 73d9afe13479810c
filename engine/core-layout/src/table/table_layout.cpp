// Table layout: column widths in the available width, cell placement over
// spans, the separated or collapsing border model, cell layout through the
// block layout, row heights and tops, vertical alignment, row and group
// boxes, the table's size and its captions.
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "layout/table.h"
#include "table/table_cell_values.h"
#include "table/table_occupancy.h"
#include "table/table_row_borders.h"

namespace layout {

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// The width given to a cell column that lies past the last sized column.
constexpr float kMissingColumnWidth = 60.0f;

std::optional<std::string_view> trimmed_value(const css::ComputedStyle* s, std::string_view name) {
  if (!s) return std::nullopt;
  auto v = s->get(name);
  if (!v) return std::nullopt;
  return base::trim_white_space(*v);
}

float margin_box_height_of(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}

float sum_of(const std::vector<float>& v) {
  float s = 0;
  for (float x : v) s += x;
  return s;
}

// What the border model settles: spacings, offsets and the collapsed edges.
struct TableBorderModel {
  bool collapse = false;
  float hs = 0;
  float vs = 0;
  float top_offset = 0;
  float bottom_extra = 0;
  float side_extra = 0;
  float left = 0;  // collapsed outer borders
  float right = 0;
  float top = 0;
  float bottom = 0;
};

TableColumnKind kind_at(const std::vector<TableColumnKind>& kinds, std::size_t i) {
  return i < kinds.size() ? kinds[i] : TableColumnKind::Auto;
}

// Column widths in room narrower than the max-content widths (CSS Tables 3
// §3.9.3): from the min-content widths, the percentage columns reach their
// widths first, then the columns of a given length, then the rest; the room
// falls between two of these guesses and every column takes the same share of
// its way between them. Below the min-content widths the table overflows.
std::vector<float> share_narrow_room(const std::vector<float>& min_widths, const std::vector<float>& max_widths,
                                     const std::vector<TableColumnKind>& kinds, float available) {
  std::vector<float> lower = min_widths;
  if (available <= sum_of(lower)) return lower;
  for (TableColumnKind grows : {TableColumnKind::Percent, TableColumnKind::Fixed, TableColumnKind::Auto}) {
    std::vector<float> upper = lower;
    for (std::size_t i = 0; i < upper.size(); ++i)
      if (kind_at(kinds, i) == grows) upper[i] = max_widths[i];
    const float sum_lower = sum_of(lower);
    const float sum_upper = sum_of(upper);
    if (available <= sum_upper || grows == TableColumnKind::Auto) {
      const float r = sum_upper - sum_lower > 0 ? (available - sum_lower) / (sum_upper - sum_lower) : 0.0f;
      for (std::size_t i = 0; i < lower.size(); ++i) lower[i] += (upper[i] - lower[i]) * r;
      return lower;
    }
    lower = std::move(upper);
  }
  return lower;
}

// Room wider than the columns: what is left goes to the columns without a
// width, in proportion to their widths (in equal shares when all of them are
// empty); where every column has one, to the length columns, and only then
// to the percentage columns, in proportion to their percentages when these
// are given, else to their widths (CSS Tables 3 §3.9.3).
void share_wide_room(std::vector<float>& widths, const std::vector<TableColumnKind>& kinds, float available,
                     const std::vector<float>* percents = nullptr) {
  const float extra = available - sum_of(widths);
  if (!(extra > 0)) return;
  for (TableColumnKind kind : {TableColumnKind::Auto, TableColumnKind::Fixed, TableColumnKind::Percent}) {
    const bool by_percent = kind == TableColumnKind::Percent && percents;
    const auto weight = [&](std::size_t i) { return by_percent && i < percents->size() ? (*percents)[i] : widths[i]; };
    float share_base = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
      if (kind_at(kinds, i) == kind) share_base += weight(i), ++count;
    if (count == 0) continue;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (kind_at(kinds, i) != kind) continue;
      widths[i] += share_base > 0 ? weight(i) / share_base * extra : extra / static_cast<float>(count);
    }
    return;
  }
}

// The room a table without a width takes for its columns, short of what it
// is offered (CSS Tables 3 §3.9.1, as browsers estimate it): the sum of the
// max-content widths, and wide enough that each percentage column's
// max-content width is its percentage of the room, and the other columns'
// together the share the percentages leave (all the room when they leave
// none).
float columns_max_content_room(const std::vector<float>& max_widths, const std::vector<TableColumnKind>& kinds,
                               const std::vector<float>& percents, float offered) {
  float room = sum_of(max_widths);
  float other = 0;
  float left = 100;
  for (std::size_t i = 0; i < max_widths.size(); ++i) {
    const float p = i < percents.size() && kind_at(kinds, i) == TableColumnKind::Percent ? percents[i] : 0.0f;
    if (p > 0) room = std::fmax(room, max_widths[i] * 100.0f / p);
    if (p > 0) left -= p;
    else other += max_widths[i];
  }
  if (other > 0) room = left > 0 ? std::fmax(room, other * 100.0f / left) : offered;
  return std::fmin(room, offered);
}

// The automatic layout's column widths in `room` (CSS Tables 3 §3.9.3): a
// percentage column asks for its percentage of the room, or its min-content
// width when wider; the others for their max-content widths. A table without
// a width takes only the room its columns ask for.
std::vector<float> fit_column_widths(LayoutBox& table, float em, const css::StyleTable& styles,
                                     const TextMeasure& measure, const std::vector<float>& max_widths,
                                     const std::vector<TableColumnKind>& kinds, const std::vector<float>& percents,
                                     float room, bool specified) {
  if (!(room > 0)) return max_widths;
  bool any_percent = false;
  for (std::size_t i = 0; i < max_widths.size(); ++i)
    any_percent = any_percent || kind_at(kinds, i) == TableColumnKind::Percent;
  const float width = specified ? room : columns_max_content_room(max_widths, kinds, percents, room);
  if (!any_percent && sum_of(max_widths) <= width) {
    std::vector<float> widths = max_widths;
    if (specified) share_wide_room(widths, kinds, width);
    return widths;
  }
  const std::vector<float> min_widths = table_column_widths(table, em, styles, measure, true);
  std::vector<float> least = max_widths;
  std::vector<float> wanted = max_widths;
  for (std::size_t i = 0; i < max_widths.size(); ++i) {
    const float min_width = i < min_widths.size() ? min_widths[i] : 0.0f;
    least[i] = std::fmin(min_width, max_widths[i]);
    if (kind_at(kinds, i) == TableColumnKind::Percent)
      wanted[i] = std::fmax(min_width, (i < percents.size() ? percents[i] : 0.0f) / 100.0f * width);
  }
  if (width < sum_of(wanted)) return share_narrow_room(least, wanted, kinds, width);
  if (specified || any_percent) share_wide_room(wanted, kinds, width, &percents);
  return wanted;
}

}  // namespace

std::vector<TableCellSlot> place_table_cells(const LayoutBox& table, std::span<const TableRowRef> rows,
                                             std::uint64_t columns) {
  std::vector<const LayoutBox*> row_boxes = table_row_boxes(rows, table);
  std::vector<TableCellSlot> slots;
  std::size_t children = 0;
  for (const LayoutBox* row : row_boxes) children += row->children.size();
  slots.reserve(children);
  TableOccupancy occupancy(columns + 8);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const LayoutBox& row = *row_boxes[r];
    std::uint64_t cursor = 0;
    for (std::size_t k = 0; k < row.children.size(); ++k) {
      const LayoutBox& cell = row.children[k];
      if (!is_table_cell(cell)) continue;
      const std::uint64_t c = occupancy.first_free(cursor, r);
      const TableCellSpans spans = table_cell_spans(cell);
      const std::uint64_t left = c > columns ? 0 : columns - c;
      const std::uint64_t colspan = std::min(spans.colspan, std::max<std::uint64_t>(left, 1));
      occupancy.occupy(c, colspan, r + spans.rowspan);
      slots.push_back({r, k, c, colspan, spans.rowspan, r});
      cursor = c + colspan;
    }
  }
  return slots;
}

namespace {

void drop_table_edges(LayoutBox& table) {
  table.x -= table.border[kLeft] + table.padding[kLeft];
  table.y -= table.padding[kTop] + table.border[kTop];
  for (int side = 0; side < 4; ++side) {
    table.padding[side] = 0;
    table.border[side] = 0;
  }
}

// The collapsing model: outer borders from the table and its edge cells, and
// the columns of single cells with a px width (in the fixed layout only the
// first row's cells give widths).
void collapse_table_borders(LayoutBox& table, const css::ComputedStyle* style, float em,
                            const css::StyleTable& styles, const std::vector<TableRowRef>& rows,
                            const std::vector<TableCellSlot>& slots, bool fixed_layout, std::vector<float>& widths,
                            TableBorderModel& model) {
  const std::uint64_t columns = widths.size();
  std::vector<const LayoutBox*> row_boxes = table_row_boxes(rows, table);
  model.left = border_side_width(style, "left", em);
  model.right = border_side_width(style, "right", em);
  model.top = border_side_width(style, "top", em);
  model.bottom = border_side_width(style, "bottom", em);
  std::vector<float> explicit_widths(columns, kNan);
  for (const TableCellSlot& s : slots) {
    if (s.column == 0) model.left = std::fmax(model.left, table_cell_border(row_boxes, styles, s.row, s.child, "left", em));
    if (s.column + s.colspan >= columns)
      model.right = std::fmax(model.right, table_cell_border(row_boxes, styles, s.row, s.child, "right", em));
    if (s.row == 0) model.top = std::fmax(model.top, table_cell_border(row_boxes, styles, s.row, s.child, "top", em));
    if (s.row + s.rowspan >= rows.size())
      model.bottom = std::fmax(model.bottom, table_cell_border(row_boxes, styles, s.row, s.child, "bottom", em));

    if (s.colspan != 1 || s.column >= columns || (fixed_layout && s.row != 0)) continue;
    const css::ComputedStyle* cs = style_of(styles, row_boxes[s.row]->children[s.child]);
    auto width = trimmed_value(cs, "width");
    auto w = width ? table_px_number(*width) : std::nullopt;
    if (!w) continue;
    const float fs = table_cell_font_size(cs, em);
    float candidate = *w;
    if (trimmed_value(cs, "box-sizing") != std::optional<std::string_view>("border-box"))
      candidate = *w + side_length_px(cs, "padding", "left", fs, 0) + side_length_px(cs, "padding", "right", fs, 0) +
                  border_side_width(cs, "left", fs);
    explicit_widths[s.column] = std::fmax(explicit_widths[s.column], candidate);
  }
  for (std::size_t i = 0; i < columns; ++i)
    if (!std::isnan(explicit_widths[i])) widths[i] = explicit_widths[i];

  // CSS 2.2 §17.6.2: the collapsed borders are centred on the grid lines
  // and the table's box reaches halfway into its outer ones, so the cells,
  // which draw each line whole from their own edges, start at the table's
  // edges and fill its box.
  drop_table_edges(table);
}

void separate_table_borders(const css::ComputedStyle* style, float em, std::uint64_t columns,
                            TableBorderModel& model) {
  std::vector<float> spacing;
  if (auto v = style ? style->get(css::PropertyId::kBorderSpacing) : std::nullopt)
    spacing = parse_border_spacing(*v, em);
  if (!spacing.empty()) {
    model.hs = spacing[0];
    model.vs = spacing.size() >= 2 ? spacing[1] : spacing[0];
  }
  model.top_offset = model.vs;
  model.bottom_extra = model.vs;
  model.side_extra = model.hs * static_cast<float>(columns + 1);
}

}  // namespace

float table_spacing_room(const css::ComputedStyle* style, float em, std::uint64_t columns) {
  if (trimmed_value(style, "border-collapse") == std::optional<std::string_view>("collapse")) return 0;
  TableBorderModel model;
  separate_table_borders(style, em, columns, model);
  return model.side_extra;
}

namespace {

enum class CellAlign { Top, Middle, Bottom };

CellAlign cell_alignment(const css::ComputedStyle* s, std::uint64_t rowspan) {
  auto v = trimmed_value(s, "vertical-align");
  if (!v) return rowspan >= 2 ? CellAlign::Middle : CellAlign::Top;
  if (*v == "middle") return CellAlign::Middle;
  if (*v == "bottom") return CellAlign::Bottom;
  if (*v == "baseline" && rowspan >= 2) return CellAlign::Middle;
  return CellAlign::Top;
}

// CSS 2.2 §17.5.3: a middle or bottom cell moves its content by the room
// the row leaves below it (half of it for middle). The content is measured
// whole: `content_height`, the height the cell's flow took, runs to the
// bottom of its last line box, not of the text in it; without it the
// children's margin boxes give it.
void align_cell_content(LayoutBox& cell, CellAlign align, std::optional<float> content_height) {
  if (align == CellAlign::Top || cell.children.empty()) return;
  float content_bottom = cell.y;
  if (content_height) {
    content_bottom += *content_height;
  } else {
    for (const LayoutBox& c : cell.children)
      content_bottom =
          std::fmax(content_bottom, c.y + c.height + c.padding[kBottom] + c.border[kBottom] + c.margin[kBottom]);
  }
  const float free = std::fmax(0.0f, cell.y + cell.height - content_bottom);
  const float amount = align == CellAlign::Middle ? free * 0.5f : free;
  if (!(amount > 0.5f)) return;
  for (LayoutBox& c : cell.children) shift_box(c, 0, amount);
}

// A table narrower than the width it was offered hands the rest to its
// margins: auto margins share it, so `margin: auto` centres the table
// (CSS 2.2 section 17.4); with no auto margin it goes to the right one.
void give_freed_width_to_margins(LayoutBox& table, const css::ComputedStyle* style, float freed) {
  const bool left_auto = trimmed_value(style, "margin-left") == std::optional<std::string_view>("auto");
  const bool right_auto = trimmed_value(style, "margin-right") == std::optional<std::string_view>("auto");
  const float to_left = left_auto && right_auto ? freed * 0.5f : left_auto ? freed : 0.0f;
  table.margin[kLeft] += to_left;
  table.margin[kRight] += freed - to_left;
  table.x += to_left;
}

// CSS 2.2 §17.5.3, §10.8.1: a table's baseline (that of an inline table in
// its line) is its first row's: the first baseline of the first of that
// row's cells that has one, from the table's border-box top.
void set_first_row_baseline(LayoutBox& table, std::span<const TableRowRef> rows,
                            std::span<const TableCellSlot> slots) {
  table.baseline.reset();
  for (const TableCellSlot& s : slots) {
    if (s.row != 0) break;
    const LayoutBox& cell = table_row_box(table, rows[s.row]).children[s.child];
    if (!cell.baseline) continue;
    const float cell_top = cell.y - cell.padding[kTop] - cell.border[kTop];
    const float table_top = table.y - table.padding[kTop] - table.border[kTop];
    table.baseline = *cell.baseline + (cell_top - table_top);
    return;
  }
}

void place_row_groups(LayoutBox& table, float x, float width) {
  for (LayoutBox& group : table.children) {
    if (table_part_of(group) != TablePart::RowGroup) continue;
    float first = std::numeric_limits<float>::max();
    float last = 0;
    for (const LayoutBox& row : group.children) {
      if (table_part_of(row) != TablePart::Row) continue;
      first = std::fmin(first, row.y);
      last = std::fmax(last, row.y + row.height);
    }
    if (last >= first) {
      group.x = x;
      group.y = first;
      group.width = width;
      group.height = last - first;
    }
  }
}

// The grid a table's columns make: where each column starts, and the
// spacing between them.
struct ColumnGrid {
  float x = 0;  // the table's left edge
  float spacing = 0;
  const std::vector<float>* starts = nullptr;  // one past the last column too
  float left(std::uint64_t c) const { return x + spacing * static_cast<float>(c + 1) + (*starts)[c]; }
};

void place_column_box(LayoutBox& box, const ColumnGrid& grid, std::uint64_t first, std::uint64_t end, float top,
                      float bottom) {
  const std::uint64_t columns = grid.starts->size() - 1;
  end = std::min(end, columns);
  if (first >= end || (grid.spacing > 0 && end - first > 1)) return;
  box.x = grid.left(first);
  box.y = top;
  box.width = grid.left(end - 1) + ((*grid.starts)[end] - (*grid.starts)[end - 1]) - box.x;
  box.height = std::fmax(0.0f, bottom - top);
}

// CSS 2.2 §17.5.1: column groups and columns lie under the row groups and
// rows, across the columns they stand for and the height of the rows, so
// their backgrounds show through the cells that have none. Their
// backgrounds stay out of the border spacing (§17.6.1), which one box
// cannot leave out: with spacing between the rows, or between the columns
// of a box that spans several, the box keeps no size.
void place_column_boxes(LayoutBox& table, const ColumnGrid& grid, float row_spacing, float top, float bottom) {
  if (row_spacing > 0) return;
  std::uint64_t column = 0;
  const auto span_of = [](const LayoutBox& b) { return std::max<std::uint64_t>(b.colspan, 1); };
  for (LayoutBox& child : table.children) {
    if (table_part_of(child) == TablePart::Column) {
      place_column_box(child, grid, column, column + span_of(child), top, bottom);
      column += span_of(child);
      continue;
    }
    if (table_part_of(child) != TablePart::ColumnGroup) continue;
    const std::uint64_t first = column;
    bool has_col = false;
    for (LayoutBox& col : child.children) {
      if (table_part_of(col) != TablePart::Column) continue;
      has_col = true;
      place_column_box(col, grid, column, column + span_of(col), top, bottom);
      column += span_of(col);
    }
    if (!has_col) column += span_of(child);
    place_column_box(child, grid, first, column, top, bottom);
  }
}

// CSS 2.2 §17.5.3: a table's "height", held to its "max-height" (§10.7),
// is the least height of its content box (its border box under
// "box-sizing: border-box", as for the table element); a percentage or
// auto sets none.
float table_min_content_height(const LayoutBox& table, const css::ComputedStyle* style, float em) {
  if (!style) return 0;
  std::optional<float> h = resolve_size(style->get(css::PropertyId::kHeight), em, std::nullopt);
  if (!h || !(*h > 0)) return 0;
  if (auto cap = resolve_size(style->get(css::PropertyId::kMaxHeight), em, std::nullopt)) h = std::fmin(*h, *cap);
  const bool border_box = trimmed_value(style, "box-sizing") == std::optional<std::string_view>("border-box");
  const float edges = table.padding[kTop] + table.padding[kBottom] + table.border[kTop] + table.border[kBottom];
  return std::fmax(0.0f, border_box ? *h - edges : *h);
}

// A table's "min-width" in px as the least width of its content box (its
// border box under "box-sizing: border-box"); 0 for none or a percentage.
float table_min_content_width(const LayoutBox& table, const css::ComputedStyle* style, float em) {
  const std::optional<std::string_view> v = trimmed_value(style, "min-width");
  const std::optional<float> w = v ? dimension_px(*v, em) : std::nullopt;
  if (!w || !(*w > 0)) return 0;
  const bool border_box = trimmed_value(style, "box-sizing") == std::optional<std::string_view>("border-box");
  const float edges = table.padding[kLeft] + table.padding[kRight] + table.border[kLeft] + table.border[kRight];
  return std::fmax(0.0f, border_box ? *w - edges : *w);
}

// Rows share height a table adds to them in proportion to their heights
// (in equal shares when all are empty), as browsers grow them.
void grow_rows(std::vector<float>& heights, float extra) {
  const float total = sum_of(heights);
  for (float& h : heights)
    h += total > 0 ? h / total * extra : extra / static_cast<float>(heights.size());
}

// The widest min-content width of the table's captions, their padding and
// borders included; 0 without captions.
float widest_caption_min_content(const LayoutBox& table, float em, const css::StyleTable& styles,
                                 const TextMeasure& measure) {
  float widest = 0;
  for (const LayoutBox& child : table.children) {
    if (!is_table_caption(styles, child)) continue;
    const float w = min_content_width(child, em, styles, measure) + table_cell_side_edges(style_of(styles, child), em);
    widest = std::fmax(widest, w);
  }
  return widest;
}

void stack_table_captions(LayoutBox& table, float em, const css::StyleTable& styles, const TextMeasure& measure) {
  bool any = false;
  for (const LayoutBox& child : table.children) any = any || is_table_caption(styles, child);
  if (!any) return;
  const float h0 = table.height;
  std::vector<float> heights(table.children.size(), 0.0f);
  std::vector<unsigned char> bottom(table.children.size(), 0);
  float top_total = 0;
  float bottom_total = 0;
  for (std::size_t i = 0; i < table.children.size(); ++i) {
    LayoutBox& child = table.children[i];
    if (!is_table_caption(styles, child)) continue;
    layout_cell_block(child, table.x, table.y, table.width, em, styles, measure);
    heights[i] = margin_box_height_of(child);
    auto side = trimmed_value(style_of(styles, child), "caption-side");
    bottom[i] = side && base::equals_ignore_ascii_case(*side, "bottom");
    (bottom[i] ? bottom_total : top_total) += heights[i];
  }
  float top_before = 0;
  float bottom_before = 0;
  for (std::size_t i = 0; i < table.children.size(); ++i) {
    LayoutBox& child = table.children[i];
    if (!is_table_caption(styles, child)) {
      if (top_total > 0) shift_box(child, 0, top_total);
      continue;
    }
    if (bottom[i]) {
      shift_box(child, 0, top_total + h0 + bottom_before);
      bottom_before += heights[i];
    } else {
      if (top_before != 0) shift_box(child, 0, top_before);
      top_before += heights[i];
    }
  }
  table.height = top_total + h0 + bottom_total;
}

}  // namespace

void layout_table(LayoutBox& table, float em, const css::StyleTable& styles, const TextMeasure& measure) {
  const float available = table.width;
  const std::vector<TableRowRef> rows = collect_table_rows(table.children);
  const css::ComputedStyle* style = style_of(styles, table);
  const float min_height = table_min_content_height(table, style, em);
  if (rows.empty()) {
    table.height = min_height;
    return;
  }
  auto specified_width = trimmed_value(style, "width");
  const bool specified =
      specified_width && !specified_width->empty() && !base::equals_ignore_ascii_case(*specified_width, "auto");
  const bool fixed_layout = uses_fixed_table_layout(style);

  std::vector<TableColumnKind> kinds;
  std::vector<float> percents;
  std::vector<float> widths;
  std::uint64_t column_count = 0;
  std::vector<float> max_widths;
  if (fixed_layout) {
    // The columns are counted before their room is known: the spacing
    // between them comes off the table's width first.
    widths = fixed_table_column_widths(table, em, styles, 0, kinds);
    column_count = widths.size();
  } else {
    max_widths = table_column_widths(table, em, styles, measure, false, &kinds, &percents);
    column_count = max_widths.size();
  }
  if (column_count == 0) {
    table.height = 0;
    return;
  }

  // In the separated border model the spacings between and around the
  // columns take their room from the table's width before the columns share
  // what is left (CSS 2.2 §17.5.2, §17.6.1).
  TableBorderModel model;
  model.collapse = trimmed_value(style, "border-collapse") == std::optional<std::string_view>("collapse");
  if (!model.collapse) separate_table_borders(style, em, column_count, model);
  const float spacing_room = table_spacing_room(style, em, column_count);
  // CSS 2.2 §17.6.2: a table whose borders collapse has no padding, and its
  // outer borders lie on its grid lines, drawn by the edge cells: the
  // columns share its whole border box.
  const float collapsed_edges = model.collapse ? table.border[kLeft] + table.border[kRight] + table.padding[kLeft] +
                                                     table.padding[kRight]
                                               : 0.0f;
  const float room = std::fmax(0.0f, available + collapsed_edges - spacing_room);
  if (fixed_layout) {
    widths = fixed_table_column_widths(table, em, styles, room, kinds);
    share_wide_room(widths, kinds, room);
  } else {
    widths = fit_column_widths(table, em, styles, measure, max_widths, kinds, percents, room, specified);
  }
  // CSS 2.2 §17.4: the captions share the table wrapper with the table,
  // which is never narrower than their min-content widths, nor than its
  // "min-width": a table without a width grows to the wider, its columns
  // sharing what it gains.
  if (!specified) {
    const float least = std::fmax(widest_caption_min_content(table, em, styles, measure),
                                  table_min_content_width(table, style, em));
    if (least > sum_of(widths) + spacing_room) share_wide_room(widths, kinds, least - spacing_room);
  }
  const float sum_widths = sum_of(widths);
  if (!specified && 0 <= sum_widths && sum_widths + spacing_room < table.width + collapsed_edges) {
    const float freed = table.width + collapsed_edges - (sum_widths + spacing_room);
    table.width = sum_widths;
    give_freed_width_to_margins(table, style, freed);
  }

  const std::uint64_t columns = widths.size();
  const std::vector<TableCellSlot> slots = place_table_cells(table, rows, columns);
  if (model.collapse) collapse_table_borders(table, style, em, styles, rows, slots, fixed_layout, widths, model);

  // Cells laid out at the table's top; rows take the heights of their single-row cells.
  std::vector<float> heights = table_row_heights(rows, table, styles, em);
  std::vector<float> column_x(columns + 1, 0.0f);
  for (std::uint64_t j = 0; j < columns; ++j) column_x[j + 1] = column_x[j] + widths[j];
  std::vector<float> cell_heights;
  cell_heights.reserve(slots.size());
  std::vector<std::optional<float>> content_heights;
  content_heights.reserve(slots.size());
  for (const TableCellSlot& s : slots) {
    LayoutBox& cell = table_row_box(table, rows[s.row]).children[s.child];
    float span_width = 0;
    for (std::uint64_t j = s.column; j < s.column + s.colspan; ++j)
      span_width += j < columns ? widths[j] : kMissingColumnWidth;
    const float lead = model.collapse ? 0.0f : static_cast<float>(s.column + 1) * model.hs;
    const float x = table.x + lead + column_x[std::min(s.column, columns)];
    const float width = std::fmax(span_width + static_cast<float>(s.colspan - 1) * model.hs, 1.0f);
    content_heights.push_back(
        layout_cell_block(cell, x, table.y, width, table_cell_parent_font_size(cell, styles, em), styles, measure));
    const float h = margin_box_height_of(cell);
    cell_heights.push_back(h);
    if (s.rowspan == 1) heights[s.row] = std::fmax(heights[s.row], h);
  }

  // A cell spanning rows makes the last of its rows take what it lacks.
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const TableCellSlot& s = slots[i];
    if (s.rowspan < 2) continue;
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(s.row + s.rowspan, n));
    float sum = 0;
    for (std::size_t r = s.row; r < end; ++r) sum += heights[r];
    if (cell_heights[i] > sum) heights[end - 1] += cell_heights[i] - sum;
  }

  const float v = model.collapse ? 0.0f : model.vs;
  // CSS 2.2 §17.6.2.1: a row or row group border that wins its grid line
  // takes its room there; in the separated model rows and groups have none
  // (§17.6.1).
  const std::vector<float> line_room =
      model.collapse ? win_row_group_borders(table, rows, slots, styles, em, model.top, model.bottom)
                     : std::vector<float>(n + 1, 0.0f);
  std::vector<float> tops(n + 1);
  const auto stack_rows = [&] {
    tops[0] = table.y + model.top_offset + line_room[0];
    for (std::size_t i = 0; i < n; ++i)
      tops[i + 1] = tops[i] + heights[i] + (i + 1 < n ? v : 0.0f) + line_room[i + 1];
  };
  stack_rows();
  if (const float short_by = min_height - (model.bottom_extra + (tops[n] - table.y)); short_by > 0) {
    grow_rows(heights, short_by);
    stack_rows();
  }

  for (std::size_t i = 0; i < slots.size(); ++i) {
    const TableCellSlot& s = slots[i];
    LayoutBox& cell = table_row_box(table, rows[s.row]).children[s.child];
    const float top = tops[s.row];
    // A cell reaches the bottom of its last row, not across the spacing after it.
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(s.row + s.rowspan, n));
    const float bottom = tops[end] - line_room[end] - (end < n ? v : 0.0f);
    if (top - table.y != 0) shift_box(cell, 0, top - table.y);
    const float edges = cell.padding[kTop] + cell.padding[kBottom] + cell.border[kTop] + cell.border[kBottom];
    cell.height = std::fmax(cell.height, bottom - top - edges);
    align_cell_content(cell, cell_alignment(style_of(styles, cell), s.rowspan), content_heights[i]);
  }

  table.height = model.bottom_extra + (tops[n] - table.y);
  // A table is never narrower than its columns: in the automatic layout a
  // width too small for their min-content widths gives way to them (CSS 2.2
  // §17.5.2.2), in the fixed layout one below the widths its columns are
  // given (§17.5.2.1).
  const float grid_width = sum_of(widths) + model.side_extra;
  if (!specified || grid_width > table.width) table.width = grid_width;

  // Rows and row groups span the columns, inside the spacing at the table's
  // sides (CSS 2.2 §17.5.1: the table's layers over its grid).
  const float side = model.collapse ? 0.0f : model.hs;
  const float rows_x = table.x + side;
  const float rows_width = std::fmax(0.0f, table.width - 2 * side);
  for (std::size_t i = 0; i < n; ++i) {
    LayoutBox& row = table_row_box(table, rows[i]);
    row.x = rows_x;
    row.y = tops[i];
    row.width = rows_width;
    row.height = heights[i];
  }
  place_row_groups(table, rows_x, rows_width);
  place_column_boxes(table, ColumnGrid{table.x, side, &column_x}, v, tops[0], tops[n - 1] + heights[n - 1]);

  // CSS 2.2 §17.6.2: the edge cells draw the table's collapsed outer border,
  // the widest of the table's and theirs. A cell was laid out with its own
  // edge border, so only the rest is taken from its content box.
  if (model.collapse) {
    for (const TableCellSlot& s : slots) {
      LayoutBox& cell = table_row_box(table, rows[s.row]).children[s.child];
      if (s.column + s.colspan >= columns && model.right > 0) {
        cell.width = std::fmax(0.0f, cell.width - (model.right - cell.border[kRight]));
        cell.border[kRight] = model.right;
      }
      if (s.row + s.rowspan >= n && model.bottom > 0 && line_room[n] == 0) {
        cell.height = std::fmax(0.0f, cell.height - (model.bottom - cell.border[kBottom]));
        cell.border[kBottom] = model.bottom;
      }
    }
  }

  stack_table_captions(table, em, styles, measure);
  set_first_row_baseline(table, rows, slots);
}

}  // namespace layout
