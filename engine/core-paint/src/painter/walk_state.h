#pragma once
// What the walk shares with the box painter: the walk entry with a style
// already looked up, and the per-thread node of the element being painted.
#include <optional>

#include "paint/painter_chain.h"

namespace paint {

// `paint_subtree` for a box whose style the caller has looked up.
void paint_subtree_styled(const layout::LayoutBox& box, const css::StyleTable& styles, const css::ComputedStyle* style,
                          Color color, float font_size, bool underline, bool hidden, PaintSink& out);

// The style of the box's node in the table, or null (no look-up without a node).
const css::ComputedStyle* lookup_box_style(const layout::LayoutBox& box, const css::StyleTable& styles);

// The node of the nearest box with a node that the box painter is inside:
// stores `node` and returns what was there.
std::optional<layout::NodeId> replace_painted_element(std::optional<layout::NodeId> node);

// The lists that the boxes met inside an overflow clip but positioned
// against a box outside it go to, to be painted after that clip rather than
// inside it (CSS Overflow 3 §3: overflow clips the descendants whose
// containing block is the box or lies inside it). A fixed box's containing
// block is the viewport; an absolute box's is its nearest positioned
// ancestor (CSS 2.2 §10.1), so a positioned box closes the absolute list.
// Null where no overflow clip is open or where an ancestor below it holds
// those descendants (CSS Transforms 1 §2, Filter Effects 1 §3: transforms
// and filters; opacity and blend groups and clip paths take every descendant
// with them).
enum class EscapeKind { Fixed, Absolute };
PaintSink* current_escape(EscapeKind kind);

// Sets one escape list for its lifetime and puts the last one back.
class EscapeScope {
 public:
  EscapeScope(EscapeKind kind, PaintSink* list);
  EscapeScope(const EscapeScope&) = delete;
  EscapeScope& operator=(const EscapeScope&) = delete;
  ~EscapeScope();

 private:
  EscapeKind kind_;
  PaintSink* saved_;
};

// Whether the box keeps its absolutely positioned descendants inside its
// own painting: it is positioned, holds its fixed descendants, or paints
// its subtree as one group.
bool holds_absolute_descendants(const css::ComputedStyle& style, bool grouped);

// The float layer of the nearest box that paints its floats itself (CSS 2.2
// Appendix E.2: its floats paint after the backgrounds of its in-flow
// blocks); null outside any such box.
PaintSink* current_float_layer();
// Sets the float layer for its lifetime and puts the last one back.
class FloatLayerScope {
 public:
  explicit FloatLayerScope(PaintSink* layer);
  FloatLayerScope(const FloatLayerScope&) = delete;
  FloatLayerScope& operator=(const FloatLayerScope&) = delete;
  ~FloatLayerScope();

 private:
  PaintSink* saved_;
};
// A floated box that is not absolutely positioned (CSS 2.2 §9.7).
bool is_floating_box(const layout::LayoutBox& box, const css::ComputedStyle& style);
// A positioned box with a z-index of auto or at least 0: it paints above the
// floats met before it.
bool is_positioned_above_floats(const css::ComputedStyle& style);
// Whether the box paints the floats inside it itself: it makes a block
// formatting context, is painted as an atomic unit (replaced content,
// inline blocks, flex and grid items, positioned boxes) or as one group.
bool paints_its_floats(const layout::LayoutBox& box, const css::ComputedStyle* style);
// Moves the layer's items to the end of `out`.
void flush_float_layer(PaintSink& layer, PaintSink& out);
}  // namespace paint
