// Rows, row boxes, captions, cell borders, border spacing, span clamps and
// specified row heights of a table.
#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "css/length.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "layout/table.h"
#include "table/table_cell_values.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

bool is_row_group(const LayoutBox& box) { return table_part_of(box) == TablePart::RowGroup; }

}  // namespace

// An explicit table_part wins; the tag name decides only when the part is None, and a box with
// neither stays None. The tags are compared exactly, so only lower-case names match.
TablePart table_part_of(const LayoutBox& box) {
  if (box.table_part != TablePart::None || !box.tag) return box.table_part;
  const std::string_view tag = *box.tag;
  if (tag == "table") return TablePart::Table;
  if (tag == "thead" || tag == "tbody" || tag == "tfoot") return TablePart::RowGroup;
  if (tag == "tr") return TablePart::Row;
  if (tag == "td" || tag == "th") return TablePart::Cell;
  if (tag == "caption") return TablePart::Caption;
  if (tag == "col") return TablePart::Column;
  if (tag == "colgroup") return TablePart::ColumnGroup;
  return TablePart::None;
}

// A span of 0 counts as 1, so the placement walk moves on by at least one column per cell, and the
// upper limits bound how far one cell can stretch the grid.
TableCellSpans table_cell_spans(const LayoutBox& cell) {
  return {std::clamp<std::uint64_t>(cell.colspan, 1, kMaxTableColspan),
          std::clamp<std::uint64_t>(cell.rowspan, 1, kMaxTableRowspan)};
}

// Rows come out in child order, a group's rows standing where the group stands. An entry holds
// positions, not pointers, so it stays valid only while the child lists keep their order.
std::vector<TableRowRef> collect_table_rows(std::span<const LayoutBox> children) {
  std::vector<TableRowRef> rows;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (table_part_of(children[i]) == TablePart::Row) {
      rows.push_back({false, i, 0});
    } else if (is_row_group(children[i])) {
      const auto& group = children[i].children;
      for (std::size_t j = 0; j < group.size(); ++j)
        if (table_part_of(group[j]) == TablePart::Row) rows.push_back({true, i, j});
    }
  }
  return rows;
}

// The rows must come from this same table, since their positions are used unchecked. The pointers
// lead into the child lists, so adding or removing children can leave them dangling.
std::vector<const LayoutBox*> table_row_boxes(std::span<const TableRowRef> rows, const LayoutBox& table) {
  std::vector<const LayoutBox*> boxes;
  boxes.reserve(rows.size());
  for (const TableRowRef& r : rows) {
    const LayoutBox& child = table.children[r.child];
    boxes.push_back(r.in_group ? &child.children[r.row_in_group] : &child);
  }
  return boxes;
}

LayoutBox& table_row_box(LayoutBox& table, const TableRowRef& r) {
  LayoutBox& child = table.children[r.child];
  return r.in_group ? child.children[r.row_in_group] : child;
}

bool is_table_caption(const css::StyleTable& styles, const LayoutBox& child) {
  // The part is tested first because it needs no style lookup; the display value then catches
  // boxes that are captions by style alone.
  if (table_part_of(child) == TablePart::Caption) return true;
  const css::ComputedStyle* s = style_of(styles, child);
  return s && base::trim_white_space(s->display()) == "table-caption";
}

float table_cell_border(std::span<const LayoutBox* const> rows, const css::StyleTable& styles,
                        std::size_t row_index, std::size_t child_index, std::string_view side, float em) {
  // A position outside the grid has no border and gives 0, as does a cell without a style.
  if (row_index >= rows.size() || child_index >= rows[row_index]->children.size()) return 0;
  const css::ComputedStyle* s = style_of(styles, rows[row_index]->children[child_index]);
  return s ? border_side_width(s, side, em) : 0.0f;
}

std::vector<float> parse_border_spacing(std::string_view value, float em) {
  // CSS 2.2 §17.6.1: one or two non-negative lengths, horizontal then
  // vertical; a unitless zero is a length. Browsers keep the spacing in whole
  // pixels, the fraction dropped (a length a hair below a whole one, as em
  // arithmetic gives, counts as that one), so rows spaced by 0.3em stack as
  // theirs do.
  std::vector<float> out;
  for (std::string_view word : words::split_white_space(value)) {
    std::optional<float> px = dimension_px(word, em);
    if (!px)
      if (auto n = css::parse_number(base::trim_white_space(word)); n && *n == 0) px = 0.0f;
    // At an em of 16, 0.3em is 4.8 and becomes 4, while 2.995px becomes 3 through the added 0.01.
    // Words that give no finite, non-negative length are left out, so the result may be empty.
    if (px && *px >= 0 && std::isfinite(*px)) out.push_back(std::floor(*px + 0.01f));
  }
  return out;
}

std::vector<float> table_row_heights(std::span<const TableRowRef> rows, const LayoutBox& table,
                                     const css::StyleTable& styles, float em) {
  std::vector<float> heights;
  heights.reserve(rows.size());
  for (const LayoutBox* row : table_row_boxes(rows, table)) {
    float h = 0;
    if (const css::ComputedStyle* s = style_of(styles, *row)) {
      // A height that resolves to nothing counts as 0, like a missing one, so the result keeps one
      // entry per row in the order of `rows`.
      if (auto v = s->get(css::PropertyId::kHeight)) h = resolve_size(v, em, std::nullopt).value_or(0.0f);
    }
    heights.push_back(h);
  }
  return heights;
}

}  // namespace layout
