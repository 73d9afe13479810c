// The transform stage of the painter chain. Until transforms are painted it
// hands every box straight on to the filter stage.
#include "paint/painter_chain.h"

namespace paint {

void paint_transformed(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                       bool underline, PaintSink& out) {
  paint_filtered(box, styles, color, font_size, underline, out);
}

}  // namespace paint
