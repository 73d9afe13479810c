// Group 9 of the box painter: form-control decorations and widget faces
// (none yet, so every box goes on to its image, text and children).
#include "painter/box_groups.h"

namespace paint {

BoxFlow paint_form_control_group(const BoxContext&) { return BoxFlow::Continue; }

}  // namespace paint
