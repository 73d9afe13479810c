#include "paint/display_item.h"

#include <cmath>

#include "lib/item_fields.h"

namespace paint {

bool radii_uniform(const Radii& radii) {
  const float r = radii.c[0].x;
  // Written as "!(d < eps)" so that a NaN anywhere fails the test.
  if (!(std::fabs(radii.c[0].x - radii.c[0].y) < 1e-6f)) return false;
  for (const Point& corner : radii.c) {
    if (!(std::fabs(corner.x - r) < 1e-6f) || !(std::fabs(corner.y - r) < 1e-6f)) return false;
  }
  return true;
}

const char* item_name(const DisplayItem& item) { return text_form::kItemNames[item.index()]; }

}  // namespace paint
