#include "host/rect.h"

namespace host {

Rect at_least_one_pixel(Rect r) {
  // NaN fails every comparison, so "not at least 1" catches it too.
  if (!(r.width >= 1)) r.width = 1;
  if (!(r.height >= 1)) r.height = 1;
  return r;
}

}  // namespace host
