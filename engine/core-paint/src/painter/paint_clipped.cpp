// The clip stage of the painter chain: the first of clip-path (CSS Masking 1
// §5.1), the clip rectangle of a positioned box (CSS 2.2 §11.1.2) and
// overflow clipping (CSS Overflow 3 §3) that gives a clip decides it. The
// overflow clip is the border box with its outer radii, so the box's own
// borders stay visible, and it clips content only: the box's outer shadows
// and outline are painted outside it. The element whose overflow the
// viewport takes (CSS Overflow 3 §3.3) clips nothing itself.
#include "css/computed_style.h"
#include "color/css_text.h"
#include "paint/box_context.h"
#include "paint/clip_readers.h"
#include "paint/paint_values.h"
#include "paint/painter_chain.h"
#include "painter/viewport_overflow.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

struct BoxClip {
  ClipRegion region;
  bool overflow = false;  // the clip comes from "overflow"
};

BoxClip box_clip_region(const layout::LayoutBox& box, const css::ComputedStyle& style, Rect border_box, float em) {
  if (auto value = style.get(css::PropertyId::kClipPath)) {
    ClipRegion region = read_clip_path(*value, border_box, em);
    if (region.outcome != ClipOutcome::None) return {std::move(region)};
  }
  if (auto position = style.get(css::PropertyId::kPosition)) {
    const std::string_view p = trim_css(*position);
    auto clip = style.get(css::PropertyId::kClip);
    if (clip && (p == "fixed" || p == "absolute" || p == "relative")) {
      ClipRegion region = read_clip_rect(*clip, border_box, em);
      if (region.outcome != ClipOutcome::None) return {std::move(region)};
    }
  }
  if (!(box.node && box.node == viewport_overflow_element()) &&
      overflow_words_clip(style.get(css::PropertyId::kOverflow), style.get(css::PropertyId::kOverflowX),
                          style.get(css::PropertyId::kOverflowY))) {
    ClipRegion region{ClipOutcome::Clip, border_box, {}, std::nullopt};
    if (auto radius = style.get(css::PropertyId::kBorderRadius)) {
      region.radius = parse_border_radius(*radius, border_box.width, border_box.height, em);
    }
    return {std::move(region), true};
  }
  return {};
}

}  // namespace

void paint_clipped(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                   bool underline, PaintSink& out) {
  const css::ComputedStyle* style = box_style(box, styles);
  if (!style || continues_painted_element(box)) {
    paint_box(box, styles, color, font_size, underline, out);
    return;
  }
  BoxClip clip = box_clip_region(box, *style, border_box_of(box), font_size);
  ClipRegion& region = clip.region;
  switch (region.outcome) {
    case ClipOutcome::None:
      paint_box(box, styles, color, font_size, underline, out);
      return;
    case ClipOutcome::Nothing:
      return;
    case ClipOutcome::Clip: {
      PaintSink inner;
      if (!clip.overflow) {
        // A clip path or clip rectangle cuts every descendant, fixed or not.
        const EscapeScope fixed(EscapeKind::Fixed, nullptr);
        const EscapeScope absolute(EscapeKind::Absolute, nullptr);
        paint_box(box, styles, color, font_size, underline, inner);
        out.push(Clipped{std::move(inner.items), region.rect, region.radius, std::move(region.contour)});
        return;
      }
      PaintSink shadows, outline, escaped;
      {
        // The outermost overflow clip collects the fixed boxes inside it,
        // and the outermost since the nearest positioned ancestor the
        // absolute ones, unless the box is their containing block itself.
        PaintSink* const open_fixed = current_escape(EscapeKind::Fixed);
        const EscapeScope fixed(EscapeKind::Fixed, open_fixed ? open_fixed : &escaped);
        PaintSink* const open_absolute = current_escape(EscapeKind::Absolute);
        const EscapeScope absolute(EscapeKind::Absolute, holds_absolute_descendants(*style, false) ? nullptr
                                                         : open_absolute                           ? open_absolute
                                                                                                   : &escaped);
        paint_box(box, styles, color, font_size, underline, inner, UnclippedSinks{shadows, outline});
      }
      for (DisplayItem& item : shadows.items) out.push(std::move(item));
      out.push(Clipped{std::move(inner.items), region.rect, region.radius, std::move(region.contour)});
      for (DisplayItem& item : outline.items) out.push(std::move(item));
      for (DisplayItem& item : escaped.items) out.push(std::move(item));
      return;
    }
  }
}

}  // namespace paint
