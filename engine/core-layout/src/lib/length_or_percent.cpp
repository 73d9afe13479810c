// Lengths with the three units the painter knows (CSS Values 4 §5-§6,
// restricted to px, em and percentages).
#include "layout/length_or_percent.h"

#include "base/unicode.h"
#include "css/length.h"

namespace layout {

namespace {

std::optional<float> number_before_unit(std::string_view text, size_t unit_length) {
  return css::parse_number(base::trim_white_space(text.substr(0, text.size() - unit_length)), true);
}

}  // namespace

std::optional<float> resolve_length_or_percent(std::string_view text, float em, float percent_base) {
  if (text.empty()) return std::nullopt;
  if (text.ends_with('%')) {
    auto n = number_before_unit(text, 1);
    if (!n) return std::nullopt;
    return *n / 100.0f * percent_base;
  }
  if (text.size() == 1) return css::parse_number(text, true);
  if (text.ends_with("px")) return number_before_unit(text, 2);
  if (text.ends_with("em")) {
    auto n = number_before_unit(text, 2);
    if (!n) return std::nullopt;
    return *n * em;
  }
  return css::parse_number(text, true);
}

}  // namespace layout
