#pragma once
// Floats in block layout (CSS 2.2 §9.5): the per-thread lists of placed
// floats, the space floats take at a height, clearance, placing one float
// child, and the width clamp that floats and positioned boxes share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "block/float_bands.h"
#include "layout/block_layout.h"

namespace layout {

// The room the left and the right floats covering y take.
FloatSums float_sums_at(std::span<const FloatExclusion> floats, float y);
// Over two lists at once (inherited floats, then local ones).
FloatSums float_sums_at(std::span<const FloatExclusion> first, std::span<const FloatExclusion> second, float y);

// The inherited exclusions followed by the local floats.
std::vector<FloatExclusion> float_exclusions(std::span<const FloatExclusion> inherited,
                                             std::span<const FloatExclusion> local);
// The bottoms greater than y, in list order.
std::vector<float> float_bottoms_below(std::span<const FloatExclusion> floats, float y);

// The floats as a box whose content edges lie `left` and `right` inside the
// edges they were measured from sees them: only the part of a float past
// its margin, border and padding takes room from its content (CSS 2.2
// §9.5), and a negative inset lets more of the float in. Empty when none of
// them reaches the box's content.
std::vector<FloatExclusion> floats_seen_from_inset(std::span<const FloatExclusion> floats, float left, float right);
// Moves the floats placed since `mark` out of a box whose content edges lie
// `left` and `right` inside its containing block's: they are measured from
// the containing block's edges then.
void measure_placed_floats_from_outer_edges(std::size_t mark, float left, float right);
// Moves the floats placed since `mark` down by `dy`, as the boxes that hold
// them were moved once laid out.
void shift_placed_floats(std::size_t mark, float dy);
// The floats moved down by `dy`.
std::vector<FloatExclusion> floats_moved_by(std::span<const FloatExclusion> floats, float dy);

// "overflow", "overflow-x" or "overflow-y" other than visible or clip.
bool overflow_not_visible(std::optional<std::string_view> overflow, std::optional<std::string_view> overflow_x,
                          std::optional<std::string_view> overflow_y);

// What a block saves of the per-thread float lists at its entry. Floats are
// only ever appended while a block runs, so the lengths (and the start of
// the part visible to clearance) stand for the whole saved list.
struct FloatContextMark {
  std::size_t context_length = 0;
  std::size_t context_start = 0;
  std::size_t placed_length = 0;
  bool bfc = false;
};

// Saves the lists; a block formatting context root hides the outer floats
// from clearance inside it.
FloatContextMark enter_float_context(const css::ComputedStyle* style, const LayoutBox& box);
// Gives the lists back their state at entry; a formatting context root also
// drops the floats placed inside it, so they never reach later blocks.
void restore_float_context(const FloatContextMark& mark);

// Restores the lists when the block's loop ends, on every way out.
class FloatContextScope {
 public:
  FloatContextScope(const css::ComputedStyle* style, const LayoutBox& box) : mark_(enter_float_context(style, box)) {}
  FloatContextScope(const FloatContextScope&) = delete;
  FloatContextScope& operator=(const FloatContextScope&) = delete;
  ~FloatContextScope() { restore_float_context(mark_); }
  const FloatContextMark& mark() const { return mark_; }

 private:
  FloatContextMark mark_;
};

// Length of the per-thread list of every float placed.
std::size_t placed_float_count();
// Appends the floats placed since `mark` to `local` and moves the mark to the end.
void collect_child_floats(std::size_t& mark, std::vector<FloatExclusion>& local);
// Records a float placed by a block in both per-thread lists.
void push_placed_float(const FloatExclusion& f);

// Whether a "clear" value clears anything: "left", "right" or "both".
bool clears(std::string_view clear);
// Raises the cursor to the lowest matching float visible in this formatting context.
void clearance_from_floats(std::string_view clear, float& cursor);
// Clearance against the block's local floats, then the context's (CSS 2.2 §9.5.2).
float apply_clearance(std::string_view clear, std::span<const FloatExclusion> local, float cursor);

// A width clamped by "max-width", then "min-width" (min wins), box-sizing applied.
float clamp_width(const css::ComputedStyle* style, float width, float em, float base);

// The last line box of the inline content just before a float: a float
// that fits beside what the line already holds sits at the line's top and
// shortens it (CSS 2.2 §9.5.1 rule 6, §9.5), rather than below it.
struct OpenLine {
  float top = 0;
  float bottom = 0;
  float baseline = 0;
  float occupied = 0;  // the width the content takes, text indent included
  float space_width = 0;  // of a space in the font of the line's last word
  bool ends_with_space = false;  // a collapsible space ends the content
  // Cleared once a float goes below the line: a later float may not sit
  // higher than an earlier one (§9.5.1 rule 5); the text may still go on.
  bool floats_may_join = true;
  enum class Align : std::uint8_t { Left, Right, Center } align = Align::Left;  // the last line never justifies
  std::size_t first_fragment = 0;  // the line's fragments among the inline box's children
  std::size_t end_fragment = 0;
};

// The child loop's state that placing a float reads and moves.
struct FloatPlacement {
  float content_x = 0;
  float available_width = 0;
  float font_size = 0;
  std::optional<float> containing_height;
  std::span<const FloatExclusion> inherited;
  std::vector<FloatExclusion>& local;
  FloatBands& bands;  // the inherited and local floats, for the fit search
  std::size_t& placed_mark;
  float& lowest_bottom;
  // The line the float may join.
  std::optional<OpenLine>* line = nullptr;
  LayoutBox* line_owner = nullptr;  // the inline box holding the line's fragments
};

// The used width of a floated child (its "width", or shrink-to-fit within
// `available`, CSS 2.2 §10.3.5; a replaced child's own width) and its
// horizontal padding, borders and margins, which take line room too.
struct FloatWidth {
  float width = 0;
  float edges = 0;
};
FloatWidth float_width(const LayoutBox& child, const css::ComputedStyle* style, float available, float font_size,
                       const StyleTable& styles, const TextMeasure& measure);

// Places a floated child at the cursor, or lower where it fits beside the
// earlier floats (CSS 2.2 §9.5.1), and records it.
void place_float(LayoutBox& child, const css::ComputedStyle* style, std::string_view side, float cursor,
                 FloatPlacement& at, const StyleTable& styles, const TextMeasure& measure);

}  // namespace layout
