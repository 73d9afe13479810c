#pragma once
// Containing blocks of absolutely and fixed positioned boxes (CSS 2.2 §10.1):
// the per-thread rectangles that every block updates at its entry and gives
// back at its exit, and the layout of positioned children.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "layout/block_layout.h"

namespace layout {

// The containing block for absolutely positioned descendants.
Rect absolute_containing_block();
// The containing block for fixed positioned descendants; none means the viewport.
std::optional<Rect> fixed_containing_block();
// The driver's initial containing block; no fixed containing block.
void set_initial_containing_block(const Rect& rect);

// "perspective" other than none.
bool has_perspective(const css::ComputedStyle* style);
// "will-change" lists transform, perspective or filter.
bool will_change_establishes(std::string_view value);
// "contain" has layout, paint, content or strict.
bool contain_establishes(std::string_view value);
// "position" is relative, absolute, fixed or sticky.
bool is_positioned_style(const css::ComputedStyle* style);

// A block's padding box; the height counts only when the content height is definite.
Rect padding_box_rect(const LayoutBox& box, std::optional<float> definite_content_height);

// Sets the rectangles a block provides to its descendants and gives back the
// saved ones when the block's layout ends, on every way out.
class ContainingBlockScope {
 public:
  ContainingBlockScope(const LayoutBox& box, const css::ComputedStyle* style,
                       std::optional<float> definite_content_height);
  ContainingBlockScope(const ContainingBlockScope&) = delete;
  ContainingBlockScope& operator=(const ContainingBlockScope&) = delete;
  ~ContainingBlockScope();
  // The absolute containing block as it was when the block began.
  const Rect& outer_absolute() const { return saved_absolute_; }
  bool positioned() const { return positioned_; }

 private:
  Rect saved_absolute_;
  std::optional<Rect> saved_fixed_;
  bool positioned_ = false;
};

// Corrections of positioned children that wait for the block's height.
struct DeferredPositions {
  std::vector<std::pair<std::size_t, float>> percentage_tops;  // child index, fraction
  std::vector<std::pair<std::size_t, float>> bottom_anchors;   // child index, bottom inset
  bool empty() const { return percentage_tops.empty() && bottom_anchors.empty(); }
};

// What a block in flow tells its positioned children.
struct PositionedParent {
  const LayoutBox& block;
  float font_size;
  std::optional<float> containing_height;  // the block's definite content height
  const ContainingBlockScope& scope;
  float cursor;  // the static position's y
};

// Lays out an absolutely or fixed positioned child met by the block's child
// loop (CSS 2.2 §10.3.7, §10.6.4) and notes what waits for the block's height.
void layout_positioned_in_flow(LayoutBox& child, std::size_t index, const css::ComputedStyle* style,
                               const PositionedParent& parent, const StyleTable& styles, const TextMeasure& measure,
                               DeferredPositions& deferred);
// Percentage tops and bottom anchors once the block's content height is known.
// `definite_height` is the block's content height from its style, if any;
// without it the content ends at `cursor`.
void apply_deferred_positions(LayoutBox& block, std::optional<float> definite_height, float cursor,
                              const DeferredPositions& deferred);

}  // namespace layout
