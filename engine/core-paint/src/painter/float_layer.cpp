// The float layer (CSS 2.2 Appendix E.2, steps 4, 5 and 8): within the box
// that paints a formatting context, the backgrounds of its in-flow blocks
// come first, then its floats, then its positioned descendants. Floats met
// in the walk go to the layer of the nearest box that paints its floats
// itself and join its items after its children; a positioned box takes the
// floats met before it underneath it.
#include <string_view>
#include <utility>

#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/stacking.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

thread_local PaintSink* float_layer = nullptr;

std::string_view layer_value(const css::ComputedStyle& style, css::PropertyId id) {
  auto value = style.get(id);
  return value ? trim_css(*value) : std::string_view{};
}

bool layer_out_of_flow(std::string_view position) { return position == "absolute" || position == "fixed"; }

bool layer_none_or_absent(const css::ComputedStyle& style, css::PropertyId id) {
  const std::string_view v = layer_value(style, id);
  return v.empty() || v == "none";
}

bool layer_overflow_clips(const css::ComputedStyle& style) {
  for (css::PropertyId id : {css::PropertyId::kOverflow, css::PropertyId::kOverflowX, css::PropertyId::kOverflowY}) {
    const std::string_view v = layer_value(style, id);
    if (!v.empty() && v != "visible") return true;
  }
  return false;
}

}  // namespace

PaintSink* current_float_layer() { return float_layer; }

FloatLayerScope::FloatLayerScope(PaintSink* layer) : saved_(std::exchange(float_layer, layer)) {}

FloatLayerScope::~FloatLayerScope() { float_layer = saved_; }

bool is_floating_box(const layout::LayoutBox& box, const css::ComputedStyle& style) {
  if (box.text) return false;
  const std::string_view f = layer_value(style, css::PropertyId::kFloat);
  if (f != "left" && f != "right" && f != "inline-start" && f != "inline-end") return false;
  // An absolutely positioned box does not float (CSS 2.2 §9.7).
  return !layer_out_of_flow(layer_value(style, css::PropertyId::kPosition));
}

bool is_positioned_above_floats(const css::ComputedStyle& style) {
  const std::string_view p = layer_value(style, css::PropertyId::kPosition);
  if (p != "relative" && p != "absolute" && p != "fixed" && p != "sticky") return false;
  // Negative z-index boxes paint under the in-flow blocks (step 3).
  return stacking_key_of_style(&style) >= 0;
}

bool paints_its_floats(const layout::LayoutBox& box, const css::ComputedStyle* style) {
  if (box.replaced || box.flex_sized) return true;
  if (!style) return false;
  using P = css::PropertyId;
  // A block formatting context keeps its floats inside (CSS 2.2 §9.4.1)...
  if (layer_overflow_clips(*style) || !layer_none_or_absent(*style, P::kContain)) return true;
  // Positioned boxes paint as a unit, whatever their z-index (CSS 2.2 §9.9.1).
  const std::string_view position = layer_value(*style, P::kPosition);
  if (!position.empty() && position != "static") return true;
  const std::string_view d = trim_css(style->display());
  for (std::string_view v : {"flex", "grid", "table", "flow-root", "table-cell", "inline-block", "inline-table",
                             "inline-flex", "inline-grid", "table-caption"})
    if (d == v) return true;
  // ... and a box painted as one group keeps every descendant with it.
  for (P id : {P::kTransform, P::kFilter, P::kBackdropFilter, P::kClipPath, P::kMask, P::kMaskImage, P::kMixBlendMode}) {
    const std::string_view v = layer_value(*style, id);
    if (!v.empty() && v != "none" && v != "normal") return true;
  }
  const std::string_view opacity = layer_value(*style, P::kOpacity);
  return !opacity.empty() && opacity != "1";
}

void flush_float_layer(PaintSink& layer, PaintSink& out) {
  for (DisplayItem& item : layer.items) out.push(std::move(item));
  layer.items.clear();
}

}  // namespace paint
