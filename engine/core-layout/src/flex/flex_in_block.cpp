// Flex containers inside block layout (CSS Flexbox §9): the items measured
// for the line-breaking and flexing steps (§9.2 hypothetical main sizes and
// automatic minimum sizes, §9.4 hypothetical cross sizes), the flex layout,
// then each item laid out at its assigned size, once more when a wrapped row
// grew past its measured cross size (§9.4 step 7 depends on the real content).
#include "flex/flex_in_block.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "block/position_values.h"
#include "css/computed_style.h"
#include "css/length.h"
#include "flex/flex_container_state.h"
#include "flex/flex_min_content_memo.h"
#include "inline/inline_layout.h"
#include "layout/flex.h"
#include "layout/flex_probe.h"
#include "layout/font_faces.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace layout {

namespace {

bool is_flex_display(const css::ComputedStyle* style) {
  if (!style) return false;
  std::string_view d = style->display();
  return d == "flex" || d == "inline-flex";
}

bool is_replaced_media_tag(const LayoutBox& box) {
  if (!box.tag) return false;
  for (std::string_view t : {"img", "svg", "video", "canvas", "iframe"})
    if (*box.tag == t) return true;
  return false;
}

const std::vector<LayoutBox>& flex_listed_children(const LayoutBox& box) {
  return box.extra_children ? *box.extra_children : box.children;
}

// A per-side value, else the one-value shorthand, through eval_length; 0 when neither resolves.
float side_or_shorthand_px(const css::ComputedStyle& s, std::string_view property, std::string_view side, float em,
                           float base) {
  std::optional<std::string_view> v = side_value(s, property, side);
  if (!v) v = s.get(property);
  if (!v) return 0;
  return eval_length(*v, em, base).value_or(0.0f);
}

FontFamily face_of(const css::ComputedStyle* style) {
  std::string_view families;
  if (style)
    if (auto ff = style->get(css::PropertyId::kFontFamily)) families = *ff;
  return resolve_face(families, 400, false).family;
}

float margin_box_bottom_of(const LayoutBox& b) {
  return b.y + b.height + b.padding[kBottom] + b.border[kBottom] + b.margin[kBottom];
}

float margin_box_height_of(const LayoutBox& b) {
  return b.height + b.padding[kTop] + b.padding[kBottom] + b.border[kTop] + b.border[kBottom] + b.margin[kTop] +
         b.margin[kBottom];
}

// The largest explicit "height" among the items, as a floor for the
// provisional height of a container without its own.
float tallest_explicit_item_height(const LayoutBox& container, const StyleTable& styles) {
  float tallest = 0;
  for (const LayoutBox& item : container.children) {
    auto h = trimmed_flex_value(style_of(styles, item), "height");
    if (!h) continue;
    std::optional<float> v;
    if (h->ends_with("px")) {
      v = css::parse_number(h->substr(0, h->size() - 2));
    } else {
      v = css::parse_length(*h);
      if (!v && *h == "0") v = 0.0f;
    }
    if (v) tallest = max_ignoring_nan(tallest, *v);
  }
  return tallest;
}

float clamp_flex_height(float h, const UsedSizes& sizes) {
  if (sizes.max_height) h = min_ignoring_nan(h, *sizes.max_height);
  if (sizes.min_height) h = max_ignoring_nan(h, *sizes.min_height);
  return h;
}

bool wraps(const css::ComputedStyle* style) {
  auto w = trimmed_flex_value(style, "flex-wrap");
  return w && *w != "nowrap";
}

bool grew_past_hint(std::span<const float> heights, std::span<const float> hints) {
  const std::size_t n = std::min(heights.size(), hints.size());
  for (std::size_t i = 0; i < n; ++i)
    if (heights[i] > hints[i] + 1.0f) return true;
  return false;
}

bool has_out_of_flow_box(const LayoutBox& root, const StyleTable& styles) {
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    if (is_out_of_flow_position(style_of(styles, *b))) return true;
    for (const LayoutBox& c : b->children) stack.push_back(&c);
  }
  return false;
}

