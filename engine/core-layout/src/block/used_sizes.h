#pragma once
// The used edges, content width and specified heights of one box.
#include <optional>

#include "layout/block_layout.h"

namespace layout {

struct UsedSizes {
  bool border_box = false;
  float horizontal_extras = 0;  // H: horizontal padding + border
  float vertical_extras = 0;    // V: vertical padding + border
  float fill_width = 0;         // Fw
  bool width_specified = false;
  std::optional<float> height;
  std::optional<float> min_height;
  std::optional<float> max_height;
  bool replaced_done = false;  // the box was a replaced box, fully sized
};

struct SizingInput {
  LayoutBox& box;
  const css::ComputedStyle* style;
  float font_size;  // the box's used font size
  float x;
  float y;
  float available_width;
  std::optional<float> containing_height;
  // A table cell laid out in its columns: its own width sized the column,
  // and margins do not apply to it (CSS 2.2 §8.3, §17.5).
  bool table_cell;
  std::optional<float> forced_width;
  std::optional<float> percent_base;  // of margins and paddings, when not available_width
  const StyleTable& styles;
  const TextMeasure& measure;
};

// Writes the twelve edges, the content-box origin and width into the box and
// sets rtl_context to the box's own direction (the caller restores it). For a
// replaced box also writes the height and marks the sizes done.
UsedSizes resolve_used_sizes(const SizingInput& in);

// NaN-ignoring minimum and maximum.
inline float min_ignoring_nan(float a, float b) { return a != a ? b : (b != b ? a : (b < a ? b : a)); }
inline float max_ignoring_nan(float a, float b) { return a != a ? b : (b != b ? a : (b > a ? b : a)); }

}  // namespace layout
