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
#include "table/table_columns.h"
#include "table/table_placement.h"

namespace layout {

namespace {

// The cell's "width" in px when it counts in this pass (a percentage of the
// table's width only in the max-content pass, and only when the percentages
// are not kept apart).
std::optional<float> specified_cell_width(const css::ComputedStyle& s, float table_width, bool min_pass,
                                          bool percents_apart) {
  const auto text = table_width_text(&s);
  if (!text) return std::nullopt;
  const std::string_view t = *text;
  if (t.ends_with("%")) {
    if (min_pass || percents_apart) return std::nullopt;
    auto n = table_percent_number(t);
    if (!n) return std::nullopt;
    return *n / 100.0f * table_width;
  }
  return table_px_number(t);
}

// The cell's "min-width" in px when it is a length, in the cell's font size.
std::optional<float> cell_min_width(const css::ComputedStyle& s, float em) {
  const auto v = s.get(css::PropertyId::kMinWidth);
  if (!v) return std::nullopt;
  const std::string_view t = base::trim_white_space(*v);
  if (t.find('%') != std::string_view::npos) return std::nullopt;
  auto px = dimension_px(t, table_cell_font_size(&s, em));
  if (!px || !(*px > 0)) return std::nullopt;
  return px;
}

// The cell's width in this pass; `min_content` measures its content's
// min-content width (the min-content pass, and every pass of a column whose
// width is given).
float measured_cell_width(const LayoutBox& cell, const LayoutBox& table, float em, const css::StyleTable& styles,
                          const TextMeasure& measure, bool min_pass, bool min_content, bool percents_apart) {
  const css::ComputedStyle* s = style_of(styles, cell);
  const float edges = table_cell_side_edges(s, em);
  const float content_em = table_cell_parent_font_size(cell, styles, em);
  const float content = min_content ? min_content_width(cell, content_em, styles, measure)
                                    : intrinsic_sizes(cell, content_em, styles, measure);
  float w = content + edges;
  if (s) {
    auto sizing = s->get(css::PropertyId::kBoxSizing);
    const bool border_box = sizing && base::trim_white_space(*sizing) == "border-box";
    if (auto specified = specified_cell_width(*s, table.width, min_pass, percents_apart)) {
      // A percentage is the column's share of the table, edges included, as
      // browsers lay it out; a length sizes the cell's box as box-sizing says.
      const bool outer = table_width_kind(s) == TableColumnKind::Percent || border_box;
      float wanted = outer ? *specified : *specified + edges;
      w = std::fmax(w, wanted);
    }
    // CSS Tables 3 §3.9.1: a cell's min-width floors its outer min-content
    // and max-content widths alike. Only a length counts: browsers give a
    // percentage nothing here, and leave max-width out.
    if (auto min_width = cell_min_width(*s, em)) w = std::fmax(w, border_box ? *min_width : *min_width + edges);
  }
  return w;
}

// Raises columns start to end - 1 (with `percents`, only those without a
// percentage) to `width` together: what they miss goes to them in
// proportion to their widths, in equal shares when all are empty.
void raise_columns_to(std::vector<float>& widths, std::uint64_t start, std::uint64_t end, float width,
                      const std::vector<float>* percents) {
  auto counts = [&](std::uint64_t j) { return !percents || !((*percents)[j] > 0); };
  float s = 0;
  std::uint64_t count = 0;
  for (std::uint64_t j = start; j < end; ++j)
    if (counts(j)) s += widths[j], ++count;
  if (count == 0 || !(width > s)) return;
  const float missing = width - s;
  for (std::uint64_t j = start; j < end; ++j) {
    if (!counts(j)) continue;
    widths[j] += s > 0 ? widths[j] / s * missing : missing / static_cast<float>(count);
  }
}

// A spanning cell widens the columns it covers. With `percents` (each
// column's percentage, 0 for the others; as many as the widths), as browsers
// size a table around its percentage columns: a percentage column takes its
// percentage of the cell (its share of the cell's percentage columns when the
// cell covers no other) and the other columns what is left; without, every
// column grows in proportion to its width.
void spread_spanning_cells(const std::vector<SpanningCell>& spanning, std::vector<float>& widths,
                           const std::vector<float>* percents) {
  for (const SpanningCell& cell : spanning) {
    const std::uint64_t end = std::min<std::uint64_t>(cell.start + cell.span, widths.size());
    if (cell.start >= end) continue;
    float percent_sum = 0;
    bool others = false;
    if (percents)
      for (std::uint64_t j = cell.start; j < end; ++j) {
        if ((*percents)[j] > 0)
          percent_sum += (*percents)[j];
        else
          others = true;
      }
    if (!(percent_sum > 0)) {
      raise_columns_to(widths, cell.start, end, cell.width, nullptr);
      continue;
    }
    const float base = others ? std::fmax(percent_sum, 100.0f) : percent_sum;
    float taken = 0;
    for (std::uint64_t j = cell.start; j < end; ++j) {
      if (!((*percents)[j] > 0)) continue;
      widths[j] = std::fmax(widths[j], cell.width * (*percents)[j] / base);
      taken += widths[j];
    }
    raise_columns_to(widths, cell.start, end, cell.width - taken, percents);
  }
}

// Once the percentages before a column add up to 100, it keeps what is left
// of its own (CSS Tables 3 §3.9.1: a table has no more than all of its width
// to give).
void hold_percentages_to_the_whole(std::vector<float>& percents) {
  float left = 100;
  for (float& p : percents) {
    p = std::fmin(std::fmax(p, 0.0f), left);
    left -= p;
  }
}

}  // namespace

std::vector<float> table_column_widths(const LayoutBox& table, float em, const css::StyleTable& styles,
                                       const TextMeasure& measure, bool min_pass,
                                       std::vector<TableColumnKind>* kinds_out, std::vector<float>* percents_out) {
  const bool percents_apart = percents_out != nullptr;
  // The columns' kinds first, from the column elements and the single-column
  // cells. In a column whose width is given, every cell offers its
  // min-content width: the given width stands in for the max-content one, so
  // a px column keeps its width however wide its text runs (CSS Tables 3
  // §3.9.1, a constrained column, as browsers lay it out).
  const std::vector<TableColumnWidth> column_elements = table_column_element_widths(table, styles);
  std::vector<TableColumnKind> kinds(column_elements.size(), TableColumnKind::Auto);
  for (std::size_t i = 0; i < column_elements.size(); ++i) kinds[i] = column_elements[i].kind;
  // A column's percentage is the widest of its column element's and its
  // single-column cells'.
  std::vector<float> percents(column_elements.size(), 0.0f);
  for (std::size_t i = 0; i < column_elements.size(); ++i)
    if (column_elements[i].kind == TableColumnKind::Percent) percents[i] = column_elements[i].value;
  for_each_placed_cell(table, [&](const LayoutBox& cell, std::uint64_t, std::uint64_t start, std::uint64_t colspan) {
    if (colspan != 1) return;
    if (kinds.size() <= start) kinds.resize(start + 1, TableColumnKind::Auto);
    const css::ComputedStyle* s = style_of(styles, cell);
    const TableColumnKind kind = table_width_kind(s);
    kinds[start] = std::max(kinds[start], kind);
    if (kind != TableColumnKind::Percent) return;
    if (percents.size() <= start) percents.resize(start + 1, 0.0f);
    if (auto n = table_percent_number(*table_width_text(s)); n && *n > percents[start]) percents[start] = *n;
  });
  std::vector<float> widths(column_elements.size(), 0.0f);
  std::vector<SpanningCell> spanning;
  for_each_placed_cell(table, [&](const LayoutBox& cell, std::uint64_t, std::uint64_t start, std::uint64_t colspan) {
    // A percentage kept apart is no width yet: its column's cells offer
    // their max-content widths.
    const TableColumnKind kind = colspan == 1 && start < kinds.size() ? kinds[start] : TableColumnKind::Auto;
    const bool sized_column =
        kind == TableColumnKind::Fixed || (kind == TableColumnKind::Percent && !percents_apart);
    const float w = measured_cell_width(cell, table, em, styles, measure, min_pass, min_pass || sized_column,
                                         percents_apart);
    if (colspan == 1) {
      // A column may be reached first past the end (the columns before it
      // held by cells spanning rows from above).
      if (widths.size() <= start) widths.resize(start + 1, 0.0f);
      widths[start] = std::fmax(widths[start], w);
    } else {
      if (widths.size() < start + colspan) widths.resize(start + colspan, 0.0f);
      spanning.push_back({start, colspan, w});
    }
  });
  // A column element's width is the column's, edges included; it widens the
  // column in the max-content pass only, as a cell's width does.
  if (!min_pass) {
    for (std::size_t i = 0; i < column_elements.size(); ++i) {
      const TableColumnWidth& c = column_elements[i];
      if (c.kind == TableColumnKind::Fixed) widths[i] = std::fmax(widths[i], c.value);
      if (c.kind == TableColumnKind::Percent && !percents_apart)
        widths[i] = std::fmax(widths[i], c.value / 100.0f * table.width);
    }
  }
  percents.resize(widths.size(), 0.0f);
  spread_spanning_cells(spanning, widths, &percents);
  if (percents_out) {
    hold_percentages_to_the_whole(percents);
    *percents_out = std::move(percents);
  }
  if (kinds_out) {
    *kinds_out = std::move(kinds);
    kinds_out->resize(widths.size(), TableColumnKind::Auto);
  }
  return widths;
}

}  // namespace layout
