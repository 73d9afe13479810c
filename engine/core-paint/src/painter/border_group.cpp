// Group 5 of the box painter: borders and border images (until they are
// filled in, a box paints no border).
#include "painter/box_groups.h"

namespace paint {

void paint_border_group(const BoxContext&) {}

}  // namespace paint
