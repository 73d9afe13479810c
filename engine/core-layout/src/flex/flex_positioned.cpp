// Out-of-flow children of a flex container (CSS Flexbox §4.1, CSS 2.2
// §10.3.7 and §10.6.4): placed from their insets against the container's
// content box when it is positioned, else against the viewport; the static
// position is the containing block's start corner.
#include "flex/flex_positioned.h"

#include <cmath>

#include "css/computed_style.h"
#include "flex/flex_in_block.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace layout {

namespace {

// A missing style, a missing property and a value that eval_length cannot turn into a length all
// give nullopt, which the caller reads as "not set". `base` is the side of the containing block
// that the property is measured against.
std::optional<float> inset_px(const css::ComputedStyle* style, std::string_view name, float em, float base) {
  if (!style) return std::nullopt;
  auto v = style->get(name);
  if (!v) return std::nullopt;
  return eval_length(*v, em, base);
}

bool is_positioned_container(const css::ComputedStyle* style) {
  auto p = trimmed_flex_value(style, "position");
  return p && (*p == "fixed" || *p == "sticky" || *p == "relative" || *p == "absolute");
}

// The max is applied first and the min second, so the min wins a conflict: a width of 300 with
// max-width 200 and min-width 250 becomes 200, then 250.
float clamp_positioned_width(const css::ComputedStyle* style, float w, float em, float base) {
  if (auto v = trimmed_flex_value(style, "max-width"); v && *v != "none")
    if (auto m = eval_length(*v, em, base)) w = std::fmin(w, *m);
  if (auto v = trimmed_flex_value(style, "min-width"); v && *v != "auto")
    if (auto m = eval_length(*v, em, base)) w = std::fmax(w, *m);
  return w;
}

}  // namespace

void place_flex_positioned_children(LayoutBox& container, std::vector<LayoutBox> positioned, float font_size,
                                    const StyleTable& styles, const TextMeasure& measure) {
  if (positioned.empty()) return;
  const bool container_positioned = is_positioned_container(style_of(styles, container));
  const auto [viewport_w, viewport_h] = viewport_size();
  for (LayoutBox& child : positioned) {
    const css::ComputedStyle* s = style_of(styles, child);
    Rect cb{0, 0, viewport_w, viewport_h};
    // A fixed child keeps the viewport as its containing block even when the container is
    // positioned.
    if (trimmed_flex_value(s, "position") != std::optional<std::string_view>("fixed") && container_positioned)
      cb = Rect{container.x, container.y, container.width, container.height};
    const auto top = inset_px(s, "top", font_size, cb.height);
    const auto bottom = inset_px(s, "bottom", font_size, cb.height);
    const auto left = inset_px(s, "left", font_size, cb.width);
    const auto right = inset_px(s, "right", font_size, cb.width);
    float w;
    // A given width wins over the insets. Without one, left and right together fix it: 800 wide
    // with left 100 and right 50 leaves 650, never below 0. Otherwise the intrinsic width is used,
    // capped at the containing block.
    if (auto given = inset_px(s, "width", font_size, cb.width))
      w = *given;
    else if (left && right)
      w = std::fmax(cb.width - *left - *right, 0.0f);
    else
      w = std::fmin(intrinsic_sizes(child, font_size, styles, measure), cb.width);
    w = clamp_positioned_width(s, w, font_size, cb.width);
    // Left wins when both insets are set. The right-hand case subtracts w, so the width must
    // already be clamped here: 800 - 200 - 20 puts the box at 580.
    const float x = left ? cb.x + *left : right ? cb.x + cb.width - w - *right : cb.x;
    const float y = top ? cb.y + *top : cb.y;
    set_forced_width(w);
    layout_block(child, x, y, w, font_size, styles, measure, cb.height, {});
    // The height is known only after layout, so a child with only a bottom inset is first laid out
    // at the top and then moved. The margin box is rebuilt outward from the content box: in a
    // block from 0 to 600, with bottom 10 and a margin box 100 high at 0, dy is 590 - 100 - 0 =
    // 490.
    if (!top && bottom) {
      const float margin_top = child.y - child.padding[kTop] - child.border[kTop] - child.margin[kTop];
      const float margin_height = child.height + child.padding[kTop] + child.padding[kBottom] + child.border[kTop] +
                                  child.border[kBottom] + child.margin[kTop] + child.margin[kBottom];
      const float dy = (cb.y + cb.height - *bottom) - margin_height - margin_top;
      if (dy != 0) shift_box(child, 0, dy);
    }
    container.children.push_back(std::move(child));
  }
}

}  // namespace layout
