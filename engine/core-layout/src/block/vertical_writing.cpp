// Block children of a vertical writing mode (CSS Writing Modes 3 §3.1, in
// this engine's shortened form): the children keep their horizontal layout
// and are set side by side along the horizontal block axis, rightwards for
// vertical-lr and sideways-lr, leftwards from the right edge for vertical-rl
// and sideways-rl.
#include <cmath>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "block/block_flow.h"
#include "css/computed_style.h"

namespace layout {

std::optional<VerticalDirection> vertical_direction(const css::ComputedStyle* style) {
  if (!style) return std::nullopt;
  auto mode = style->get(css::PropertyId::kWritingMode);
  if (!mode) return std::nullopt;
  const std::string_view m = base::trim_white_space(*mode);
  if (m == "vertical-lr" || m == "sideways-lr") return VerticalDirection::LeftToRight;
  if (m == "vertical-rl" || m == "sideways-rl") return VerticalDirection::RightToLeft;
  return std::nullopt;
}

float max_outer_height(std::span<const LayoutBox> boxes) {
  float tallest = 0;
  for (const LayoutBox& b : boxes) tallest = max_ignoring_nan(tallest, outer_box_height(b));
  return tallest;
}

void layout_vertical_writing(BlockContext& ctx, VerticalDirection direction) {
  LayoutBox& box = ctx.box;
  std::vector<float> widths;
  widths.reserve(box.children.size());
  float total = 0;
  for (LayoutBox& child : box.children) {
    layout_block(child, box.x, box.y, box.width, ctx.font_size, ctx.styles, ctx.measure, ctx.containing_height, {});
    widths.push_back(outer_box_width(child));
    total += widths.back();
  }
  if (!ctx.sizes.width_specified) box.width = total;

  float cursor = direction == VerticalDirection::LeftToRight ? box.x : box.x + box.width;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    LayoutBox& child = box.children[i];
    const float margin_left = child.x - child.padding[kLeft] - child.border[kLeft] - child.margin[kLeft];
    const float margin_top = child.y - child.padding[kTop] - child.border[kTop] - child.margin[kTop];
    const float dy = box.y - margin_top;
    if (direction == VerticalDirection::LeftToRight) {
      shift_box(child, cursor - margin_left, dy);
      cursor += widths[i];
    } else {
      shift_box(child, cursor - widths[i] - margin_left, dy);
      cursor -= widths[i];
    }
  }

  float h = ctx.sizes.height ? *ctx.sizes.height : max_outer_height(box.children);
  if (ctx.sizes.max_height) h = min_ignoring_nan(h, *ctx.sizes.max_height);
  if (ctx.sizes.min_height) h = max_ignoring_nan(h, *ctx.sizes.min_height);
  box.height = h;
}

}  // namespace layout