// Whether the copy a column probe laid out is the item laid out at its
// assigned place: the same content width and start, edges that do not depend
// on the available width, and nothing inside placed against the page.
bool probed_copy_fits(const LayoutBox& item, const LayoutBox& copy, const StyleTable& styles) {
  if (copy.width != item.width || rtl_context()) return false;
  if (copy.x - copy.padding[kLeft] - copy.border[kLeft] - copy.margin[kLeft] != item.x) return false;
  if (const css::ComputedStyle* s = style_of(styles, item)) {
    for (const auto& [name, value] : s->props) {
      if (!name.starts_with("margin") && !name.starts_with("padding")) continue;
      if (value.find('%') != std::string::npos || value.find("auto") != std::string::npos) return false;
    }
  }
  return !has_out_of_flow_box(copy, styles);
}

// Whether a box's layout holds whatever height it is given: a block (not a
// flex, grid or table container) without align-content, and nothing inside
// whose size or place depends on a height (percentage heights and vertical
// insets, positioned boxes).
bool layout_ignores_height(const LayoutBox& root, const StyleTable& styles) {
  const css::ComputedStyle* rs = style_of(styles, root);
  if (!rs) return false;
  const std::string_view display = rs->display();
  if (display != "block" && display != "inline-block" && display != "flow-root") return false;
  if (auto a = rs->get(css::PropertyId::kAlignContent)) {
    const std::string_view t = base::trim_white_space(*a);
    if (!t.empty() && t != "normal") return false;
  }
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    if (const css::ComputedStyle* s = style_of(styles, *b)) {
      if (is_out_of_flow_position(s)) return false;
      for (css::PropertyId id : {css::PropertyId::kHeight, css::PropertyId::kMinHeight, css::PropertyId::kMaxHeight,
                                 css::PropertyId::kTop, css::PropertyId::kBottom})
        if (auto v = s->get(id); v && v->find('%') != std::string_view::npos) return false;
    }
    for (const LayoutBox& c : b->children) stack.push_back(&c);
  }
  return true;
}

// How an item measured in place stands to the item as the flex layout then
// sized it: the same outer width and start, and either the height it was
// given or a layout that any height leaves alone.
enum class RowFit { kUnfit, kExact, kHeightOnly };
RowFit measured_row_fits(const LayoutBox& item, const RowMeasure& m, const StyleTable& styles) {
  const float left = m.x - item.padding[kLeft] - item.border[kLeft] - item.margin[kLeft];
  const float outer = m.width + item.padding[kLeft] + item.padding[kRight] + item.border[kLeft] +
                      item.border[kRight] + item.margin[kLeft] + item.margin[kRight];
  if (rtl_context() || left != item.x || std::fabs(outer - item.width) > 0.01f) return RowFit::kUnfit;
  // Where the item does not move, what is placed against the page inside it
  // stays right too.
  const float top = m.y - item.padding[kTop] - item.border[kTop] - item.margin[kTop];
  if (std::fabs(m.height - item.height) <= 0.01f)
    return top == item.y || !has_out_of_flow_box(item, styles) ? RowFit::kExact : RowFit::kUnfit;
  return item.height > 0 && layout_ignores_height(item, styles) ? RowFit::kHeightOnly : RowFit::kUnfit;
}

