// The mask stage of the painter chain. Until masks are painted it hands every
// box straight on to the clip stage.
#include "paint/painter_chain.h"

namespace paint {

void paint_masked(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                  bool underline, PaintSink& out) {
  paint_clipped(box, styles, color, font_size, underline, out);
}

}  // namespace paint
