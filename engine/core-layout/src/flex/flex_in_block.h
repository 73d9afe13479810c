#pragma once
// A flex container met by block layout: its items measured along both axes,
// handed to the flex layout, laid out at the sizes it assigned, and the
// container's baseline and height from them.
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "block/block_flow.h"

namespace layout {

// A property's value with white space trimmed; none without a style or value.
std::optional<std::string_view> trimmed_flex_value(const css::ComputedStyle* style, std::string_view name);

// What the flex layout needs of one item, in px.
struct FlexItemMeasure {
  float hypothetical = 0;  // outer hypothetical main size
  float minimum = 0;       // outer minimum main size
  float extras = 0;        // main-axis margins + paddings + borders
  float cross_hint = 0;    // measured cross size
};

// The parts of the container the measuring reads.
struct FlexMeasureInput {
  const css::ComputedStyle* container_style;
  float container_font_size;
  float container_width;
  bool column;
  std::optional<float> containing_height;
  const StyleTable& styles;
  const TextMeasure& measure;
  float container_x = 0;  // where the items' margin boxes start across a column
};

// A column item probed afresh hands its laid-out copy to `probed` when given.
FlexItemMeasure measure_flex_item(const LayoutBox& item, const FlexMeasureInput& in,
                                  std::optional<LayoutBox>* probed = nullptr);

// A row item's min-content width (its children's for a box that is neither
// replaced nor a row flex container), remembered per box for the pass.
float item_min_content(const LayoutBox& item, float item_font_size, const FlexMeasureInput& in);

// The height the container has while its items are measured and placed.
float provisional_flex_height(const BlockContext& ctx);

// A row item laid out where it stands, at its flexed width and its own
// height, to measure that height: the content box that layout gave it.
struct RowMeasure {
  bool laid = false;
  float x = 0, y = 0, width = 0, height = 0;
};

// Lays out every item at its flex-assigned geometry: (the lowest margin-box
// bottom, or the container's y; each item's laid-out height).
std::pair<float, std::vector<float>> layout_flex_items(std::span<const float> extras, bool column, float font_size,
                                                       const StyleTable& styles, const TextMeasure& measure,
                                                       std::optional<float> containing_height, LayoutBox& container,
                                                       std::span<std::optional<LayoutBox>> probed = {},
                                                       std::span<const RowMeasure> rows = {});

// The min-content width of a row flex container laid out as an item: its
// children's min-content widths side by side; none for other boxes.
std::optional<float> flex_min_content_width(const LayoutBox& item, float font_size, const StyleTable& styles,
                                            const TextMeasure& measure);

// The whole flex path of one container; `forced_cross` is the cross size a
// flex parent fixed for it.
void layout_flex_container(BlockContext& ctx, std::optional<float> forced_cross);

// The container's baseline from its first item (CSS Flexbox §8.5).
void set_flex_baseline(LayoutBox& container, const TextMeasure& measure, FontFamily family);

}  // namespace layout
