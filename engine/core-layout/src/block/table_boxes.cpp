// Table parts made by "table-*" displays and the anonymous boxes around them
// (CSS 2.2 §17.2, §17.2.1).
#include "block/table_boxes.h"

#include <utility>
#include <vector>

#include "base/unicode.h"
#include "layout/table.h"

namespace layout {

namespace {

bool is_html_table_tag(std::string_view tag) {
  for (std::string_view t : {"table", "thead", "tbody", "tfoot", "tr", "td", "th", "caption", "col", "colgroup"})
    if (base::equals_ignore_ascii_case(tag, t)) return true;
  return false;
}

bool floats_or_is_absolute(const css::ComputedStyle& style) {
  auto f = style.get(css::PropertyId::kFloat);
  if (f && (base::equals_ignore_ascii_case(*f, "left") || base::equals_ignore_ascii_case(*f, "right"))) return true;
  auto p = style.get(css::PropertyId::kPosition);
  return p && (base::equals_ignore_ascii_case(*p, "absolute") || base::equals_ignore_ascii_case(*p, "fixed"));
}

// A proper table child (CSS 2.2 §17.2.1): a row group, row, caption or column box.
bool is_proper_table_child(TablePart part) {
  return part == TablePart::RowGroup || part == TablePart::Row || part == TablePart::Caption ||
         part == TablePart::Column || part == TablePart::ColumnGroup;
}

// A new anonymous block of `part` that inherits from `parent`.
LayoutBox anonymous_part(const LayoutBox& parent, TablePart part) {
  LayoutBox box;
  box.kind = BoxKind::Block;
  box.table_part = part;
  if (parent.node)
    box.style_node = *parent.node;
  else
    box.style_node = parent.style_node;
  return box;
}

// Moves each run of children that `belongs` picks into one anonymous box of
// `part`; `belongs` sees the children as they stand (runs made already in).
template <typename Pred>
void wrap_runs(LayoutBox& box, TablePart part, Pred belongs) {
  std::vector<LayoutBox>& kids = box.children;
  bool any = false;
  for (const LayoutBox& kid : kids)
    if (belongs(kid)) any = true;
  if (!any) return;
  std::vector<LayoutBox> out;
  out.reserve(kids.size());
  for (std::size_t i = 0; i < kids.size();) {
    if (!belongs(kids[i])) {
      out.push_back(std::move(kids[i++]));
      continue;
    }
    LayoutBox wrapper = anonymous_part(box, part);
    for (; i < kids.size() && belongs(kids[i]); ++i) wrapper.children.push_back(std::move(kids[i]));
    out.push_back(std::move(wrapper));
  }
  kids = std::move(out);
}

}  // namespace

TablePart display_table_part(const css::ComputedStyle* style, std::string_view display, std::string_view tag) {
  const std::string_view d = base::trim_white_space(display);
  // Most elements have another display: they are told apart first.
  if (!style || (!d.starts_with("table") && d != "inline-table") || is_html_table_tag(tag)) return TablePart::None;
  if (d == "table" || d == "inline-table") return TablePart::Table;
  if (floats_or_is_absolute(*style)) return TablePart::None;
  if (d == "table-row-group" || d == "table-header-group" || d == "table-footer-group") return TablePart::RowGroup;
  if (d == "table-row") return TablePart::Row;
  if (d == "table-cell") return TablePart::Cell;
  if (d == "table-caption") return TablePart::Caption;
  return TablePart::None;
}

void complete_table_parts(LayoutBox& box) {
  const TablePart own = box.table_part;
  bool parted_kids = false;
  for (const LayoutBox& kid : box.children)
    if (kid.table_part != TablePart::None) {
      parted_kids = true;
      break;
    }
  // Most boxes are no part and hold none: nothing to wrap.
  if (own == TablePart::None && !parted_kids) return;
  const auto not_a_cell = [](const LayoutBox& kid) { return table_part_of(kid) != TablePart::Cell; };
  // Only boxes a display made a part get their other children wrapped: the
  // HTML parser already keeps a table element's children to its parts. An
  // anonymous row wraps what is no cell of its content in an anonymous cell.
  const auto complete_rows = [&](LayoutBox& parent) {
    for (LayoutBox& kid : parent.children)
      if (!kid.node && kid.table_part == TablePart::Row) wrap_runs(kid, TablePart::Cell, not_a_cell);
  };
  if (own == TablePart::Table) {
    wrap_runs(box, TablePart::Row, [](const LayoutBox& kid) { return !is_proper_table_child(table_part_of(kid)); });
    complete_rows(box);
  } else if (own == TablePart::RowGroup) {
    wrap_runs(box, TablePart::Row, [](const LayoutBox& kid) { return table_part_of(kid) != TablePart::Row; });
    complete_rows(box);
  } else if (own == TablePart::Row) {
    wrap_runs(box, TablePart::Cell, not_a_cell);
  }
  // Parts a display made that sit outside their parents: runs of cells
  // outside a row get an anonymous row, runs of rows, row groups and
  // captions outside a table an anonymous table.
  const TablePart container = table_part_of(box);
  if (container != TablePart::Row)
    wrap_runs(box, TablePart::Row, [](const LayoutBox& kid) { return kid.table_part == TablePart::Cell; });
  if (container != TablePart::Table && container != TablePart::RowGroup)
    wrap_runs(box, TablePart::Table, [](const LayoutBox& kid) {
      return kid.table_part == TablePart::Row || kid.table_part == TablePart::RowGroup ||
             kid.table_part == TablePart::Caption;
    });
}

}  // namespace layout
