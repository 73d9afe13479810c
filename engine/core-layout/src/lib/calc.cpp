// calc() in layout: the expression is css::eval_calc_expression's; the units
// resolve against this layout's bases (font sizes, viewport, percentage base).
#include <cmath>

#include "css/calc_expression.h"
#include "css/length.h"
#include "layout/length.h"
#include "lib/length_context_cell.h"

namespace layout {

std::optional<float> calc_unit_px(float number, std::string_view unit) {
  if (unit == "px") return number;
  if (auto absolute = css::unit_to_px(number, unit)) return absolute;
  LengthContext ctx = length_context();
  if (unit == "rem") return number * ctx.root_font_size;
  if (unit == "em") return number * ctx.calc_em_base;
  // Font-relative units take the font of the style being laid out, the
  // font "em" takes its size from (CSS Values 4 §6.1.1).
  if (unit == "ch") return number * ch_px(ctx.calc_em_base);
  if (unit == "ex") return number * ctx.calc_em_base * ex_per_em();
  if (unit == "vw") return number * ctx.viewport_width / 100.0f;
  if (unit == "vh") return number * ctx.viewport_height / 100.0f;
  if (unit == "%") return number / 100.0f * ctx.calc_percent_base;
  if (unit == "vmin") return number * std::fmin(ctx.viewport_width, ctx.viewport_height) / 100.0f;
  if (unit == "vmax") return number * std::fmax(ctx.viewport_width, ctx.viewport_height) / 100.0f;
  return std::nullopt;
}

std::optional<float> eval_calc(std::string_view text, float em_base, float percent_base) {
  set_calc_bases(em_base, percent_base);
  return css::eval_calc_expression(
      text, [](float number, std::string_view unit, const void*) { return calc_unit_px(number, unit); }, nullptr);
}

}  // namespace layout
