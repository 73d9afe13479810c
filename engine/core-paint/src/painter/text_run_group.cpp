// Group 11 of the box painter: the text run with its shadows and decorations
// (none yet).
#include "painter/box_groups.h"

namespace paint {

void paint_text_run_group(const BoxContext&) {}

}  // namespace paint
