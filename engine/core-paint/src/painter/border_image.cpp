// border-image (CSS Backgrounds 3 §6) with a gradient source only: the image
// fills the border rectangle once and each strip shows its part; slicing,
// widths, outsets and repeat modes are not applied, and a url() source
// leaves the border to its styles.
#include "painter/border_image.h"

#include "color/css_text.h"
#include "paint/gradient_item.h"
#include "paint/push_helpers.h"

namespace paint {

bool push_border_image(const BoxContext& ctx, Rect r) {
  if (!ctx.style) return false;
  std::optional<std::string_view> value = ctx.get(css::PropertyId::kBorderImageSource);
  if (!value) value = ctx.get(css::PropertyId::kBorderImage);
  if (!value) return false;
  const std::string_view text = trim_css(*value);
  if (text.find("gradient(") == std::string_view::npos) return false;
  const std::optional<std::string> function = extract_gradient(text);
  if (!function) return false;
  const std::optional<DisplayItem> gradient = gradient_item(*function, r, Radii{});
  if (!gradient) return false;
  const float* edge = ctx.box.border;
  DisplayList& out = ctx.out.items;
  push_clipped(out, *gradient, {r.x, r.y, r.width, edge[layout::kTop]});
  push_clipped(out, *gradient, {r.x, r.y + r.height - edge[layout::kBottom], r.width, edge[layout::kBottom]});
  push_clipped(out, *gradient, {r.x, r.y, edge[layout::kLeft], r.height});
  push_clipped(out, *gradient, {r.x + r.width - edge[layout::kRight], r.y, edge[layout::kRight], r.height});
  return true;
}

}  // namespace paint
