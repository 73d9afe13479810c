#include "table/table_cell_values.h"

#include "base/unicode.h"
#include "css/length.h"

namespace layout {

std::optional<float> table_px_number(std::string_view text) {
  if (!text.ends_with("px")) return std::nullopt;
  return css::parse_number(base::trim_white_space(text.substr(0, text.size() - 2)));
}

float table_cell_font_size(const css::ComputedStyle* style, float em) {
  if (!style) return em;
  auto fs = style->get(css::PropertyId::kFontSize);
  if (!fs) return em;
  return table_px_number(base::trim_white_space(*fs)).value_or(em);
}

}  // namespace layout