// A row's items are measured across at the widths the flex layout gave
// them (CSS Flexbox 1 §9.4 step 7): each laid out where it stands with its
// own height, unless the probe memo already knows that height, which it is
// then told. Nested rows so lay each box out a bounded number of times.
// Returns whether any measured height differs from the guess.
bool measure_row_items_across(LayoutBox& box, std::span<const float> extras, std::span<float> hints,
                              float font_size, const StyleTable& styles, const TextMeasure& measure,
                              std::optional<float> containing_height, std::span<RowMeasure> rows) {
  bool changed = false;
  const std::size_t n = std::min({box.children.size(), extras.size(), hints.size(), rows.size()});
  for (std::size_t i = 0; i < n; ++i) {
    LayoutBox& item = box.children[i];
    if (item.intrinsic_size || item.children.empty() || !item.node) continue;
    // An item with its own height is that tall whatever it holds.
    if (const css::ComputedStyle* is = style_of(styles, item)) {
      if (auto h = is->get(css::PropertyId::kHeight)) {
        const std::string_view t = base::trim_white_space(*h);
        if (!t.empty() && t != "auto") continue;
      }
    }
    const float fx = item.x, fy = item.y, fw = item.width, fh = item.height;
    float h;
    if (auto known = remembered_flex_probe(item, fw, containing_height)) {
      h = *known;
    } else {
      set_forced_width(std::fmax(fw - extras[i], 0.0f));
      set_forced_percent_base(box.width);
      item.flex_sized = 1;
      layout_block(item, fx, fy, fw, font_size, styles, measure, containing_height, {});
      set_forced_width(std::nullopt);
      set_forced_percent_base(std::nullopt);
      h = item.height;
      rows[i] = RowMeasure{true, item.x, item.y, item.width, item.height};
      remember_flex_probe(item, fw, containing_height, h);
      item.x = fx;
      item.y = fy;
      item.width = fw;
      item.height = fh;
    }
    if (!std::isfinite(h)) continue;
    if (std::fabs(h - hints[i]) > 0.01f) changed = true;
    hints[i] = h;
  }
  return changed;
}

// The height an item keeps once laid out at its flex-assigned height: its
// content's when that is taller, except that an item sized through its
// aspect ratio keeps the assigned height and lets the content overflow.
float held_height(const LayoutBox& item, const StyleTable& styles, float assigned) {
  if (const css::ComputedStyle* s = style_of(styles, item)) {
    if (auto r = s->get(css::PropertyId::kAspectRatio); r && parse_aspect_ratio(*r)) {
      auto h = trimmed_flex_value(s, "height");
      if (!h || h->empty() || *h == "auto") return assigned;
    }
  }
  return max_ignoring_nan(assigned, item.height);
}

bool inset_is_auto(const css::ComputedStyle* s, std::string_view side) {
  if (!s) return true;
  auto v = s->get(side);
  if (!v) return true;
  const std::string_view t = base::trim_white_space(*v);
  return t.empty() || t == "auto";
}

// Where in `free` space a box goes for an alignment keyword: 0 at the start,
// 1 at the end, 0.5 centred. The flex-relative keywords (flex-start,
// flex-end, and normal and stretch, which fall back to flex-start) follow
// the flex start side, flipped when `flex_flip`; start, end, self-start,
// self-end and baseline follow the writing mode, flipped when `mode_flip`
// (CSS Box Alignment 3 §6.1, §6.3). "safe" keeps an overflowing box at the
// start (§4.4).
float alignment_share(std::string_view value, bool flex_flip, bool mode_flip, float free, bool self_keywords) {
  bool safe = false;
  if (value.starts_with("safe ")) {
    safe = true;
    value = base::trim_white_space(value.substr(5));
  } else if (value.starts_with("unsafe ")) {
    value = base::trim_white_space(value.substr(7));
  }
  float share = 0;
  bool flip = flex_flip;
  if (value == "center" || (!self_keywords && (value == "space-around" || value == "space-evenly"))) {
    share = 0.5f;
  } else if (value == "flex-end") {
    share = 1;
  } else if (value == "end" || (self_keywords && value == "self-end")) {
    share = 1;
    flip = mode_flip;
  } else if (value == "start" || (self_keywords && (value == "self-start" || value.ends_with("baseline")))) {
    flip = mode_flip;
  } else if (value == "right" || value == "left") {
    share = value == "right" ? 1 : 0;
    flip = false;
  }
  if (flip) share = 1 - share;
  if (safe && free < 0) share = flip ? 1 : 0;
  return share;
}

