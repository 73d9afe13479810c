// Group 1 of the box painter: the backdrop filter (filled in with the effect
// wrappers; until then a box paints no backdrop).
#include "painter/box_groups.h"

namespace paint {

void paint_backdrop_group(const BoxContext&) {}

}  // namespace paint
