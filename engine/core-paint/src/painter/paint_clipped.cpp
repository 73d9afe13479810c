// The clip stage of the painter chain (clip-path, clip and overflow). Until
// clips are painted it hands every box straight on to the box painter.
#include "paint/painter_chain.h"

namespace paint {

void paint_clipped(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                   bool underline, PaintSink& out) {
  paint_box(box, styles, color, font_size, underline, out);
}

}  // namespace paint