// The static position of an absolutely positioned child of a flex container
// is where it would sit as the container's sole flex item (CSS Flexbox 1
// §4.1): justify-content along the main axis, align-self (or align-items)
// across, in the content box. Children from `first` on are such boxes, laid
// out at the content box's start; those with both insets of an axis auto
// move there.
void place_static_out_of_flow(LayoutBox& box, std::size_t first, const css::ComputedStyle* style,
                              const css::StyleTable& styles) {
  if (!style) return;
  const std::string_view direction = base::trim_white_space(style->get(css::PropertyId::kFlexDirection).value_or("row"));
  const bool column = direction.starts_with("column");
  const bool reversed = direction.ends_with("-reverse");
  const bool rtl = base::trim_white_space(style->get(css::PropertyId::kDirection).value_or("ltr")) == "rtl";
  const bool wrap_reverse = base::trim_white_space(style->get(css::PropertyId::kFlexWrap).value_or("nowrap")) == "wrap-reverse";
  const std::string_view justify = base::trim_white_space(style->get(css::PropertyId::kJustifyContent).value_or("normal"));
  const std::string_view align_items = base::trim_white_space(style->get(css::PropertyId::kAlignItems).value_or("normal"));
  for (std::size_t i = first; i < box.children.size(); ++i) {
    LayoutBox& child = box.children[i];
    const css::ComputedStyle* cs = style_of(styles, child);
    if (!cs || base::trim_white_space(cs->get(css::PropertyId::kPosition).value_or("")) == "fixed") continue;
    std::string_view align = base::trim_white_space(cs->get(css::PropertyId::kAlignSelf).value_or("auto"));
    if (align.empty() || align == "auto") align = align_items;
    const float outer_w = child.width + child.padding[kLeft] + child.padding[kRight] + child.border[kLeft] +
                          child.border[kRight] + child.margin[kLeft] + child.margin[kRight];
    const float outer_h = child.height + child.padding[kTop] + child.padding[kBottom] + child.border[kTop] +
                          child.border[kBottom] + child.margin[kTop] + child.margin[kBottom];
    const float free_w = box.width - outer_w, free_h = box.height - outer_h;
    // Horizontal: the main axis of a row (flipped by reverse and rtl), the
    // cross axis of a column (flipped by rtl and wrap-reverse).
    const float share_x = column ? alignment_share(align, rtl != wrap_reverse, rtl, free_w, true)
                                 : alignment_share(justify, reversed != rtl, rtl, free_w, false);
    const float share_y = column ? alignment_share(justify, reversed, false, free_h, false)
                                 : alignment_share(align, wrap_reverse, false, free_h, true);
    const float left = child.x - child.padding[kLeft] - child.border[kLeft] - child.margin[kLeft];
    const float top = child.y - child.padding[kTop] - child.border[kTop] - child.margin[kTop];
    float dx = 0, dy = 0;
    if (inset_is_auto(cs, "left") && inset_is_auto(cs, "right")) dx = box.x + share_x * free_w - left;
    if (inset_is_auto(cs, "top") && inset_is_auto(cs, "bottom")) dy = box.y + share_y * free_h - top;
    if ((dx != 0 || dy != 0) && std::isfinite(dx) && std::isfinite(dy)) shift_box(child, dx, dy);
  }
}

// Baseline alignment of a row's items (CSS Flexbox 1 §8.3, §9.4 step 8):
// the items of a line whose align-self is baseline move down so that their
// baselines meet the line's lowest one. An item without a baseline of its
// own gets one synthesized from its border box's bottom (§8.5). Items of one
// line are those laid at the same cross start; the line grows to hold them.
// Returns the lowest margin-box bottom afterwards.
float align_item_baselines(LayoutBox& box, const css::ComputedStyle* style, const css::StyleTable& styles,
                           float bottom) {
  if (!style) return bottom;
  const std::string_view direction = base::trim_white_space(style->get(css::PropertyId::kFlexDirection).value_or("row"));
  if (direction.starts_with("column")) return bottom;
  if (base::trim_white_space(style->get(css::PropertyId::kFlexWrap).value_or("nowrap")) == "wrap-reverse") return bottom;
  const std::string align_items(base::trim_white_space(style->get(css::PropertyId::kAlignItems).value_or("normal")));
  struct Member {
    std::size_t index;
    float top;       // margin-box top
    float baseline;  // from the margin-box top
  };
  std::vector<Member> members;
  for (std::size_t i = 0; i < box.children.size(); ++i) {
    LayoutBox& item = box.children[i];
    if (item.text) continue;
    const std::string align = item_alignment(item, styles, align_items);
    if (align != "baseline" && align != "first baseline") continue;
    const float border_top = item.y - item.padding[kTop] - item.border[kTop];
    const float top = border_top - item.margin[kTop];
    const float border_height =
        item.height + item.padding[kTop] + item.padding[kBottom] + item.border[kTop] + item.border[kBottom];
    members.push_back({i, top, item.margin[kTop] + item.baseline.value_or(border_height)});
  }
  std::size_t start = 0;
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.top < b.top; });
  while (start < members.size()) {
    std::size_t end = start;
    float lowest = 0;
    while (end < members.size() && members[end].top == members[start].top) lowest = std::fmax(lowest, members[end++].baseline);
    for (std::size_t k = start; k < end; ++k) {
      LayoutBox& item = box.children[members[k].index];
      const float dy = lowest - members[k].baseline;
      if (dy > 0 && std::isfinite(dy)) shift_box(item, 0, dy);
      bottom = max_ignoring_nan(bottom, margin_box_bottom_of(item));
    }
    start = end;
  }
  return bottom;
}

