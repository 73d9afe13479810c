// Group 10 of the box painter: a replaced element's decoded image or its
// placeholder (none yet, so every box goes on to its text and children).
#include "painter/box_groups.h"

namespace paint {

BoxFlow paint_replaced_image_group(const BoxContext&) { return BoxFlow::Continue; }

}  // namespace paint
