// Group 3 of the box painter: background colour, bitmap, rounded border ring
// and background layers (until they are filled in, a box paints no background).
#include "painter/box_groups.h"

namespace paint {

void paint_background_group(const BoxContext&) {}

}  // namespace paint
