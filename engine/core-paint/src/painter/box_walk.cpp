// The box-tree paint walk: visibility (CSS 2.2 §11.2), opacity (CSS Color 4
// §3.2, multiplied into the items rather than painted as a group) and
// mix-blend-mode (Compositing and Blending 1 §5.3, one Blended group), then
// the painter chain of the box.
#include <cmath>
#include <utility>

#include "base/stack_guard.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/item_edits.h"
#include "paint/keyword_readers.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

// The box whose chain runs, with the style the walk looked up for it.
struct WalkStyleHint {
  const layout::LayoutBox* box = nullptr;
  const css::StyleTable* styles = nullptr;
  const css::ComputedStyle* style = nullptr;
};

thread_local WalkStyleHint walk_style_hint;
thread_local std::optional<layout::NodeId> painted_element_node;
thread_local PaintSink* fixed_escape_list = nullptr;
thread_local PaintSink* absolute_escape_list = nullptr;

PaintSink*& escape_slot(EscapeKind kind) {
  return kind == EscapeKind::Fixed ? fixed_escape_list : absolute_escape_list;
}

std::string_view position_of(const css::ComputedStyle& style) {
  auto value = style.get(css::PropertyId::kPosition);
  return value ? trim_css(*value) : std::string_view{};
}

bool is_none_or_absent(const css::ComputedStyle& style, css::PropertyId id) {
  auto value = style.get(id);
  return !value || trim_css(*value).empty() || trim_css(*value) == "none";
}

// Whether the box keeps its fixed-position descendants inside its own
// painting: it is their containing block, or it paints its subtree as one
// group.
bool holds_fixed_descendants(const css::ComputedStyle& style, bool grouped) {
  using P = css::PropertyId;
  return grouped || !is_none_or_absent(style, P::kTransform) || !is_none_or_absent(style, P::kFilter) ||
         !is_none_or_absent(style, P::kPerspective) || !is_none_or_absent(style, P::kBackdropFilter) ||
         !is_none_or_absent(style, P::kClipPath);
}

// "hidden" and "collapse" hide the box, "visible" shows it inside a hidden
// subtree, anything else keeps what the ancestors decided.
bool walk_box_invisible(const css::ComputedStyle* style, bool hidden) {
  if (!style) return hidden;
  auto value = style->get(css::PropertyId::kVisibility);
  if (!value) return hidden;
  const std::string_view v = trim_css(*value);
  if (v == "hidden" || v == "collapse") return true;
  if (v == "visible") return false;
  return hidden;
}

// A plain number clamped to [0, 1]; none for anything else, NaN included.
std::optional<float> walk_box_opacity(const css::ComputedStyle& style) {
  auto value = style.get(css::PropertyId::kOpacity);
  if (!value) return std::nullopt;
  auto number = read_css_number(trim_css(*value));
  if (!number || std::isnan(*number)) return std::nullopt;
  return std::fmin(std::fmax(*number, 0.0f), 1.0f);
}

std::optional<BlendMode> walk_box_blend_mode(const css::ComputedStyle& style) {
  auto value = style.get(css::PropertyId::kMixBlendMode);
  if (!value) return std::nullopt;
  return parse_blend_mode(*value);
}

void run_box_chain(const layout::LayoutBox& box, const css::StyleTable& styles, const css::ComputedStyle* style,
                   Color color, float font_size, bool underline, PaintSink& out) {
  walk_style_hint = {&box, &styles, style};
  paint_transformed(box, styles, color, font_size, underline, out);
  walk_style_hint = {};
}

}  // namespace

const css::ComputedStyle* lookup_box_style(const layout::LayoutBox& box, const css::StyleTable& styles) {
  if (!box.node) return nullptr;
  auto it = styles.find(*box.node);
  return it == styles.end() ? nullptr : &it->second;
}

const css::ComputedStyle* box_style(const layout::LayoutBox& box, const css::StyleTable& styles) {
  if (walk_style_hint.box == &box && walk_style_hint.styles == &styles) return walk_style_hint.style;
  return lookup_box_style(box, styles);
}

std::optional<layout::NodeId> replace_painted_element(std::optional<layout::NodeId> node) {
  std::swap(painted_element_node, node);
  return node;
}

PaintSink* current_escape(EscapeKind kind) { return escape_slot(kind); }

