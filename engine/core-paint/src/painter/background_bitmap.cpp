// The decoded background image as one tiled BgImage over the border box:
// its size (CSS Backgrounds 3 §3.9), repetition (§3.4, the one-keyword forms)
// and position (§3.6, one or two components, keywords of either axis first).
#include <algorithm>
#include <tuple>
#include <utility>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/paint_values.h"
#include "painter/background_parts.h"

namespace paint {

namespace {

// Up to the first two white-space tokens of `text`.
int first_two_tokens(std::string_view text, std::string_view (&tokens)[2]) {
  int count = 0;
  for_each_css_token(text, [&](std::string_view token) {
    tokens[count++] = token;
    return count < 2;
  });
  return count;
}

std::pair<float, float> background_tile_size(std::optional<std::string_view> value, float iw, float ih, float bw,
                                             float bh) {
  if (!value) return {iw, ih};
  const LowerCopy lower(trim_css(*value));
  const std::string_view text = lower.view();
  if (text == "auto") return {iw, ih};
  if (text == "contain" || text == "cover") {
    const float sx = bw / iw, sy = bh / ih;
    const float s = text == "contain" ? std::min(sx, sy) : std::max(sx, sy);
    return {iw * s, ih * s};
  }
  std::string_view tokens[2];
  const int count = first_two_tokens(text, tokens);
  const std::optional<float> w = bg_size_component(count > 0 ? std::optional(tokens[0]) : std::nullopt, bw);
  const std::optional<float> h = bg_size_component(count > 1 ? std::optional(tokens[1]) : std::nullopt, bh);
  if (w && h) return {*w, *h};
  if (w) return iw != 0 ? std::pair(*w, *w / iw * ih) : std::pair(iw, ih);
  if (h) return ih != 0 ? std::pair(*h / ih * iw, *h) : std::pair(iw, ih);
  return {iw, ih};
}

void read_background_repeat(std::optional<std::string_view> value, BgImage& item) {
  const LowerCopy lower(value ? trim_css(*value) : std::string_view("repeat"));
  const std::string_view text = lower.view();
  item.rep_x = text == "repeat" || text == "repeat-x";
  item.rep_y = text == "repeat" || text == "repeat-y";
}

void read_background_position(std::optional<std::string_view> value, float bw, float bh, BgImage& item) {
  const LowerCopy lower(value ? trim_css(*value) : std::string_view("0% 0%"));
  std::string_view tokens[2];
  const int count = first_two_tokens(lower.view(), tokens);
  std::string_view horizontal = count > 0 ? tokens[0] : "0%";
  std::string_view vertical = count > 1 ? tokens[1] : "50%";
  if (horizontal == "top" || horizontal == "bottom" || vertical == "left" || vertical == "right") {
    std::swap(horizontal, vertical);
  }
  item.pos_x = resolve_background_position(horizontal, bw, item.tile_w, true);
  item.pos_y = resolve_background_position(vertical, bh, item.tile_h, false);
}

}  // namespace

void push_bitmap_background(const BoxContext& ctx) {
  const layout::BoxBitmap& bitmap = *ctx.box.background_image;
  // An empty bitmap has nothing to tile.
  if (!bitmap.rgba || bitmap.width == 0 || bitmap.height == 0) return;
  const float iw = static_cast<float>(bitmap.width), ih = static_cast<float>(bitmap.height);
  const Rect& b = ctx.border_box;
  BgImage item;
  item.rect = b;
  item.width = bitmap.width;
  item.height = bitmap.height;
  item.rgba = PixelBuffer(bitmap.rgba);
  item.radius = ctx.radii;
  // Sized and positioned in the positioning area, painted over the border
  // box. A fixed background's area is the viewport, which background-origin
  // does not change (CSS Backgrounds 3 §3.8); it is left at the border box
  // here, where the viewport's origin is the page's.
  const std::optional<std::string_view> attachment = ctx.get(css::PropertyId::kBackgroundAttachment);
  const bool fixed = attachment && base::equals_ignore_ascii_case(trim_css(*attachment), "fixed");
  const Rect area =
      fixed ? b : background_origin_area(b, ctx.box.border, ctx.box.padding, ctx.get(css::PropertyId::kBackgroundOrigin));
  std::tie(item.tile_w, item.tile_h) =
      background_tile_size(ctx.get(css::PropertyId::kBackgroundSize), iw, ih, area.width, area.height);
  read_background_repeat(ctx.get(css::PropertyId::kBackgroundRepeat), item);
  read_background_position(ctx.get(css::PropertyId::kBackgroundPosition), area.width, area.height, item);
  item.pos_x += area.x - b.x;
  item.pos_y += area.y - b.y;
  ctx.out.push(std::move(item));
}

}  // namespace paint
