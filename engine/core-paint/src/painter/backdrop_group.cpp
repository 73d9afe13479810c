// Group 1 of the box painter: the backdrop filter (Filter Effects 2 §3), one
// item over the border box with its radii, before everything else the box
// paints.
#include "color/css_text.h"
#include "paint/filter_list.h"
#include "painter/box_groups.h"

namespace paint {

void paint_backdrop_group(const BoxContext& ctx) {
  if (ctx.box.text) return;
  std::optional<std::string_view> value = ctx.get(css::PropertyId::kBackdropFilter);
  if (!value) value = ctx.get("-webkit-backdrop-filter");
  if (!value) return;
  const std::string_view v = trim_css(*value);
  if (v.empty() || v == "none") return;
  std::vector<FilterOp> ops = parse_filter_list(v);
  if (ops.empty()) return;
  ctx.out.push(BackdropFilter{ctx.border_box, std::move(ops), ctx.radii, 1});
}

}  // namespace paint
