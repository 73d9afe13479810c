// The width of a list item's inside marker and its hand-over to the item's
// first line.
#include "block/inside_marker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "base/unicode.h"
#include "block/list_marker_style.h"
#include "block/style_lookup.h"
#include "layout/box_tree.h"
#include "layout/font_faces.h"

namespace layout {

namespace {

thread_local float offered_marker = 0;

// Painter and layout share these hints on the item: its marker is inline,
// in its first line of text or on a line of its own.
constexpr std::string_view kFirstLineHint = "\x01" "mkin";
constexpr std::string_view kOwnLineHint = "\x01" "mkln";

bool is_counter(std::string_view type) {
  return type == "decimal" || type == "decimal-leading-zero" || type == "lower-alpha" || type == "lower-latin" ||
         type == "upper-alpha" || type == "upper-latin" || type == "lower-roman" || type == "upper-roman";
}

bool bold_weight(std::optional<std::string_view> weight) {
  if (!weight) return false;
  const std::string_view w = base::trim_white_space(*weight);
  return w == "bold" || w == "bolder" || w == "600" || w == "700" || w == "800" || w == "900";
}

}  // namespace

float inside_marker_width(const LayoutBox& item, const css::ComputedStyle* style, const css::StyleTable& styles,
                          float em, const TextMeasure& measure) {
  const std::optional<ListMarkerStyle> marker = list_marker_style(item, style, styles);
  // A marker given its own content keeps to the start margin.
  if (!marker || !marker->inside || marker->own_content) return 0;
  const std::string& type = marker->type;
  if (is_counter(type)) {
    const std::int64_t ordinal = static_cast<std::int64_t>(std::min<std::uint64_t>(item.list_ordinal, INT32_MAX));
    const std::string text = list_marker_text(static_cast<std::int32_t>(ordinal), type) + ". ";
    const FontFamily family = resolve_face_regular(style->get(css::PropertyId::kFontFamily).value_or("")).family;
    return measure.measure(text, em, bold_weight(style->get(css::PropertyId::kFontWeight)), family);
  }
  // A bullet a third of the usual ascent (0.9 em) wide, one pixel and an
  // em before the content, as browsers draw an inside disc.
  const int ascent = static_cast<int>(std::lround(0.9f * em));
  const float bullet = static_cast<float>((ascent * 2 / 3 + 1) / 2);
  return bullet + 1 + em;
}

void mark_inside_marker(LayoutBox& item, InsideMarker where) {
  if (where != InsideMarker::None)
    item.paint_hint = std::string(where == InsideMarker::FirstLine ? kFirstLineHint : kOwnLineHint);
  else if (item.paint_hint && (*item.paint_hint == kFirstLineHint || *item.paint_hint == kOwnLineHint))
    item.paint_hint.reset();
}

void offer_first_line_marker(float width) { offered_marker = width; }

float take_first_line_marker() { return std::exchange(offered_marker, 0.0f); }

}  // namespace layout
