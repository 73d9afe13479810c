#pragma once
// A rectangle in logical (device-independent) pixels of a window's client area.

namespace host {

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// Width and height below 1, or not numbers, raised to 1.
Rect at_least_one_pixel(Rect r);

}  // namespace host
