#pragma once
// Flex layout: the container's lines, the items' flexible main sizes, and
// their placement and alignment, written into the child boxes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/cascade.h"

namespace layout {

struct LayoutBox;

// Lays out every child of `container` (its x, y, width, height are set): the
// lists, indexed by child position, hold each child's preferred outer main
// size, outer min-content main size, main-axis margins + borders + paddings
// and measured cross size; `fallback` stands in for missing entries of the
// first and the last list; `height_limit_base` is the height the
// container's percentage min- and max-height resolve against, when known.
// Reads and clears the thread's forced cross size.
void layout_flex(LayoutBox& container, const css::StyleTable& styles, std::span<const float> preferred_main,
                 std::span<const float> min_content_main, std::span<const float> main_extra,
                 std::span<const float> measured_cross, float fallback,
                 std::optional<float> height_limit_base = std::nullopt);

// The child's trimmed "align-self", unless absent, empty or "auto": then `align_items`.
std::string item_alignment(const LayoutBox& child, const css::StyleTable& styles, std::string_view align_items);

// Whether the child's margin on `side` ("top", "right", "bottom", "left") is "auto".
bool margin_is_auto(const LayoutBox& child, const css::StyleTable& styles, std::string_view side);

// One length of a flex-related property in px (percentages of `base`), or nothing.
std::optional<float> flex_length(std::string_view text, float em, float base);

// (gap along the main axis, gap between lines) from "gap", "row-gap" and "column-gap".
std::pair<float, float> resolve_gaps(const css::ComputedStyle* style, float em, bool is_row, float width,
                                     float height);

// The "order" key of item `index`: a signed 32-bit integer, 0 when absent or malformed.
std::int32_t flex_order_key(std::span<const LayoutBox> items, const css::StyleTable& styles, std::size_t index);
// Stable ascending sort of `order` (indices into `items`) by their order keys.
void sort_flex_items(std::vector<std::size_t>& order, std::span<const LayoutBox> items,
                     const css::StyleTable& styles);

}  // namespace layout
