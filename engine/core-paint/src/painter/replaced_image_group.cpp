// Group 10 of the box painter: a replaced element's decoded image fitted by
// object-fit (CSS Images 3 §5.5) and rounded by border-radius, or, without
// an image, its placeholder: a grey frame with the alternative text, or the
// alternative text alone when layout asks for it inline.
#include <cmath>

#include "color/css_text.h"
#include "paint/paint_values.h"
#include "painter/box_groups.h"

namespace paint {

namespace {

constexpr Color kPlaceholderFill{0xeb, 0xeb, 0xeb, 255};
constexpr Color kPlaceholderFrame{0xbe, 0xbe, 0xbe, 255};
constexpr Color kPlaceholderText{0x64, 0x64, 0x64, 255};
constexpr Color kInlineAltFrame{0xaa, 0xaa, 0xaa, 255};

// `fmin`/`fmax` of the two scales, the first when both are NaN.
float fit_scale(float a, float b, bool cover) {
  const float s = cover ? std::fmax(a, b) : std::fmin(a, b);
  return std::isnan(s) ? a : s;
}

Rect centred_image_rect(Rect box, float w, float h) {
  return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

void push_fitted_image(const BoxContext& ctx, const layout::BoxBitmap& bitmap) {
  const Rect box = ctx.content_box();
  std::string_view fit;
  Radii radius;
  if (ctx.style) {
    if (auto value = ctx.get(css::PropertyId::kObjectFit)) fit = trim_css(*value);
    // The em base is the raw used font size, 0 when layout set none.
    if (auto value = ctx.get(css::PropertyId::kBorderRadius)) {
      radius = parse_border_radius(*value, box.width, box.height, ctx.box.font_size);
    }
  }
  const float nw = static_cast<float>(bitmap.width);
  const float nh = static_cast<float>(bitmap.height);
  Image image{box, bitmap.width, bitmap.height, PixelBuffer(bitmap.rgba), radius};
  const bool sized = bitmap.width != 0 && bitmap.height != 0;
  const float sx = box.width / nw, sy = box.height / nh;
  bool clip = false;
  if (sized && (fit == "contain" || fit == "scale-down")) {
    float s = fit_scale(sx, sy, false);
    if (fit == "scale-down") s = std::fmin(s, 1.0f);
    image.rect = centred_image_rect(box, nw * s, nh * s);
  } else if (sized && fit == "cover") {
    const float s = fit_scale(sx, sy, true);
    image.rect = centred_image_rect(box, nw * s, nh * s);
    clip = true;
  } else if (sized && fit == "none") {
    image.rect = centred_image_rect(box, nw, nh);
    clip = true;
  }
  if (!clip) {
    ctx.out.push(std::move(image));
    return;
  }
  Clipped clipped;
  clipped.list.push_back(std::move(image));
  clipped.rect = box;
  ctx.out.push(std::move(clipped));
}

Text placeholder_text(std::string text, Rect rect, Color color, float size) {
  Text t;
  t.rect = rect;
  t.text = std::move(text);
  t.color = color;
  t.size = size;
  t.family = FontFamily::sans_serif();
  return t;
}

void push_placeholder(const BoxContext& ctx) {
  const Rect box = ctx.content_box();
  const auto& alt = ctx.box.paint_hint;
  if (!ctx.box.inline_alt) {
    ctx.out.push(SolidRect{box, kPlaceholderFill});
    ctx.out.push(Border{box, kPlaceholderFrame, 1});
    if (alt && box.height >= 14 && !trim_css(*alt).empty()) {
      ctx.out.push(placeholder_text(*alt, {box.x + 4, box.y + 2, box.width, box.height}, kPlaceholderText, 11));
    }
    return;
  }
  if (!alt) {
    ctx.out.push(Border{{box.x, box.y, std::fmin(box.width, 16.0f), std::fmin(box.height, 16.0f)}, kInlineAltFrame, 1});
    return;
  }
  const std::string_view trimmed = trim_css(*alt);
  if (trimmed.empty()) return;
  Text text = placeholder_text(std::string(trimmed), box, ctx.current_color, ctx.em);
  text.underline = ctx.underline_here;
  Clipped clipped;
  clipped.list.push_back(std::move(text));
  clipped.rect = box;
  ctx.out.push(std::move(clipped));
}

}  // namespace

BoxFlow paint_replaced_image_group(const BoxContext& ctx) {
  if (!ctx.box.replaced) return BoxFlow::Continue;
  if (ctx.box.image && ctx.box.image->rgba) {
    push_fitted_image(ctx, *ctx.box.image);
    return BoxFlow::ChildrenInOrderThenEnd;
  }
  push_placeholder(ctx);
  return BoxFlow::Continue;
}

}  // namespace paint