// Right to left, a row's main axis and a column's cross axis start at the
// right edge (CSS Flexbox 1 §2.1 with CSS Writing Modes 4 §2.1): the
// left-to-right placement mirrored in the content box.
void mirror_for_right_to_left(LayoutBox& box, const css::ComputedStyle* style) {
  if (style && base::trim_white_space(style->get(css::PropertyId::kDirection).value_or("ltr")) == "rtl")
    mirror_children_horizontally(box);
}

}  // namespace

float item_min_content(const LayoutBox& item, float item_font_size, const FlexMeasureInput& in) {
  if (auto known = remembered_flex_min_content(item, in.container_font_size)) return *known;
  float width = 0;
  if (is_replaced_media_tag(item)) {
    width = min_content_width(item, in.container_font_size, in.styles, in.measure);
  } else if (auto w = flex_min_content_width(item, in.container_font_size, in.styles, in.measure)) {
    width = *w;
  } else {
    for (const LayoutBox& child : flex_listed_children(item))
      width = max_ignoring_nan(width, min_content_width(child, item_font_size, in.styles, in.measure));
  }
  remember_flex_min_content(item, in.container_font_size, width);
  return width;
}

std::optional<std::string_view> trimmed_flex_value(const css::ComputedStyle* style, std::string_view name) {
  if (!style) return std::nullopt;
  auto v = style->get(name);
  if (!v) return std::nullopt;
  return base::trim_white_space(*v);
}

FlexItemMeasure measure_flex_item(const LayoutBox& item, const FlexMeasureInput& in,
                                  std::optional<LayoutBox>* probed) {
  const css::ComputedStyle* s = style_of(in.styles, item);
  const float fs = s ? font_size_px(*s, in.container_font_size) : in.container_font_size;
  const float base = in.container_width;
  const std::string_view start = in.column ? "top" : "left";
  const std::string_view end = in.column ? "bottom" : "right";
  FlexItemMeasure m;

  float paddings = 0;
  float borders = 0;
  if (s) {
    const float margins =
        side_or_shorthand_px(*s, "margin", start, fs, base) + side_or_shorthand_px(*s, "margin", end, fs, base);
    paddings = std::fmax(side_or_shorthand_px(*s, "padding", start, fs, base), 0.0f) +
               std::fmax(side_or_shorthand_px(*s, "padding", end, fs, base), 0.0f);
    borders = border_side_width(s, start, fs) + border_side_width(s, end, fs);
    m.extras = margins + paddings + borders;
  }

  std::optional<float> basis;
  if (s) {
    if (auto v = s->get(in.column ? "height" : "width"))
      basis = in.column ? dimension_px(*v, fs) : eval_length(*v, fs, base);
  }
  float correction = 0;
  if (basis && trimmed_flex_value(s, "box-sizing") == std::optional<std::string_view>("border-box"))
    correction = std::fmin(*basis, paddings + borders);
  else if (basis)
    // A content-box size holds the scrollbars (CSS Overflow 3 §3).
    correction = std::fmin(*basis, scrollbar_room(s, !in.column));

  float size;
  if (basis) {
    size = *basis;
  } else if (item.intrinsic_size) {
    size = in.column ? item.intrinsic_size->second : item.intrinsic_size->first;
  } else if (in.column) {
    size = flex_probe(item, in.container_width, in.container_font_size, in.styles, in.measure, in.containing_height,
                      in.container_x, probed);
  } else {
    size = intrinsic_sizes(item, in.container_font_size, in.styles, in.measure);
  }
  m.hypothetical = m.extras + (size - correction);

  if (in.column) {
    m.minimum = std::fmin(0.0f, m.hypothetical);
  } else {
    const float min_content = item_min_content(item, fs, in);
    const float floor = min_content + m.extras;
    m.minimum = std::isnan(floor) || std::isnan(m.hypothetical) ? floor : std::fmin(floor, m.hypothetical);
  }

  if (in.column) {
    const float width = item.intrinsic_size ? item.intrinsic_size->first
                                            : intrinsic_sizes(item, fs, in.styles, in.measure);
    m.cross_hint = min_ignoring_nan(width, in.container_width);
  } else if (item.intrinsic_size) {
    m.cross_hint = item.intrinsic_size->second;
  } else if (item.children.empty() && !item.text) {
    // Nothing inside: no line, so no content height.
    m.cross_hint = 0;
  } else {
    const css::ComputedStyle* line_style = s ? s : in.container_style;
    m.cross_hint = line_height(line_style, fs, in.measure, face_of(s), false);
  }
  return m;
}

