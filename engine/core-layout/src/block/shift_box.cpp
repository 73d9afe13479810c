// Moving a laid-out subtree. Both walks keep an explicit stack.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "css/computed_style.h"
#include "layout/block_layout.h"
#include "layout/length.h"
#include "block/style_lookup.h"

namespace layout {

namespace {

// An absolutely or fixed positioned box with top and bottom both auto sits
// at its static position (CSS 2.2 §10.6.4), which moves with the flow.
bool at_static_y(const css::ComputedStyle* style) {
  if (!style) return true;
  for (std::string_view side : {"top", "bottom"}) {
    auto v = style->get(side);
    if (v && !v->empty() && base::trim_white_space(*v) != "auto") return false;
  }
  return true;
}

}  // namespace

void shift_box(LayoutBox& box, float dx, float dy) {
  std::vector<LayoutBox*> stack{&box};
  while (!stack.empty()) {
    LayoutBox* b = stack.back();
    stack.pop_back();
    b->x += dx;
    b->y += dy;
    for (LayoutBox& child : b->children) stack.push_back(&child);
  }
}

void shift_subtree_y(LayoutBox& box, const StyleTable& styles, float dy, bool positioned) {
  shift_subtrees_y(std::span(&box, 1), styles, dy, positioned);
}

void shift_subtrees_y(std::span<LayoutBox> boxes, const StyleTable& styles, float dy, bool positioned) {
  // The words of one element follow each other: the last node's position is
  // not looked up again. With the table's index live, the position comes
  // from its byte per node and no style is read.
  const StyleIndexScope* index = active_style_index();
  if (index && index->table() != &styles) index = nullptr;
  auto position_of = [&](const LayoutBox& b) {
    if (!b.node) return PositionKind::kUnset;
    if (index) return index->position(*b.node);
    const css::ComputedStyle* style = node_style(styles, *b.node);
    return style ? position_kind(*style) : PositionKind::kUnset;
  };
  PositionKind last_position = PositionKind::kUnset;
  std::optional<NodeId> last_node;  // none: a box without a node, whose position is unset
  // Moves one box; false when it stays (with its subtree), else whether its
  // children count as inside a positioned box.
  auto shift_one = [&](LayoutBox& b, bool under_positioned, bool& pass) {
    if (b.node != last_node) {
      last_node = b.node;
      last_position = position_of(b);
    }
    const PositionKind position = last_position;
    if ((position == PositionKind::kFixed || (position == PositionKind::kAbsolute && !under_positioned)) &&
        !at_static_y(style_of(styles, b)))
      return false;
    pass = position == PositionKind::kAbsolute || position == PositionKind::kRelative || under_positioned ||
           (position != PositionKind::kUnset && position != PositionKind::kStatic);
    b.y += dy;
    return true;
  };
  // Boxes with children wait on the stack, one for every given box; leaves,
  // most of a laid-out tree, are moved where their parent's list is read.
  std::vector<std::pair<LayoutBox*, bool>> stack;
  stack.reserve(16);
  for (LayoutBox& box : boxes) {
    bool pass = false;
    if (!shift_one(box, positioned, pass)) continue;
    stack.emplace_back(&box, pass);
    while (!stack.empty()) {
      auto [b, under_positioned] = stack.back();
      stack.pop_back();
      for (LayoutBox& child : b->children)
        if (bool child_pass = false; shift_one(child, under_positioned, child_pass) && !child.children.empty())
          stack.emplace_back(&child, child_pass);
    }
  }
}

void mirror_children_horizontally(LayoutBox& box) {
  for (LayoutBox& item : box.children) {
    const float left = item.x - item.padding[kLeft] - item.border[kLeft] - item.margin[kLeft];
    const float right = item.x + item.width + item.padding[kRight] + item.border[kRight] + item.margin[kRight];
    const float dx = (2 * box.x + box.width) - (left + right);
    if (dx != 0 && std::isfinite(dx)) shift_box(item, dx, 0);
  }
}

std::pair<float, float> relative_offset(const css::ComputedStyle* style, float em, float cb_width,
                                        std::optional<float> cb_height) {
  if (!style) return {0.0f, 0.0f};
  auto position = style->get(css::PropertyId::kPosition);
  if (!position || base::trim_white_space(*position) != "relative") return {0.0f, 0.0f};
  auto inset = [&](css::PropertyId side, std::optional<float> base) -> std::optional<float> {
    auto v = style->get(side);
    if (!v) return std::nullopt;
    const std::string_view t = base::trim_white_space(*v);
    if (t.empty() || t == "auto") return std::nullopt;
    // A percentage of an indefinite height is auto (CSS 2.2 §9.3.2).
    if (t.find('%') != std::string_view::npos && !base) return std::nullopt;
    auto px = eval_length(t, em, base.value_or(0.0f));
    if (!px || !std::isfinite(*px)) return std::nullopt;
    return px;
  };
  // Left wins over right and top over bottom (CSS 2.2 §9.4.3; right wins
  // in a right-to-left box).
  const bool rtl = [&] {
    auto d = style->get(css::PropertyId::kDirection);
    return d && base::trim_white_space(*d) == "rtl";
  }();
  const std::optional<float> left = inset(css::PropertyId::kLeft, cb_width);
  const std::optional<float> right = inset(css::PropertyId::kRight, cb_width);
  const std::optional<float> top = inset(css::PropertyId::kTop, cb_height);
  const std::optional<float> bottom = inset(css::PropertyId::kBottom, cb_height);
  float dx = 0;
  if (rtl && right) dx = -*right;
  else if (left) dx = *left;
  else if (right) dx = -*right;
  const float dy = top ? *top : bottom ? -*bottom : 0.0f;
  return {dx, dy};
}

void offset_relative_box(LayoutBox& box, const css::ComputedStyle* style, float em, float cb_width,
                         std::optional<float> cb_height) {
  const auto [dx, dy] = relative_offset(style, em, cb_width, cb_height);
  if (dx != 0 || dy != 0) shift_box(box, dx, dy);
}

}  // namespace layout
