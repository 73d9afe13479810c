// The mask stage of the painter chain: a gradient mask image (CSS Masking 1
// §7.1) paints the rest of the chain into one Masked group over the border
// box. Image masks reach the box painter as the box's decoded mask bitmap.
#include "css/computed_style.h"
#include "paint/box_context.h"
#include "paint/mask_gradient.h"
#include "paint/painter_chain.h"

namespace paint {

void paint_masked(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                  bool underline, PaintSink& out) {
  const css::ComputedStyle* style = box_style(box, styles);
  std::optional<MaskGradient> mask;
  if (style && !continues_painted_element(box)) {
    for (const char* name : {"mask-image", "mask", "-webkit-mask-image", "-webkit-mask"}) {
      // The first property present decides, even when it gives no mask.
      if (auto value = style->get(name)) {
        mask = read_mask_gradient(*value);
        break;
      }
    }
  }
  if (!mask) {
    paint_clipped(box, styles, color, font_size, underline, out);
    return;
  }
  PaintSink inner;
  paint_clipped(box, styles, color, font_size, underline, inner);
  out.push(Masked{std::move(inner.items), border_box_of(box), std::move(*mask)});
}

}  // namespace paint
