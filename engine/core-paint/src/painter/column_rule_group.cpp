// Group 7 of the box painter: the rules between the columns of a
// multi-column box (CSS Multi-column Layout 1 §4), one in the middle of
// each gap, with the columns worked out again from the box's style.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"
#include "paint/styled_segment.h"
#include "painter/box_groups.h"

namespace paint {

namespace {

// More columns than this draw no more rules.
constexpr double kMaxRuleColumns = 1000;

bool is_rule_style_keyword(std::string_view token) {
  for (std::string_view k : {"none", "hidden", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset",
                             "outset"}) {
    if (token == k) return true;
  }
  return false;
}

// An optional "+" and digits.
std::optional<double> rule_column_count(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view t = trim_css(*value);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  double n = 0;
  for (char c : t) n = std::min(n * 10 + (c - '0'), 1e18);
  if (n > 4294967295.0) return std::nullopt;  // beyond 32 bits: does not read
  return n;
}

std::optional<float> rule_length(std::optional<std::string_view> value, float em) {
  if (!value) return std::nullopt;
  const std::string_view t = trim_css(*value);
  if (t.empty()) return std::nullopt;
  return parse_length(t, em);
}

}  // namespace

void paint_column_rule_group(const BoxContext& ctx) {
  if (!ctx.style) return;
  // Without a count or a column width there are no columns to rule: the
  // rule's own values need not be read.
  const std::optional<double> count = rule_column_count(ctx.get(css::PropertyId::kColumnCount));
  const std::optional<float> column_width = count ? std::nullopt : rule_length(ctx.get(css::PropertyId::kColumnWidth), ctx.em);
  if (!count && !(column_width && *column_width > 0 && std::isfinite(*column_width))) return;
  const std::optional<std::string_view> shorthand = ctx.get(css::PropertyId::kColumnRule);
  const auto shorthand_token = [&](auto&& accept) {
    if (!shorthand) return;
    bool found = false;
    for_each_css_token(*shorthand, [&](std::string_view token) {
      found = accept(token);
      return !found;
    });
  };

  std::optional<float> width = rule_length(ctx.get(css::PropertyId::kColumnRuleWidth), ctx.em);
  if (!width) {
    shorthand_token([&](std::string_view token) { return (width = parse_length(token, ctx.em)).has_value(); });
  }
  std::string style;
  const std::optional<std::string_view> style_value = ctx.get(css::PropertyId::kColumnRuleStyle);
  const bool style_given = style_value && !trim_css(*style_value).empty();
  if (style_given) {
    style = base::to_ascii_lower(trim_css(*style_value));
  } else {
    shorthand_token([&](std::string_view token) {
      if (!is_rule_style_keyword(token)) return false;
      style = std::string(token);
      return true;
    });
  }
  if (style.empty()) style = "solid";
  if (!width) width = style_given || (shorthand && !trim_css(*shorthand).empty()) ? 3.0f : 0.0f;
  std::optional<Color> color;
  if (auto value = ctx.get(css::PropertyId::kColumnRuleColor)) color = parse_css_color(trim_css(*value));
  if (!color) {
    shorthand_token([&](std::string_view token) { return (color = parse_css_color(token)).has_value(); });
  }
  if (!(*width > 0) || style == "none" || style == "hidden") return;

  const Rect c = ctx.content_box();
  if (!(c.width > 0) || !(c.height > 0)) return;
  const float gap = rule_length(ctx.get(css::PropertyId::kColumnGap), ctx.em).value_or(ctx.em);
  double n = 0;
  if (count) {
    n = *count;
  } else {
    const double gap_d = gap;
    const double columns = std::floor((static_cast<double>(c.width) + gap_d) / (*column_width + gap_d));
    n = std::isfinite(columns) && columns >= 1 ? columns : 1;
  }
  // Bounded by the content width (a column is at least 1 px wide) and a
  // fixed cap, before the count becomes an integer.
  n = std::min({n, kMaxRuleColumns, std::floor(static_cast<double>(c.width)) + 1});
  const int columns = static_cast<int>(n);
  if (columns <= 1) return;
  const float column = (c.width - static_cast<float>(columns - 1) * gap) / static_cast<float>(columns);
  const float step = std::max(column, 1.0f) + gap;
  for (int i = 1; i < columns; ++i) {
    const float x = static_cast<float>(i) * step + c.x - 0.5f * gap - 0.5f * *width;
    paint_styled_segment(ctx.out.items, false, x, *width, c.y, c.height, color.value_or(ctx.current_color), style,
                         true);
  }
}

}  // namespace paint
