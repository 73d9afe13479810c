// The filter stage of the painter chain. Until filters are painted it hands
// every box straight on to the mask stage.
#include "paint/painter_chain.h"

namespace paint {

void paint_filtered(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                    bool underline, PaintSink& out) {
  paint_masked(box, styles, color, font_size, underline, out);
}

}  // namespace paint
