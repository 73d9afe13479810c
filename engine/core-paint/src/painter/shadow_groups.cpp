// Groups 2 and 4 of the box painter: outer and inset box shadows (filled in
// with the effect wrappers; until then a box paints no shadow).
#include "painter/box_groups.h"

namespace paint {

void paint_outer_shadow_group(const BoxContext&) {}

void paint_inset_shadow_group(const BoxContext&) {}

}  // namespace paint