std::optional<float> flex_min_content_width(const LayoutBox& item, float font_size, const StyleTable& styles,
                                            const TextMeasure& measure) {
  const css::ComputedStyle* s = style_of(styles, item);
  if (!is_flex_display(s)) return std::nullopt;
  if (auto dir = trimmed_flex_value(s, "flex-direction"); dir && dir->starts_with("column")) return std::nullopt;
  const float f = font_size_px(*s, font_size);
  float sum = 0;
  std::size_t visited = 0;
  for (const LayoutBox& child : flex_listed_children(item)) {
    const css::ComputedStyle* cs = style_of(styles, child);
    if (auto p = trimmed_flex_value(cs, "position"); p && (*p == "fixed" || *p == "absolute")) continue;
    ++visited;
    float edges = 0;
    if (cs)
      edges = side_or_shorthand_px(*cs, "margin", "left", f, 0) + side_or_shorthand_px(*cs, "margin", "right", f, 0) +
              std::fmax(side_or_shorthand_px(*cs, "padding", "left", f, 0), 0.0f) +
              std::fmax(side_or_shorthand_px(*cs, "padding", "right", f, 0), 0.0f);
    edges += border_side_width(cs, "left", f) + border_side_width(cs, "right", f);
    sum += min_content_width(child, f, styles, measure) + edges;
  }
  if (visited == 0) return std::nullopt;
  const float gap = resolve_gaps(s, f, true, 0, 0).first;
  return std::fmax(sum + static_cast<float>(visited - 1) * gap, 0.0f);
}

float provisional_flex_height(const BlockContext& ctx) {
  float h;
  if (ctx.sizes.height) {
    h = *ctx.sizes.height;
  } else {
    const float tallest = tallest_explicit_item_height(ctx.box, ctx.styles);
    h = tallest > 0 ? tallest : 1.2f * ctx.font_size;
  }
  return clamp_flex_height(h, ctx.sizes);
}

// Whether a row item takes the height of its line by stretching: aligned
// "stretch" (or "normal"), with an auto height and no auto margin across
// (CSS Flexbox 1 §8.3).
bool stretches_across(const LayoutBox& item, const StyleTable& styles, std::string_view align_items) {
  const std::string align = item_alignment(item, styles, align_items);
  if (align != "stretch" && align != "normal") return false;
  const css::ComputedStyle* s = style_of(styles, item);
  const auto height = trimmed_flex_value(s, "height");
  if (height && !height->empty() && *height != "auto") return false;
  return !margin_is_auto(item, styles, "top") && !margin_is_auto(item, styles, "bottom");
}

