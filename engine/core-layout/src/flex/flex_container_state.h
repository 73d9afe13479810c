#pragma once
#include <optional>
// What the flex layout settles before it works line by line: the container's
// values, the per-item table (indexed by child position) and the lines.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "css/cascade.h"

namespace layout {

struct LayoutBox;

struct FlexContainerValues {
  float em = 16;  // the container's font size
  bool row = true;
  bool reversed = false;
  bool no_wrap = true;
  bool wrap_reversed = false;
  std::string justify = "flex-start";
  std::string align_items = "stretch";
  float main_gap = 0;
  float cross_gap = 0;
  float main_start = 0;
  float cross_start = 0;
  float main_size = 0;
  bool main_definite = true;
  float cross_size = 0;
  bool cross_definite = false;
  float specified_cross = 0;
  // The height the container's own percentage min- and max-height resolve
  // against: its containing block's, when known.
  std::optional<float> height_limit_base;
};

// An item whose cross size follows its main size through its aspect ratio.
struct AspectItem {
  float cross_per_main = 0;  // 0: no ratio applies
  float main_off = 0;        // outer main size minus the ratio's box
  float cross_off = 0;       // the table's cross size minus the ratio's box
  float cross_min = 0;       // the ratio box's cross limits, its own and passed over
  float cross_max = 0;
  float stretched_cross = -1;  // the table's cross size when stretched, else -1

  // The table's cross size for an outer main size.
  float cross_for(float main) const {
    if (stretched_cross >= 0) return stretched_cross;
    float box = (main - main_off) * cross_per_main;
    box = box > cross_max ? cross_max : box;
    box = box < cross_min ? cross_min : box;
    return box + cross_off;
  }
};

struct FlexItemTable {
  std::vector<AspectItem> aspect;
  std::vector<float> em;  // each item's font size
  std::vector<float> base_size;
  std::vector<float> grow;
  std::vector<float> shrink;
  std::vector<float> min_main;
  std::vector<float> max_main;
  std::vector<float> cross_size;
  std::vector<float> cross_inset;
  std::vector<float> cross_outer;  // margin box minus cross_size
  std::vector<float> main_inset;
  std::vector<unsigned char> definite_cross;
  std::vector<std::string> alignment;
};

// The share of the cross space among lines (align-content).
struct FlexCrossShare {
  float per_line_extra = 0;
  float first_line_cross = 0;  // cross position of the first line
  float spacing = 0;
  bool single_line_fills = false;  // the one line takes the container's cross size,
  float single_line_size = 0;      // this one
};

// Everything the flex layout settles before it shares out the cross space:
// the container's values, the item table and the lines.
struct FlexPlan {
  const css::ComputedStyle* style = nullptr;  // the container's
  FlexContainerValues values;
  FlexItemTable table;
  std::vector<std::vector<std::size_t>> lines;
};

// The plan of `container`, with the lists of layout_flex; reads and clears
// the thread's forced cross size.
FlexPlan plan_flex(LayoutBox& container, const css::StyleTable& styles, std::span<const float> preferred_main,
                   std::span<const float> main_extra, std::span<const float> measured_cross, float fallback,
                   std::optional<float> height_limit_base = std::nullopt);
// Shares out the cross space of a plan and writes the item boxes.
void place_flex_plan(LayoutBox& container, const css::StyleTable& styles, const FlexPlan& plan,
                     std::span<const float> min_content_main);
// Takes new measured cross sizes for the items whose cross size comes from
// their content (the others keep theirs).
void remeasure_flex_plan(FlexPlan& plan, std::span<const float> measured_cross);

// Places the items of each line along both axes and writes their boxes.
void place_flex_lines(LayoutBox& container, const css::StyleTable& styles, const FlexContainerValues& c,
                      const FlexItemTable& items, const std::vector<std::vector<std::size_t>>& lines,
                      const FlexCrossShare& share, std::span<const float> min_content_main);

}  // namespace layout
