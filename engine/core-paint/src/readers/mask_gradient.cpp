// Gradient masks (CSS Masking 1 §7.1 mask-image with a <gradient>): only
// the first gradient of the value counts.
#include "paint/mask_gradient.h"

#include "color/css_text.h"
#include "paint/gradient_item.h"

namespace paint {

std::optional<MaskGradient> read_mask_gradient(std::string_view value) {
  const std::string_view v = trim_css(value);
  if (v.find("gradient(") == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> function = extract_gradient(v);
  if (!function) return std::nullopt;
  // A repeating form contains the plain name, and its parser turns it down.
  if (function->find("radial-gradient") != std::string::npos) {
    auto stops = parse_radial_gradient(*function);
    if (!stops) return std::nullopt;
    return MaskGradient{MaskKind::Radial, 0, std::move(*stops)};
  }
  if (function->find("linear-gradient") != std::string::npos) {
    auto parsed = parse_linear_gradient(*function);
    if (!parsed) return std::nullopt;
    return MaskGradient{MaskKind::Linear, parsed->first, std::move(parsed->second)};
  }
  return std::nullopt;
}

}  // namespace paint
