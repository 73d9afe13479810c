/*
 * Clamps negative corner radii to zero, then shrinks all of them by one common factor when the two
 * along any side exceed its length.
 */
#include "paint/radii_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace paint {

Radii fit_radii(float w, float h, const Radii& in) {
  Radii r = in;
  for (Point& p : r.c) {
    p.x = std::max(p.x, 0.0f);
    p.y = std::max(p.y, 0.0f);
  }
  const float inf = std::numeric_limits<float>::infinity();
  // A side without radii gives infinity and so sets no limit.
  auto ratio = [inf](float side, float sum) { return sum > 0 ? side / sum : inf; };
  const float f = std::min(std::min(ratio(w, r.c[0].x + r.c[1].x), ratio(w, r.c[3].x + r.c[2].x)),
                           std::min(ratio(h, r.c[0].y + r.c[3].y), ratio(h, r.c[1].y + r.c[2].y)));
  // Radii of 80 and 120 along a side of 100 give 0.5 and become 40 and 60.
  if (std::isfinite(f) && f < 1) {
    const float k = std::max(f, 0.0f);
    for (Point& p : r.c) {
      p.x = p.x * k;
      p.y = p.y * k;
    }
  }
  return r;
}

}  // namespace paint
