// The box painter: the box context, the perspective it publishes for its
// children, and the order of its groups (CSS 2.2 Appendix E.2, painted
// per box rather than per stacking context: decorations, then content,
// then the children).
#include <algorithm>

#include "color/css_text.h"
#include "css/computed_style.h"
#include "layout/length.h"
#include "paint/color_parse.h"
#include "paint/paint_values.h"
#include "paint/depth_projection.h"
#include "paint/push_helpers.h"
#include "painter/box_groups.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

// The per-thread values a box sets for its subtree, put back however the
// box painter ends.
class BoxPainterScope {
 public:
  explicit BoxPainterScope(const layout::LayoutBox& box)
      : perspective_(current_perspective()), text_fill_(current_text_fill()), element_(replace_painted_element({})) {
    replace_painted_element(box.node ? box.node.as_optional() : element_);
  }
  BoxPainterScope(const BoxPainterScope&) = delete;
  BoxPainterScope& operator=(const BoxPainterScope&) = delete;
  ~BoxPainterScope() {
    replace_perspective(perspective_);
    set_text_fill(std::move(text_fill_));
    replace_painted_element(element_);
  }

 private:
  std::optional<Perspective> perspective_;
  std::optional<Gradient> text_fill_;
  std::optional<layout::NodeId> element_;
};

BorderStyleClass rounded_border_style_class(const css::ComputedStyle* style) {
  const std::string top = border_side_style(style, "top");
  if (border_side_style(style, "right") != top || border_side_style(style, "bottom") != top ||
      border_side_style(style, "left") != top) {
    return BorderStyleClass::Other;
  }
  if (top == "dashed") return BorderStyleClass::Dashed;
  if (top == "dotted") return BorderStyleClass::Dotted;
  return BorderStyleClass::Other;
}

}  // namespace

Rect border_box_of(const layout::LayoutBox& box) {
  const layout::Rect r = box.border_box();
  return {r.x, r.y, r.width, r.height};
}

std::optional<std::string_view> BoxContext::get(std::string_view property) const {
  if (!style) return std::nullopt;
  return style->get(property);
}

BoxContext make_box_context(const layout::LayoutBox& box, const css::StyleTable& styles,
                            const css::ComputedStyle* style, Color color, float font_size, bool underline,
                            PaintSink& out) {
  BoxContext ctx{box, styles, style, color, font_size, color, font_size, underline, {}, {}, {}, {}, false, false,
                 BorderStyleClass::Other, continues_painted_element(box), out};
  if (auto value = ctx.get(css::PropertyId::kColor)) ctx.current_color = parse_css_color(*value).value_or(color);
  ctx.em = box.font_size > 0 ? box.font_size : layout::length_px(ctx.get(css::PropertyId::kFontSize), font_size);
  if (auto value = ctx.get(css::PropertyId::kTextDecoration)) ctx.underline_here = value->find("underline") != std::string_view::npos;
  if (box.inline_underline) ctx.underline_here = true;
  // Only a text run draws decoration lines.
  if (style && box.text) ctx.decoration = read_text_decoration(*style, ctx.em);

  ctx.border_box = border_box_of(box);
  const Rect& b = ctx.border_box;
  const float* edge = box.border;
  ctx.padding_box = {b.x + edge[layout::kLeft], b.y + edge[layout::kTop],
                     b.width - edge[layout::kLeft] - edge[layout::kRight],
                     b.height - edge[layout::kTop] - edge[layout::kBottom]};
  if (auto value = ctx.get(css::PropertyId::kBorderRadius)) ctx.radii = parse_border_radius(*value, b.width, b.height, ctx.em);
  ctx.rounded = std::any_of(ctx.radii.c.begin(), ctx.radii.c.end(), [](Point p) { return p.x > 0 || p.y > 0; });
  ctx.uniform = edge[0] > 0 && edge[0] == edge[1] && edge[0] == edge[2] && edge[0] == edge[3];
  if (ctx.rounded && ctx.uniform) ctx.style_class = rounded_border_style_class(style);
  return ctx;
}

namespace {

void paint_box_groups(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                      bool underline, PaintSink& out, const UnclippedSinks* unclipped) {
  const css::ComputedStyle* style = box_style(box, styles);
  // The context reads whether the box continues the element painted around
  // it before the scope makes this box the painted element.
  BoxContext ctx = make_box_context(box, styles, style, color, font_size, underline, out);
  ctx.unclipped = unclipped;
  const BoxPainterScope scope(box);
  replace_perspective(read_perspective(style, ctx.border_box, font_size));

  if (!ctx.continues_element) {
    paint_backdrop_group(ctx);
    DisplayList held_inset = paint_outer_shadow_group(ctx);
    const bool border_with_background = paint_background_group(ctx);
    paint_inset_shadow_group(ctx, std::move(held_inset));
    paint_border_group(ctx, border_with_background);
  }
  paint_outline_group(ctx);
  // A run of an element's text carries that element's style, but its column
  // rules and marker belong to the element's own box.
  if (!ctx.continues_element) {
    paint_column_rule_group(ctx);
    paint_list_marker_group(ctx);
  }
  if (paint_form_control_group(ctx) == BoxFlow::End) return;
  // The floats inside a box that paints its own go after its children,
  // within its clips (CSS 2.2 Appendix E.2).
  PaintSink floats;
  const bool own_layer = !box.text && !ctx.continues_element &&
                         (!current_float_layer() || paints_its_floats(box, style));
  const FloatLayerScope layer(own_layer ? &floats : current_float_layer());
  if (paint_replaced_image_group(ctx) == BoxFlow::ChildrenInOrderThenEnd) {
    paint_children_in_order(ctx);
  } else {
    paint_text_run_group(ctx);
    paint_children_group(ctx);
  }
  flush_float_layer(floats, out);
}

}  // namespace

void paint_box(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
               bool underline, PaintSink& out) {
  paint_box_groups(box, styles, color, font_size, underline, out, nullptr);
}

void paint_box(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
               bool underline, PaintSink& out, const UnclippedSinks& unclipped) {
  paint_box_groups(box, styles, color, font_size, underline, out, &unclipped);
}

}  // namespace paint
