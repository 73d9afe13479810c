// Appenders the box painter uses many times, and the border-side readers.
#include "paint/push_helpers.h"

#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/color_parse.h"
#include "paint/styled_segment.h"

namespace paint {

namespace {

// Appends ready-made items to a display list (a clipped copy, a label, an outline ring) and reads
// one side's border style or colour. The readers build the property name from the side and share
// one lookup, which finds nothing when there is no style. A missing style then reads as "solid"
// and a missing or unreadable colour as the caller's fallback.
std::optional<std::string_view> border_side_value(const css::ComputedStyle* style, std::string_view side,
                                                  std::string_view what) {
  if (!style) return std::nullopt;
  std::string name = "border-";
  name += side;
  name += '-';
  name += what;
  return style->get(name);
}

}  // namespace

void push_clipped(DisplayList& out, const DisplayItem& item, Rect rect) {
  // The negated comparisons also catch NaN, so an empty or undefined clip adds nothing at all.
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  Clipped clipped;
  clipped.list.push_back(item);
  clipped.rect = rect;
  out.push_back(std::move(clipped));
}

void push_label_text(const LabelContext& context, std::string_view label, float x) {
  std::size_t chars = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are skipped,
  // so a two-byte letter adds one.
  for (char c : label) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  Text text;
  text.text = std::string(label);
  // The width is an estimate of 0.55 of the font size per character, with no font measured.
  // Centring uses the font size, not the 1.2 line height: size 20 in a 30px box starts 5px down
  // and is 24px high.
  text.rect = {x, context.box_top + (context.box_height - context.font_size) * 0.5f,
               static_cast<float>(chars) * context.font_size * 0.55f, context.font_size * 1.2f};
  text.color = context.color;
  text.size = context.font_size;
  text.family = FontFamily::sans_serif();
  context.out.push_back(std::move(text));
}

void push_outline_ring(DisplayList& out, Rect box, float t, float offset, Color color, std::string_view style) {
  // The ring lies wholly outside the box, past the offset: a 100px wide box at x 0 with offset 2
  // and thickness 3 gives left -5 and width 110.
  const float left = box.x - offset - t, top = box.y - offset - t;
  const float w = box.width + 2 * offset + 2 * t, h = box.height + 2 * offset + 2 * t;
  if (style == "dashed" || style == "dotted" || style == "double") {
    paint_styled_segment(out, true, top, t, left, w, color, style, true);
    paint_styled_segment(out, true, top + h - t, t, left, w, color, style, false);
    paint_styled_segment(out, false, left, t, top, h, color, style, true);
    paint_styled_segment(out, false, left + w - t, t, top, h, color, style, false);
    return;
  }
  // The top and bottom strips span the full width and the sides fill only the height between them,
  // so no corner is painted twice and a translucent colour stays even.
  out.push_back(SolidRect{{left, top, w, t}, color});
  out.push_back(SolidRect{{left, box.y + box.height + offset, w, t}, color});
  out.push_back(SolidRect{{left, box.y - offset, t, box.height + 2 * offset}, color});
  out.push_back(SolidRect{{box.x + box.width + offset, box.y - offset, t, box.height + 2 * offset}, color});
}

std::string border_side_style_raw(const css::ComputedStyle* style, std::string_view side) {
  auto value = border_side_value(style, side, "style");
  return value ? std::string(trim_css(*value)) : std::string("solid");
}

std::string border_side_style(const css::ComputedStyle* style, std::string_view side) {
  return base::to_ascii_lower(border_side_style_raw(style, side));
}

Color border_side_color(const css::ComputedStyle* style, std::string_view side, Color fallback) {
  auto value = border_side_value(style, side, "color");
  if (!value) return fallback;
  return parse_css_color(*value).value_or(fallback);
}

// True in exactly the cases where border_side_color returns its fallback; the two tests have to
// change together.
bool border_side_color_is_current(const css::ComputedStyle* style, std::string_view side) {
  auto value = border_side_value(style, side, "color");
  return !value || !parse_css_color(*value);
}

}  // namespace paint