std::pair<float, std::vector<float>> layout_flex_items(std::span<const float> extras, bool column, float font_size,
                                                       const StyleTable& styles, const TextMeasure& measure,
                                                       std::optional<float> containing_height, LayoutBox& container,
                                                       std::span<std::optional<LayoutBox>> probed,
                                                       std::span<const RowMeasure> rows) {
  float bottom = container.y;
  std::vector<float> heights;
  const std::size_t n = std::min(extras.size(), container.children.size());
  heights.reserve(n);
  // CSS Flexbox 1 §9.8 item 1: the items a single-line row of definite
  // height stretches have a definite height their children's percentages
  // resolve against.
  const css::ComputedStyle* container_style = style_of(styles, container);
  const bool definite_line = !column && containing_height && !wraps(container_style);
  const std::string_view align_items = trimmed_flex_value(container_style, "align-items").value_or("stretch");
  for (std::size_t i = 0; i < n; ++i) {
    LayoutBox& item = container.children[i];
    const float assigned = item.height;
    if (item.intrinsic_size) {
      heights.push_back(assigned);
    } else {
      item.flex_sized = 1;
      // A column item that flexed past its content has a definite height its
      // children's percentages resolve against (CSS Flexbox 1 §9.8): it is
      // laid out again at that height.
      const bool flexed_column =
          column && i < probed.size() && probed[i] && assigned > probed[i]->height + 0.01f;
      const bool stretched_definite = definite_line && assigned > 0 && stretches_across(item, styles, align_items);
      RowFit fit = !column && i < rows.size() && rows[i].laid ? measured_row_fits(item, rows[i], styles)
                                                             : RowFit::kUnfit;
      // Measured at its content height, the item's children took their
      // percentages as auto: it is laid out again unless none has one.
      if (fit == RowFit::kExact && stretched_definite && !layout_ignores_height(item, styles)) fit = RowFit::kUnfit;
      if (fit != RowFit::kUnfit) {
        const float top = item.y;
        item.x = rows[i].x;
        item.y = rows[i].y;
        item.width = rows[i].width;
        item.height = rows[i].height;
        shift_box(item, 0, top - (item.y - item.padding[kTop] - item.border[kTop] - item.margin[kTop]));
        if (fit == RowFit::kHeightOnly) item.height = assigned;
        heights.push_back(item.height);
        bottom = max_ignoring_nan(bottom, margin_box_bottom_of(item));
        continue;
      }
      if (column && !flexed_column && i < probed.size() && probed[i] && probed_copy_fits(item, *probed[i], styles)) {
        const float dy = item.y;
        item = std::move(*probed[i]);
        shift_box(item, 0, dy);
        heights.push_back(item.height);
        item.height = held_height(item, styles, assigned);
        bottom = max_ignoring_nan(bottom, margin_box_bottom_of(item));
        continue;
      }
      set_forced_width(column ? item.width : std::fmax(item.width - extras[i], 0.0f));
      set_forced_percent_base(container.width);
      if (!column && assigned > 0) set_forced_height(assigned);
      if (flexed_column || stretched_definite) set_definite_height(assigned);
      layout_block(item, item.x, item.y, item.width, font_size, styles, measure, containing_height, {});
      set_forced_height(std::nullopt);
      set_definite_height(std::nullopt);
      heights.push_back(item.height);
      item.height = held_height(item, styles, assigned);
    }
    bottom = max_ignoring_nan(bottom, margin_box_bottom_of(item));
  }
  return {bottom, std::move(heights)};
}

void set_flex_baseline(LayoutBox& container, const TextMeasure& measure, FontFamily family) {
  container.baseline.reset();
  if (container.children.empty()) return;
  const LayoutBox& f = container.children.front();
  float within;
  if (f.baseline) {
    within = *f.baseline;
  } else if (!f.text) {
    // Synthesized from the item's border box (CSS Flexbox 1 §8.5).
    within = f.height + f.padding[kTop] + f.padding[kBottom] + f.border[kTop] + f.border[kBottom];
  } else {
    VerticalMetrics vm = measure.vertical_metrics(container.used_font_size(), family);
    within = vm.ascent + (f.height - (vm.ascent + vm.descent)) * 0.5f;
  }
  const float item_top = f.y - f.padding[kTop] - f.border[kTop];
  const float container_top = container.y - container.padding[kTop] - container.border[kTop];
  container.baseline = within + (item_top - container_top);
}

