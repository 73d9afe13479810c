// Absolutely and fixed positioned boxes (CSS 2.2 §10.3.7 widths and §10.6.4
// heights, simplified as this engine does): insets against the containing
// block, shrink-to-fit widths, stretched heights and the static position.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/ascii.h"
#include "base/unicode.h"
#include "block/containing_blocks.h"
#include "block/float_context.h"
#include "block/used_sizes.h"
#include "css/computed_style.h"
#include "layout/inline_extents.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace layout {

namespace {

std::string_view positioned_value(const css::ComputedStyle* style, std::string_view name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

std::optional<float> length_of(const css::ComputedStyle* style, std::string_view name, float em, float base) {
  if (!style) return std::nullopt;
  auto v = style->get(name);
  if (!v) return std::nullopt;
  auto px = eval_length(*v, em, base);
  if (px && std::isnan(*px)) return std::nullopt;
  return px;
}

float margin_box_height_of(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}

float margin_box_top_of(const LayoutBox& b) { return b.y - b.padding[kTop] - b.border[kTop] - b.margin[kTop]; }

bool never_stretched(const LayoutBox& b) {
  if (!b.tag) return false;
  for (std::string_view t : {"img", "svg", "video", "embed", "canvas", "object"})
    if (*b.tag == t) return true;
  return false;
}

bool takes_control_size(const LayoutBox& b) {
  if (!b.tag || !b.intrinsic_size) return false;
  for (std::string_view t : {"input", "meter", "select", "button", "textarea", "progress"})
    if (*b.tag == t) return true;
  return false;
}

bool auto_height(const css::ComputedStyle* style) {
  std::string_view h = positioned_value(style, "height");
  return h.empty() || h == "auto";
}

// The content width an "aspect-ratio" gives with a resolvable height
// (CSS Sizing 4 §5.1: the ratio holds for the box-sizing box).
std::optional<float> aspect_ratio_width(const css::ComputedStyle* style, float em, float base, bool border_box,
                                        float h_edges, float v_edges) {
  if (!style) return std::nullopt;
  auto ar = style->get(css::PropertyId::kAspectRatio);
  if (!ar) return std::nullopt;
  auto ratio = parse_aspect_ratio(*ar);
  auto h = resolve_size(style->get(css::PropertyId::kHeight), em, base);
  if (!ratio || !h || !std::isfinite(*h)) return std::nullopt;
  if (border_box) return std::fmax(*h * *ratio - h_edges, 0.0f);
  return std::fmax(*h, 0.0f) * *ratio;
}

struct PositionedGeometry {
  std::optional<float> top, right, bottom, left;
  float margin[4] = {0, 0, 0, 0};
  float width = 0;  // content width
  float x = 0;      // margin-box origin
  float y = 0;
  std::optional<float> stretched_height;  // content height
  std::optional<float> ratio_height;      // content height an aspect-ratio gives
  bool auto_top_margin = false, auto_bottom_margin = false;
  Rect cb;
};

bool is_auto_margin(const css::ComputedStyle* style, std::string_view name) {
  return positioned_value(style, name) == "auto";
}

// Insets, margins, the content width and the margin-box origin of a
// positioned child against containing block `cb`.
PositionedGeometry resolve_geometry(LayoutBox& child, const css::ComputedStyle* style, const Rect& cb, float em,
                                    float static_x, float static_y, bool static_from_right, const StyleTable& styles,
                                    const TextMeasure& measure) {
  PositionedGeometry g;
  if (style) {
    g.top = length_of(style, "top", em, cb.height);
    g.bottom = length_of(style, "bottom", em, cb.height);
    g.left = length_of(style, "left", em, cb.width);
    g.right = length_of(style, "right", em, cb.width);
    static constexpr std::string_view kSides[4] = {"top", "right", "bottom", "left"};
    for (int s = 0; s < 4; ++s) g.margin[s] = side_length_px(style, "margin", kSides[s], em, cb.width);
  }
  const float own_em = style ? font_size_px(*style, em) : em;
  // Padding and borders sit between the margins and the content width
  // (CSS 2.2 §10.3.7 equation), so they are taken out of every width here.
  float h_edges = 0, v_edges = 0;
  bool border_box = false;
  if (style) {
    h_edges = std::fmax(side_length_px(style, "padding", "left", own_em, cb.width), 0.0f) +
              std::fmax(side_length_px(style, "padding", "right", own_em, cb.width), 0.0f) +
              border_side_width(style, "left", own_em) + border_side_width(style, "right", own_em);
    v_edges = std::fmax(side_length_px(style, "padding", "top", own_em, cb.width), 0.0f) +
              std::fmax(side_length_px(style, "padding", "bottom", own_em, cb.width), 0.0f) +
              border_side_width(style, "top", own_em) + border_side_width(style, "bottom", own_em);
    border_box = base::equals_ignore_ascii_case(positioned_value(style, "box-sizing"), "border-box");
  }
  const float h_margins = g.margin[kLeft] + g.margin[kRight];

  std::optional<float> width = length_of(style, "width", own_em, cb.width);
  if (width && border_box) {
    *width = std::fmax(*width - h_edges, 0.0f);
  } else if (width) {
    // A content-box width holds the scrollbars too (CSS Overflow 3 §3).
    if (const float bars = scrollbar_room(style, true); bars > 0)
      *width = std::fmax(*width - bars, 0.0f);
  }
  // The sizing keywords of CSS Sizing 3 §3.2: stretch fills the room the
  // insets leave (an auto inset as 0), min- and max-content are the content's.
  const std::string_view width_keyword = positioned_value(style, "width");
  if (!width) {
    if (width_keyword == "stretch" || width_keyword == "-webkit-fill-available")
      width = std::fmax(cb.width - g.left.value_or(0.0f) - g.right.value_or(0.0f) - h_margins - h_edges, 0.0f);
    else if (width_keyword == "min-content")
      width = min_content_width(child, em, styles, measure);
    else if (width_keyword == "max-content")
      width = intrinsic_sizes(child, em, styles, measure);
  }
  const std::optional<float> ratio = style && style->get(css::PropertyId::kAspectRatio)
                                         ? parse_aspect_ratio(*style->get(css::PropertyId::kAspectRatio))
                                         : std::nullopt;
  const bool usable_ratio = ratio && *ratio > 0 && std::isfinite(*ratio);
  // A ratio's sizes hold for the box-sizing box (CSS Sizing 4 §5.1).
  auto width_from_height = [&](float content_height) {
    return border_box ? std::fmax((content_height + v_edges) * *ratio - h_edges, 0.0f) : content_height * *ratio;
  };
  auto vertical_bound = [&](std::string_view name) -> std::optional<float> {
    auto v = resolve_size(style ? style->get(name) : std::nullopt, own_em, cb.height);
    if (!v || std::isnan(*v)) return std::nullopt;
    return border_box ? std::fmax(*v - v_edges, 0.0f) : *v;
  };
  float w;
  if (width) {
    w = *width;
  } else if (auto from_height = aspect_ratio_width(style, own_em, cb.height, border_box, h_edges, v_edges)) {
    w = *from_height;
  } else if (usable_ratio && auto_height(style) && g.top && g.bottom && !(g.left && g.right) && cb.height > 0) {
    // The height the insets give, through the ratio (CSS Position 3 §5.1).
    float h = std::fmax(cb.height - *g.top - *g.bottom - g.margin[kTop] - g.margin[kBottom] - v_edges, 0.0f);
    if (auto m = vertical_bound("max-height")) h = min_ignoring_nan(h, *m);
    if (auto m = vertical_bound("min-height")) h = max_ignoring_nan(h, *m);
    w = width_from_height(h);
  } else if (g.left && g.right) {
    w = std::fmax(cb.width - *g.left - *g.right - h_margins - h_edges, 0.0f);
  } else {
    // Shrink-to-fit (CSS 2.2 §10.3.7): the preferred width, at most the room
    // left but never below the preferred minimum width; a box in a
    // containing block too narrow for it overflows rather than wraps each word.
    const float preferred = intrinsic_sizes(child, em, styles, measure);
    const float room = cb.width - g.left.value_or(0.0f) - g.right.value_or(0.0f) - h_margins - h_edges;
    if (std::isnan(room) || !(room < preferred))
      w = preferred;
    else
      w = std::fmin(std::fmax(min_content_width(child, em, styles, measure), std::fmax(room, 0.0f)), preferred);
  }
  // With a ratio, min- and max-height reach the width through it (CSS Sizing
  // 4 §5.2), before the width's own min and max.
  if (usable_ratio && !width && auto_height(style)) {
    if (auto m = vertical_bound("max-height")) w = min_ignoring_nan(w, width_from_height(*m));
    if (auto m = vertical_bound("min-height")) w = max_ignoring_nan(w, width_from_height(*m));
  }
  w = clamp_width(style, w, own_em, cb.width);
  g.width = w;
  // An auto height then follows the width through the ratio.
  if (usable_ratio && auto_height(style))
    g.ratio_height = border_box ? std::fmax((w + h_edges) / *ratio - v_edges, 0.0f) : w / *ratio;

  // With both insets and the width given, auto margins take what is left
  // (CSS 2.2 §10.3.7): shared when both are auto, the start one never below 0.
  float auto_shift = 0;
  if (width && g.left && g.right) {
    const bool left_auto = is_auto_margin(style, "margin-left"), right_auto = is_auto_margin(style, "margin-right");
    const float free = cb.width - *g.left - *g.right - w - h_edges - h_margins;
    const bool rtl = positioned_value(style, "direction") == "rtl";
    if (left_auto && right_auto)
      auto_shift = free >= 0 ? free * 0.5f : (rtl ? free : 0.0f);
    else if (left_auto)
      auto_shift = free;
    if (std::isnan(auto_shift)) auto_shift = 0;
  }
  g.cb = cb;
  g.auto_top_margin = is_auto_margin(style, "margin-top");
  g.auto_bottom_margin = is_auto_margin(style, "margin-bottom");

  const float outer = w + h_edges + h_margins;
  // In a right-to-left block the static position is at its right edge.
  if (static_from_right) static_x -= outer;
  g.x = g.left ? cb.x + *g.left + auto_shift : g.right ? cb.x + cb.width - outer - *g.right : static_x;
  g.y = g.top ? cb.y + *g.top : static_y;

  const std::string_view height_keyword = positioned_value(style, "height");
  const bool stretch_height = height_keyword == "stretch" || height_keyword == "-webkit-fill-available";
  if (((g.top && g.bottom && auto_height(style) && !g.ratio_height) || stretch_height) && cb.height > 0 &&
      !never_stretched(child)) {
    float h = std::fmax(cb.height - g.top.value_or(0.0f) - g.bottom.value_or(0.0f) - g.margin[kTop] -
                            g.margin[kBottom] - v_edges,
                        0.0f);
    // The stretched height is still bounded by max-height, then min-height (§10.6.4, §10.7).
    auto bound = [&](std::string_view name) -> std::optional<float> {
      auto v = resolve_size(style ? style->get(name) : std::nullopt, own_em, cb.height);
      if (!v || std::isnan(*v)) return std::nullopt;
      return border_box ? std::fmax(*v - v_edges, 0.0f) : *v;
    };
    if (auto m = bound("max-height")) h = min_ignoring_nan(h, *m);
    if (auto m = bound("min-height")) h = max_ignoring_nan(h, *m);
    g.stretched_height = h;
  }
  if (takes_control_size(child)) {
    auto& size = *child.intrinsic_size;
    const std::string_view given = positioned_value(style, "width");
    if (g.left && g.right && (given.empty() || given == "auto")) size.first = w;
    if (g.stretched_height) size.second = *g.stretched_height;
  }
  return g;
}

void lay_out_positioned(LayoutBox& child, const PositionedGeometry& g, float font_size,
                        std::optional<float> containing_height, const StyleTable& styles, const TextMeasure& measure) {
  set_forced_width(g.width);
  layout_block(child, g.x, g.y, g.width, font_size, styles, measure,
               g.stretched_height ? g.stretched_height : containing_height, {});
  if (g.stretched_height) child.height = *g.stretched_height;
  if (g.ratio_height) child.height = *g.ratio_height;
  // Both vertical insets and a height given: auto margins share what is
  // left, here even when it is negative (CSS 2.2 §10.6.4).
  if (g.top && g.bottom && !g.stretched_height && (g.auto_top_margin || g.auto_bottom_margin)) {
    const float border_height =
        child.height + child.padding[kTop] + child.padding[kBottom] + child.border[kTop] + child.border[kBottom];
    const float free = g.cb.height - *g.top - *g.bottom - border_height - g.margin[kTop] - g.margin[kBottom];
    const float top_margin = g.auto_top_margin ? (g.auto_bottom_margin ? free * 0.5f : free) : g.margin[kTop];
    const float dy = g.cb.y + *g.top + top_margin - (child.y - child.padding[kTop] - child.border[kTop]);
    if (dy != 0 && std::isfinite(dy)) shift_box(child, 0, dy);
  }
}

// Moves a laid-out child so that its margin box ends `bottom` above the containing block's bottom.
void anchor_to_bottom(LayoutBox& child, const Rect& cb, float bottom) {
  const float target = cb.y + cb.height - bottom - margin_box_height_of(child);
  const float dy = target - margin_box_top_of(child);
  if (dy != 0 && std::isfinite(dy)) shift_box(child, 0, dy);
}

Rect viewport_rect() {
  auto [w, h] = viewport_size();
  return Rect{0, 0, w, h};
}

std::optional<Rect> inline_block_of(const LayoutBox& child) {
  if (!child.inline_containing_block) return std::nullopt;
  return inline_extent_of(*child.inline_containing_block);
}

}  // namespace

void layout_positioned_in_flow(LayoutBox& child, std::size_t index, const css::ComputedStyle* style,
                               const PositionedParent& parent, const StyleTable& styles, const TextMeasure& measure,
                               DeferredPositions& deferred) {
  const bool fixed = positioned_value(style, "position") == "fixed";
  const LayoutBox& block = parent.block;
  const bool rtl_block = positioned_value(style_of(styles, block), "direction") == "rtl";
  Rect cb;
  bool height_waits = false;  // the containing block is this block, whose height is not known yet
  bool inline_cb = false;
  if (fixed) {
    cb = fixed_containing_block().value_or(viewport_rect());
  } else if (auto r = inline_block_of(child)) {
    cb = *r;
    inline_cb = true;
  } else if (parent.scope.positioned()) {
    cb = padding_box_rect(block, parent.containing_height.value_or(0.0f));
    height_waits = !parent.containing_height;
  } else {
    cb = parent.scope.outer_absolute();
  }
  const PositionedGeometry g =
      resolve_geometry(child, style, cb, parent.font_size, rtl_block ? block.x + block.width : block.x,
                       parent.cursor, rtl_block, styles, measure);
  if (height_waits && style) {
    std::string_view top = positioned_value(style, "top");
    if (!top.empty() && top.back() == '%') {
      std::string number(top.substr(0, top.size() - 1));
      char* end = nullptr;
      const float n = std::strtof(number.c_str(), &end);
      if (!number.empty() && end == number.c_str() + number.size() && std::isfinite(n))
        deferred.percentage_tops.emplace_back(index, n / 100.0f);
    }
  }
  // The box's own percentage heights resolve against the containing block's
  // padding box (CSS 2.2 §10.5), the initial containing block's included,
  // once its height is known.
  const bool percentage_height = [&] {
    for (std::string_view name : {"height", "min-height", "max-height"})
      if (positioned_value(style, name).find('%') != std::string_view::npos) return true;
    return false;
  }();
  std::optional<float> containing_height;
  if (fixed || (cb.height > 0 && !inline_cb && (parent.scope.positioned() || percentage_height)))
    containing_height = cb.height;
  else
    containing_height = parent.containing_height;
  lay_out_positioned(child, g, parent.font_size, containing_height, styles, measure);
  if (!g.top && g.bottom) {
    if (height_waits)
      deferred.bottom_anchors.emplace_back(index, *g.bottom);
    else
      anchor_to_bottom(child, cb, *g.bottom);
  }
}

void apply_deferred_positions(LayoutBox& block, std::optional<float> definite_height, float cursor,
                              const DeferredPositions& deferred) {
  if (deferred.empty()) return;
  const float h = definite_height ? *definite_height : std::fmax(cursor - block.y, 0.0f);
  for (const auto& [i, fraction] : deferred.percentage_tops) {
    if (i >= block.children.size()) continue;
    const float dy = fraction * h;
    if (dy != 0) shift_box(block.children[i], 0, dy);
  }
  // The bottom inset is measured from the padding edge (CSS 2.2 §10.1 item 4).
  const Rect cb{block.x, block.y, block.width, h + block.padding[kBottom]};
  for (const auto& [i, bottom] : deferred.bottom_anchors)
    if (i < block.children.size()) anchor_to_bottom(block.children[i], cb, bottom);
}

void layout_positioned_children(LayoutBox& container, std::vector<LayoutBox> positioned, float font_size,
                                const StyleTable& styles, const TextMeasure& measure,
                                const std::function<Rect(const LayoutBox&, const Rect&)>& area_of) {
  if (positioned.empty()) return;
  const bool container_positioned = is_positioned_style(style_of(styles, container));
  for (LayoutBox& child : positioned) {
    const css::ComputedStyle* style = style_of(styles, child);
    Rect cb;
    if (positioned_value(style, "position") == "fixed") {
      cb = fixed_containing_block().value_or(viewport_rect());
    } else if (auto r = inline_block_of(child)) {
      cb = *r;
    } else if (container_positioned) {
      // The padding box holds positioned descendants (CSS 2.2 §10.1 item 4).
      cb = padding_box_rect(container, container.height);
      if (area_of) cb = area_of(child, cb);
    } else {
      cb = absolute_containing_block();
    }
    const PositionedGeometry g = resolve_geometry(child, style, cb, font_size, cb.x, cb.y, false, styles, measure);
    lay_out_positioned(child, g, font_size, cb.height, styles, measure);
    if (!g.top && g.bottom) anchor_to_bottom(child, cb, *g.bottom);
    container.children.push_back(std::move(child));
  }
}

}  // namespace layout
