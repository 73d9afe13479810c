// Group 7 of the box painter: the rules between columns (none yet).
#include "painter/box_groups.h"

namespace paint {

void paint_column_rule_group(const BoxContext&) {}

}  // namespace paint