EscapeScope::EscapeScope(EscapeKind kind, PaintSink* list)
    : kind_(kind), saved_(std::exchange(escape_slot(kind), list)) {}

EscapeScope::~EscapeScope() { escape_slot(kind_) = saved_; }

bool holds_absolute_descendants(const css::ComputedStyle& style, bool grouped) {
  const std::string_view p = position_of(style);
  return (!p.empty() && p != "static") || holds_fixed_descendants(style, grouped);
}

bool continues_painted_element(const layout::LayoutBox& box) {
  return box.node && painted_element_node == box.node;
}

void paint_subtree(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                   bool underline, bool hidden, PaintSink& out) {
  paint_subtree_styled(box, styles, lookup_box_style(box, styles), color, font_size, underline, hidden, out);
}

void paint_subtree_styled(const layout::LayoutBox& box, const css::StyleTable& styles, const css::ComputedStyle* style,
                          Color color, float font_size, bool underline, bool hidden, PaintSink& out) {
  // Box generation bounds the depth; this only keeps a tree built some
  // other way from running the thread out of stack (its deepest boxes are
  // left unpainted).
  if (base::StackGuard().exhausted()) return;
  if (walk_box_invisible(style, hidden)) {
    for (const layout::LayoutBox& child : box.children) {
      paint_subtree(child, styles, color, font_size, underline, true, out);
    }
    return;
  }
  // An inline fragment also fades with the inline elements around its own
  // element, which line layout flattened into its siblings.
  const float inline_fade = box.inline_fade < 1 ? std::fmax(box.inline_fade, 0.0f) : 1.0f;
  if (!style || continues_painted_element(box)) {
    const std::size_t first = out.items.size();
    run_box_chain(box, styles, style, color, font_size, underline, out);
    if (inline_fade < 1)
      for (std::size_t i = first; i < out.items.size(); ++i) multiply_opacity(out.items[i], inline_fade);
    return;
  }
  const std::string_view position = position_of(*style);
  const EscapeKind kind = position == "fixed" ? EscapeKind::Fixed : EscapeKind::Absolute;
  if (PaintSink* escape = current_escape(kind); escape && (position == "fixed" || position == "absolute")) {
    // Painted whole, with its own clips, after the overflow clip it leaves.
    PaintSink own;
    {
      const EscapeScope none(kind, nullptr);
      paint_subtree_styled(box, styles, style, color, font_size, underline, hidden, own);
    }
    for (DisplayItem& item : own.items) escape->push(std::move(item));
    return;
  }
  if (PaintSink* layer = current_float_layer()) {
    if (is_floating_box(box, *style)) {
      // Painted whole, after the in-flow blocks of the box that owns the
      // layer.
      PaintSink own;
      {
        const FloatLayerScope none(nullptr);
        paint_subtree_styled(box, styles, style, color, font_size, underline, hidden, own);
      }
      flush_float_layer(own, *layer);
      return;
    }
    if (is_positioned_above_floats(*style)) flush_float_layer(*layer, out);
  }
  std::optional<float> opacity = walk_box_opacity(*style);
  if (inline_fade < 1) opacity = opacity.value_or(1.0f) * inline_fade;
  const bool fades = opacity && *opacity < 1;
  const std::optional<BlendMode> blend = walk_box_blend_mode(*style);
  PaintSink* const fixed_escape = current_escape(EscapeKind::Fixed);
  const EscapeScope fixed_held(
      EscapeKind::Fixed, fixed_escape && holds_fixed_descendants(*style, fades || blend) ? nullptr : fixed_escape);
  PaintSink* const absolute_escape = current_escape(EscapeKind::Absolute);
  const EscapeScope absolute_held(
      EscapeKind::Absolute,
      absolute_escape && holds_absolute_descendants(*style, fades || blend) ? nullptr : absolute_escape);
  if (const std::optional<BlendMode> mode = blend) {
    PaintSink group;
    run_box_chain(box, styles, style, color, font_size, underline, group);
    if (fades) {
      for (DisplayItem& item : group.items) multiply_opacity(item, *opacity);
    }
    out.push(Blended{std::move(group.items), *mode});
    return;
  }
  const std::size_t first = out.items.size();
  run_box_chain(box, styles, style, color, font_size, underline, out);
  if (fades) {
    for (std::size_t i = first; i < out.items.size(); ++i) multiply_opacity(out.items[i], *opacity);
  }
}

}  // namespace paint
