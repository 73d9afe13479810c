#pragma once
// Geometric and painted extents of display items, and moving items by an offset.
#include <span>

#include "paint/display_item.h"

namespace paint {

struct RectBounds {
  float min_x = 3.4028235e38f, min_y = 3.4028235e38f;
  float max_x = -3.4028235e38f, max_y = -3.4028235e38f;

  static RectBounds empty() { return {}; }
  static RectBounds of(const Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
  // Component-wise union; a NaN component of `other` is ignored.
  void add(const RectBounds& other);
  void add_point(float x, float y) { add({x, y, x, y}); }
};

RectBounds item_bounds(const DisplayItem& item);
// Adds shadow and filter margins and applies 2D transforms.
RectBounds item_paint_bounds(const DisplayItem& item);
// The union of the items' geometric bounds (the empty value for no items).
RectBounds items_bounds(std::span<const DisplayItem> items);
DisplayItem translate_item(DisplayItem item, float dx, float dy);

}  // namespace paint
