/*
 * Reads widths, font sizes and horizontal edges for table cells from their computed styles. The
 * width text is trimmed and sorted into percent, fixed or auto, with pixel and percent numbers
 * parsed by small shared helpers. A null style is accepted throughout and falls back to auto, zero
 * or the caller's em.
 */
#include "table/table_cell_values.h"

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "block/style_lookup.h"

namespace layout {

// The suffix must be lower-case and last, so callers trim first; "12 px" still reads as 12.
std::optional<float> table_px_number(std::string_view text) {
  if (!text.ends_with("px")) return std::nullopt;
  return css::parse_number(base::trim_white_space(text.substr(0, text.size() - 2)));
}

std::optional<float> table_percent_number(std::string_view text) {
  if (!text.ends_with("%")) return std::nullopt;
  return css::parse_number(base::trim_white_space(text.substr(0, text.size() - 1)));
}

std::optional<std::string_view> table_width_text(const css::ComputedStyle* style) {
  if (!style) return std::nullopt;
  auto v = style->get(css::PropertyId::kWidth);
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white_space(*v);
  if (t.empty() || base::equals_ignore_ascii_case(t, "auto")) return std::nullopt;
  return t;
}

TableColumnKind table_width_kind(const css::ComputedStyle* style) {
  const auto t = table_width_text(style);
  if (!t) return TableColumnKind::Auto;
  // The percent sign alone decides here, without reading the number. Widths in other units, such
  // as "10em", end up as Auto.
  if (t->ends_with("%")) return TableColumnKind::Percent;
  return table_px_number(*t) ? TableColumnKind::Fixed : TableColumnKind::Auto;
}

float table_cell_font_size(const css::ComputedStyle* style, float em) {
  if (!style) return em;
  auto fs = style->get(css::PropertyId::kFontSize);
  if (!fs) return em;
  return table_px_number(base::trim_white_space(*fs)).value_or(em);
}

float table_cell_parent_font_size(const LayoutBox& cell, const css::StyleTable& styles, float em) {
  // Only a cell without a node but with a style_node looks up a font size.
  if (cell.node || !cell.style_node) return em;
  const css::ComputedStyle* style = node_style(styles, *cell.style_node);
  return style ? font_size_px(*style, em) : em;
}

float table_cell_side_edges(const css::ComputedStyle* style, float em) {
  if (!style) return 0;
  // Padding is resolved against the cell's own font size, not the em passed in.
  const float fs = table_cell_font_size(style, em);
  return side_length_px(style, "padding", "left", fs, 0) + side_length_px(style, "padding", "right", fs, 0) +
         border_side_width(style, "left", fs) + border_side_width(style, "right", fs);
}

}  // namespace layout
