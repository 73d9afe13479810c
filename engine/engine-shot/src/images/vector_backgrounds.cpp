// SVG backgrounds drawn at the size their box gives them: background-size
// resolved against what the image says of its own size (CSS Backgrounds 3
// §3.9, CSS Images 3 §5.2), then the image rendered at that size, which the
// painter then tiles at one to one.
#include <cmath>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/computed_style.h"
#include "layout/block_layout.h"
#include "paint/paint_values.h"
#include "shot/box_images.h"

namespace shot {

namespace {

// Contain or cover of a ratio in the area; the area itself without a ratio.
std::pair<float, float> fit_ratio(std::optional<float> ratio, float bw, float bh, bool cover) {
  if (!ratio || !(*ratio > 0) || !(bw > 0) || !(bh > 0)) return {bw, bh};
  const bool wider = *ratio > bw / bh;
  if (wider != cover) return {bw, bw / *ratio};
  return {bh * *ratio, bh};
}

// The first two white-space separated tokens.
std::vector<std::string_view> first_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size() && out.size() < 2) {
    while (i < text.size() && base::is_ascii_space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !base::is_ascii_space(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

bool is_auto(std::string_view token) { return base::equals_ignore_ascii_case(token, "auto"); }

}  // namespace

std::pair<float, float> background_concrete_size(std::optional<std::string_view> size, const SvgIntrinsic& image,
                                                 float bw, float bh) {
  std::string_view text = size ? base::trim_white_space(*size) : std::string_view("auto");
  if (const size_t comma = text.find(','); comma != std::string_view::npos)
    text = base::trim_white_space(text.substr(0, comma));
  if (base::equals_ignore_ascii_case(text, "contain")) return fit_ratio(image.ratio, bw, bh, false);
  if (base::equals_ignore_ascii_case(text, "cover")) return fit_ratio(image.ratio, bw, bh, true);
  const std::vector<std::string_view> tokens = first_tokens(text);
  const std::optional<std::string_view> first = tokens.empty() ? std::nullopt : std::optional(tokens[0]);
  const std::optional<std::string_view> second = tokens.size() > 1 ? std::optional(tokens[1]) : std::nullopt;
  std::optional<float> w = first && !is_auto(*first) ? paint::bg_size_component(first, bw) : std::nullopt;
  std::optional<float> h = second && !is_auto(*second) ? paint::bg_size_component(second, bh) : std::nullopt;
  if (w && h) return {*w, *h};
  // One side given: the other from the ratio, else the image's own, else the area's.
  if (w) return {*w, image.ratio ? *w / *image.ratio : image.height.value_or(bh)};
  if (h) return {image.ratio ? *h * *image.ratio : image.width.value_or(bw), *h};
  // auto auto: the image's own size, a missing side from the ratio or the area.
  if (image.width && image.height) return {*image.width, *image.height};
  if (image.width) return {*image.width, image.ratio ? *image.width / *image.ratio : bh};
  if (image.height) return {image.ratio ? *image.height * *image.ratio : bw, *image.height};
  return fit_ratio(image.ratio, bw, bh, false);
}

void redraw_vector_backgrounds(layout::LayoutBox& root, const css::StyleTable& styles, const SessionImageMap& images) {
  bool any = false;
  for (const auto& [node, image] : images) any = any || image.svg_text;
  if (!any) return;
  std::vector<layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    layout::LayoutBox* box = stack.back();
    stack.pop_back();
    for (auto child = box->children.rbegin(); child != box->children.rend(); ++child) stack.push_back(&*child);
    if (!box->node) continue;
    const auto it = images.find(*box->node);
    if (it == images.end() || !it->second.svg_text) continue;
    const css::ComputedStyle* style = layout::style_of(styles, *box);
    if (!style) continue;
    const layout::Rect b = box->border_box();
    const std::optional<std::string_view> attachment = style->get(css::PropertyId::kBackgroundAttachment);
    const bool fixed = attachment && base::equals_ignore_ascii_case(base::trim_white_space(*attachment), "fixed");
    const paint::Rect area =
        fixed ? paint::Rect{b.x, b.y, b.width, b.height}
              : paint::background_origin_area({b.x, b.y, b.width, b.height}, box->border, box->padding,
                                              style->get(css::PropertyId::kBackgroundOrigin));
    if (!(area.width >= 1) || !(area.height >= 1)) continue;
    const SvgIntrinsic intrinsic = svg_intrinsic_sizing(*it->second.svg_text);
    const auto [w, h] =
        background_concrete_size(style->get(css::PropertyId::kBackgroundSize), intrinsic, area.width, area.height);
    if (!(w >= 1) || !(h >= 1)) continue;
    if (auto drawn = rasterize_svg_at(*it->second.svg_text, std::round(w), std::round(h)))
      box->background_image = layout::BoxBitmap{drawn->pixels, drawn->width, drawn->height};
  }
}

}  // namespace shot
