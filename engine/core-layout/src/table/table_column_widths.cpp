// Column widths of a table from its cells' content measures: the widest
// single-column cell per column, then spanning cells spread over theirs.
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "layout/table.h"
#include "layout/text_measure.h"
#include "table/table_cell_values.h"
#include "table/table_occupancy.h"

namespace layout {

namespace {

// The cell's "width" in px when it counts in this pass (a percentage of the
// table's width only in the max-content pass).
std::optional<float> specified_cell_width(const css::ComputedStyle& s, float table_width, bool min_pass) {
  auto v = s.get("width");
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white_space(*v);
  if (t.empty() || base::equals_ignore_ascii_case(t, "auto")) return std::nullopt;
  if (t.ends_with("%")) {
    if (min_pass) return std::nullopt;
    auto n = css::parse_number(base::trim_white_space(t.substr(0, t.size() - 1)));
    if (!n) return std::nullopt;
    return *n / 100.0f * table_width;
  }
  return table_px_number(t);
}

float measured_cell_width(const LayoutBox& cell, const LayoutBox& table, float em, const css::StyleTable& styles,
                          const TextMeasure& measure, bool min_pass) {
  const css::ComputedStyle* s = style_of(styles, cell);
  const float fs = table_cell_font_size(s, em);
  float edges = 0;
  if (s) {
    edges = side_length_px(s, "padding", "left", fs, 0) + side_length_px(s, "padding", "right", fs, 0) +
            border_side_width(s, "left", fs) + border_side_width(s, "right", fs);
  }
  const float content = min_pass ? min_content_width(cell, em, styles, measure)
                                 : intrinsic_sizes(cell, em, styles, measure);
  float w = content + edges;
  if (s) {
    if (auto specified = specified_cell_width(*s, table.width, min_pass)) {
      auto sizing = s->get("box-sizing");
      float wanted = (sizing && base::trim_white_space(*sizing) == "border-box") ? *specified : *specified + edges;
      w = std::fmax(w, wanted);
    }
  }
  return w;
}

void spread_spanning_cells(const std::vector<SpanningCell>& spanning, std::vector<float>& widths) {
  for (const SpanningCell& cell : spanning) {
    const std::uint64_t end = std::min<std::uint64_t>(cell.start + cell.span, widths.size());
    if (cell.start >= end) continue;
    float s = 0;
    for (std::uint64_t j = cell.start; j < end; ++j) s += widths[j];
    if (!(cell.width > s)) continue;
    const float missing = cell.width - s;
    if (s > 0) {
      for (std::uint64_t j = cell.start; j < end; ++j) widths[j] += widths[j] / s * missing;
    } else {
      const float share = missing / static_cast<float>(end - cell.start);
      for (std::uint64_t j = cell.start; j < end; ++j) widths[j] += share;
    }
  }
}

}  // namespace

std::vector<float> table_column_widths(const LayoutBox& table, float em, const css::StyleTable& styles,
                                       const TextMeasure& measure, bool min_pass) {
  std::vector<TableRowRef> rows = collect_table_rows(table.children);
  TableOccupancy occupancy;
  std::vector<float> widths;
  std::vector<SpanningCell> spanning;
  const std::vector<const LayoutBox*> row_boxes = table_row_boxes(rows, table);
  for (std::uint64_t r = 0; r < row_boxes.size(); ++r) {
    std::uint64_t cursor = 0;
    const LayoutBox* row = row_boxes[r];
    for (const LayoutBox& cell : row->children) {
      if (!is_table_cell(cell)) continue;
      const std::uint64_t start = occupancy.first_free(cursor, r);
      const TableCellSpans spans = table_cell_spans(cell);
      cursor = start + spans.colspan;
      occupancy.occupy(start, spans.colspan, r + spans.rowspan);
      const float w = measured_cell_width(cell, table, em, styles, measure, min_pass);
      if (spans.colspan == 1) {
        if (start < widths.size())
          widths[start] = std::fmax(widths[start], w);
        else
          widths.push_back(w);
      } else {
        if (widths.size() < start + spans.colspan) widths.resize(start + spans.colspan, 0.0f);
        spanning.push_back({start, spans.colspan, w});
      }
    }
  }
  spread_spanning_cells(spanning, widths);
  return widths;
}

}  // namespace layout