void layout_flex_container(BlockContext& ctx, std::optional<float> forced_cross) {
  LayoutBox& box = ctx.box;
  std::vector<LayoutBox> out_of_flow = take_out_of_flow_children(box, ctx.styles);
  box.height = provisional_flex_height(ctx);
  const bool column = [&] {
    auto d = trimmed_flex_value(ctx.style, "flex-direction");
    return d && (*d == "column" || *d == "column-reverse");
  }();

  // The items' percentage heights resolve against the container's own
  // height where it is definite, and are auto where it is not (CSS Flexbox
  // 1 §9.8).
  const std::optional<float> item_containing_height = ctx.sizes.height;
  const FlexMeasureInput in{ctx.style, ctx.font_size, box.width, column, item_containing_height, ctx.styles,
                            ctx.measure, box.x};
  const std::size_t n = box.children.size();
  std::vector<float> hypothetical, minimum, extras, hints;
  hypothetical.reserve(n);
  minimum.reserve(n);
  extras.reserve(n);
  hints.reserve(n);
  // Column probes hand over their laid-out copies: an item whose copy already
  // sits where the flex layout puts it is not laid out a second time.
  std::vector<std::optional<LayoutBox>> probed(column ? n : 0);
  std::vector<RowMeasure> rows(column ? 0 : n);
  for (std::size_t i = 0; i < n; ++i) {
    const LayoutBox& item = box.children[i];
    FlexItemMeasure m = measure_flex_item(item, in, column ? &probed[i] : nullptr);
    hypothetical.push_back(m.hypothetical);
    minimum.push_back(m.minimum);
    extras.push_back(m.extras);
    hints.push_back(m.cross_hint);
  }

  const FontFamily family = face_of(ctx.style);
  const float line = line_height(ctx.style, ctx.font_size, ctx.measure, family, false);
  set_forced_height(forced_cross);
  FlexPlan plan = plan_flex(box, ctx.styles, hypothetical, extras, hints, line, ctx.containing_height);
  place_flex_plan(box, ctx.styles, plan, minimum);
  // The main sizes and lines stand; only the cross axis is placed again.
  if (!column && measure_row_items_across(box, extras, hints, ctx.font_size, ctx.styles, ctx.measure,
                                          item_containing_height, rows)) {
    remeasure_flex_plan(plan, hints);
    place_flex_plan(box, ctx.styles, plan, minimum);
  }
  auto [bottom, heights] =
      layout_flex_items(extras, column, ctx.font_size, ctx.styles, ctx.measure, item_containing_height, box, probed, rows);

  if (!column && wraps(ctx.style) && grew_past_hint(heights, hints)) {
    set_forced_height(forced_cross);
    layout_flex(box, ctx.styles, hypothetical, minimum, extras, heights, line, ctx.containing_height);
    std::tie(bottom, heights) =
        layout_flex_items(extras, column, ctx.font_size, ctx.styles, ctx.measure, item_containing_height, box);
  }
  set_forced_height(std::nullopt);
  bottom = align_item_baselines(box, ctx.style, ctx.styles, bottom);
  mirror_for_right_to_left(box, ctx.style);
  // Relatively positioned items move once laid out (CSS Flexbox 1 §4.1).
  for (LayoutBox& child : box.children)
    offset_relative_box(child, style_of(ctx.styles, child), ctx.font_size, box.width, ctx.sizes.height);

  set_flex_baseline(box, ctx.measure, family);
  const float h = ctx.sizes.height ? *ctx.sizes.height : std::fmax(bottom - box.y, 0.0f);
  box.height = clamp_flex_height(h, ctx.sizes);
  const std::size_t first_out_of_flow = box.children.size();
  layout_positioned_children(box, std::move(out_of_flow), ctx.font_size, ctx.styles, ctx.measure);
  place_static_out_of_flow(box, first_out_of_flow, ctx.style, ctx.styles);
}

}  // namespace layout
