#pragma once
// Block layout: one call lays out a box and its whole subtree, resolving the
// box's used sizes and handing its children to the formatting path they need.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "layout/float_exclusion.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

using StyleTable = css::StyleTable;

// Lays out `box` with its margin box at (x, y) in a containing block
// `available_width` wide. Reads and clears the one-shot cells of layout_state.h.
void layout_block(LayoutBox& box, float x, float y, float available_width, float parent_font_size,
                  const StyleTable& styles, const TextMeasure& measure, std::optional<float> containing_height,
                  std::span<const FloatExclusion> inherited_floats);

// The entry of table layout for a cell's contents: no forced width; a td/th
// spanning two or more columns ignores its own width. Returns the height its
// content took, whole line boxes and the children's margin boxes, before the
// box's own height grew it (nothing when no flow of children ran).
std::optional<float> layout_cell_block(LayoutBox& box, float x, float y, float available_width,
                                       float parent_font_size, const StyleTable& styles, const TextMeasure& measure);

// Moves a laid-out subtree (not its extra_children) by (dx, dy), without recursion.
void shift_box(LayoutBox& box, float dx, float dy);
// Moves a relatively positioned box by its insets (CSS 2.2 §9.4.3):
// percentages of the containing block's width, and of its height when that
// is definite; nothing for any other position.
void offset_relative_box(LayoutBox& box, const css::ComputedStyle* style, float em, float cb_width,
                         std::optional<float> cb_height);
// The (dx, dy) offset_relative_box moves a box by; (0, 0) when not relative.
std::pair<float, float> relative_offset(const css::ComputedStyle* style, float em, float cb_width,
                                        std::optional<float> cb_height);
// Mirrors the margin boxes of the children left to right inside the box's
// content box (a right-to-left placement from a left-to-right one).
void mirror_children_horizontally(LayoutBox& box);
// Moves a laid-out subtree down by dy, without recursion. A fixed box stays
// with its subtree; an absolute one stays unless `positioned` (a positioned
// box lies between it and the moved box).
void shift_subtree_y(LayoutBox& box, const StyleTable& styles, float dy, bool positioned);
// shift_subtree_y for each box of `boxes` (a box's children, say) in one walk.
void shift_subtrees_y(std::span<LayoutBox> boxes, const StyleTable& styles, float dy, bool positioned);

// Takes the children whose position is absolute or fixed out of `box`, in order.
std::vector<LayoutBox> take_out_of_flow_children(LayoutBox& box, const StyleTable& styles);
// Lays out the positioned children a container set aside against their
// containing blocks and appends them to its children, in order; `font_size`
// is the container's (the em base of the insets).
// `area_of`, when given, names the containing block of a child whose
// containing block is the container itself (a grid container's grid area).
void layout_positioned_children(LayoutBox& container, std::vector<LayoutBox> positioned, float font_size,
                                const StyleTable& styles, const TextMeasure& measure,
                                const std::function<Rect(const LayoutBox&, const Rect&)>& area_of = {});

// The style of a box's node, or null.
const css::ComputedStyle* style_of(const StyleTable& styles, const LayoutBox& box);

// A height-like value: none for absent, blank or "auto"; calc() against `base`
// (or the viewport height when absent); a percentage needs a base.
std::optional<float> resolve_size(std::optional<std::string_view> value, float font_size,
                                  std::optional<float> base);

// "auto" gives none; "a / b" gives a ÷ b with both above 0; a single number above 0 gives itself.
std::optional<float> parse_aspect_ratio(std::string_view text);

// Min-content width of a box (its narrowest width without overflow), memoised per box and font size.
float min_content_width(const LayoutBox& box, float font_size, const StyleTable& styles,
                        const TextMeasure& measure);
// The same width computed afresh (nested boxes still go through the memo).
float fresh_min_content_width(const LayoutBox& box, float font_size, const StyleTable& styles,
                              const TextMeasure& measure);
// Max-content width of a box (its width if nothing wrapped), memoised per box and font size.
float intrinsic_sizes(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure);
// The same width computed afresh (nested boxes still go through the memo).
float intrinsic_width(const LayoutBox& box, float font_size, const StyleTable& styles, const TextMeasure& measure);

// Empties the max-content memo and sizes it for box ids below `entries`.
void reset_intrinsic_memo(std::uint32_t entries);
// Divergences the memo's self-check found since the last call, and resets the count.
std::uint64_t take_intrinsic_divergences();
// Memo hits and misses on this thread since the last reset of the memo.
std::pair<std::uint64_t, std::uint64_t> intrinsic_memo_counts();

}  // namespace layout
