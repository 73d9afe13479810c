#pragma once
// Block flow of in-flow children with margin collapsing, the end of a block
// (first/last child margins and the final height), and fieldsets.
#include <cmath>
#include <optional>
#include <span>

#include "block/used_sizes.h"
#include "layout/block_layout.h"

namespace layout {

struct BlockContext {
  LayoutBox& box;
  const css::ComputedStyle* style;
  const StyleTable& styles;
  const TextMeasure& measure;
  float font_size;
  std::optional<float> containing_height;
  const UsedSizes& sizes;
  std::span<const FloatExclusion> inherited_floats;
  const class ContainingBlockScope* containing_blocks = nullptr;  // what the block provides its descendants
  bool owns_subtree = false;  // this one layout owns the box's subtree (see inline/owned_layout.h)
  // How many floats had been placed when the block started: those after it
  // lie inside the block and move with it.
  std::size_t placed_floats_mark = 0;
  // Set by the flow: the first in-flow child took clearance, so its top
  // margin stays inside this block (CSS 2.2 §8.3.1).
  bool first_child_cleared = false;
  // Set by the flow: the margins at the end belong to a cleared block whose
  // own margins collapse through it, and they do not collapse with this
  // block's bottom margin (CSS 2.2 §8.3.1).
  bool last_margin_held = false;
  // When set, finish_block gives it the bottom of the content: the last line
  // box, block margin box or float, before the box's own height applies.
  std::optional<float>* content_end = nullptr;
};

// Whether the children form inline content (or the box is anonymous).
bool needs_inline_path(const LayoutBox& box, const StyleTable& styles);
// The common end of a block whose inline content ends at `cursor`.
void finish_inline_block(BlockContext& ctx, float cursor);
// Stacks the children top to bottom, then the common end of the block.
void layout_block_flow(BlockContext& ctx);
// Block children dealt into columns of about equal height.
void layout_multi_column(BlockContext& ctx);

enum class VerticalDirection { LeftToRight, RightToLeft };
// The direction of a vertical "writing-mode"; none for horizontal ones.
std::optional<VerticalDirection> vertical_direction(const css::ComputedStyle* style);
// Block children set side by side along the horizontal block axis.
void layout_vertical_writing(BlockContext& ctx, VerticalDirection direction);
// The largest margin-box height of the boxes; 0 for none.
float max_outer_height(std::span<const LayoutBox> boxes);
// A fieldset with a legend child; false when it has none.
bool layout_fieldset(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                     const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                     std::span<const FloatExclusion> inherited_floats);

// Block formatting context roots (CSS 2.2 §9.4.1).
bool establishes_bfc(const css::ComputedStyle* style, const LayoutBox& box);
bool establishes_bfc_ignoring_root(const css::ComputedStyle* style, const LayoutBox& box);
bool is_in_flow(const StyleTable& styles, const LayoutBox& child);
bool is_normal_flow_block(const css::ComputedStyle* style);
float collapsed_margin_top(const LayoutBox& box, const StyleTable& styles, float em, float base);
// Adjoining margins collapse to the largest positive one plus the most
// negative one (CSS 2.2 §8.3.1): the two ends are kept apart until then.
struct MarginExtremes {
  float positive = 0;
  float negative = 0;
  static MarginExtremes of(float m) { return {std::fmax(m, 0.0f), std::fmin(m, 0.0f)}; }
  MarginExtremes with(MarginExtremes o) const {
    return {std::fmax(positive, o.positive), std::fmin(negative, o.negative)};
  }
  float collapsed() const { return positive + negative; }
};
// A block's own top margin, before any collapsing.
float own_margin_top(const css::ComputedStyle* style, float em, float base);
// The two ends of a block's top margin joined with its first children's.
MarginExtremes top_margin_extremes(const LayoutBox& box, const StyleTable& styles, float em, float base);
// An empty in-flow block that its neighbours' margins collapse through
// (CSS 2.2 §8.3.1), an anonymous block of empty inline elements included.
bool collapses_through(const LayoutBox& box, const css::ComputedStyle* style, const StyleTable& styles);
const LayoutBox* first_in_flow_child(std::span<const LayoutBox> children, const StyleTable& styles);
// Whether one side of an inline element holds a margin (unless
// `with_margin` is false), padding or border: a line box holding that side
// is not an empty one (CSS 2.2 §9.4.2).
bool has_inline_edge(const LayoutBox& box, const css::ComputedStyle* style, Side side, bool with_margin = true);
// Whether a block's inline content makes no line box (CSS 2.2 §9.4.2): no
// text but collapsible white space, no replaced, atomic or <br> boxes, no
// inline element with a horizontal margin, padding or border, and, once laid
// out, no height. Such lines do not exist for margin collapsing.
bool holds_no_line_content(const LayoutBox& box, const StyleTable& styles);
// The first in-flow child whose top margin can join its parent's: anonymous
// blocks that hold no line content are passed over.
const LayoutBox* first_margin_child(std::span<const LayoutBox> children, const StyleTable& styles);

}  // namespace layout
