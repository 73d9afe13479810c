// The filter stage of the painter chain (Filter Effects 1 §5): a box with a
// filter list paints the rest of its chain into one Filtered group.
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/filter_list.h"
#include "paint/painter_chain.h"

namespace paint {

void paint_filtered(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                    bool underline, PaintSink& out) {
  const css::ComputedStyle* style = box_style(box, styles);
  std::vector<FilterOp> ops;
  if (style && !continues_painted_element(box)) {
    if (auto value = style->get(css::PropertyId::kFilter)) {
      const std::string_view v = trim_css(*value);
      if (!v.empty() && v != "none") ops = parse_filter_list(v);
    }
  }
  if (ops.empty()) {
    paint_masked(box, styles, color, font_size, underline, out);
    return;
  }
  PaintSink inner;
  paint_masked(box, styles, color, font_size, underline, inner);
  out.push(Filtered{std::move(inner.items), std::move(ops)});
}

}  // namespace paint
