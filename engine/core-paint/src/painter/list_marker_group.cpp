// Group 8 of the box painter: the list marker (none yet).
#include "painter/box_groups.h"

namespace paint {

void paint_list_marker_group(const BoxContext&) {}

}  // namespace paint
