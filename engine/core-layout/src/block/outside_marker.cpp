// The height an outside list marker takes above the item's first line.
#include "block/outside_marker.h"

#include "block/list_marker_style.h"
#include "inline/inline_layout.h"
#include "layout/font_faces.h"
#include "layout/length.h"

namespace layout {

std::optional<float> outside_marker_ascent(const LayoutBox& item, const css::ComputedStyle* style,
                                           const css::StyleTable& styles, float em, const TextMeasure& measure) {
  const std::optional<ListMarkerStyle> marker = list_marker_style(item, style, styles);
  if (!marker || marker->inside) return std::nullopt;
  const css::ComputedStyle* text = marker_text_style(item, style, styles);
  // A font size the ::marker style only inherits is the item's, already
  // resolved; one of its own resolves against the item's.
  const auto own_size = text->get(css::PropertyId::kFontSize);
  const float size = text != style && own_size && own_size != style->get(css::PropertyId::kFontSize)
                         ? font_size_px(*text, em)
                         : em;
  if (!(size > 0)) return std::nullopt;
  const FontFamily family = resolve_face_regular(text->get(css::PropertyId::kFontFamily).value_or("")).family;
  const float lh = line_height(text, size, measure, family, false);
  const VerticalMetrics vm = measure.vertical_metrics(size, family);
  return vm.ascent + leading_above(lh, vm);
}

}  // namespace layout
