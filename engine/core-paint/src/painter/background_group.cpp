// Group 3 of the box painter: the background colour, the decoded background
// bitmap, the border ring of a rounded box with a uniform border, and the
// gradient layers (CSS Backgrounds 3 §3: the first-listed layer on top, the
// colour below every layer), or a text fill for background-clip: text.
#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/color_parse.h"
#include "paint/gradient_item.h"
#include "paint/keyword_readers.h"
#include "paint/paint_values.h"
#include "paint/push_helpers.h"
#include "painter/background_parts.h"
#include "painter/box_groups.h"
#include "painter/inline_runs.h"

namespace paint {

namespace {

struct BackgroundLayers {
  DisplayList items;  // bottom layer first
  std::optional<Color> shorthand_color;
};

// A rounded box with one solid-looking border width: the background and
// the ring share the padding box's geometry.
bool background_draws_ring(const BoxContext& ctx) {
  return ctx.style_class == BorderStyleClass::Other && ctx.rounded && ctx.uniform;
}

Radii radii_inside_border(const BoxContext& ctx) {
  const float t = ctx.box.border[layout::kTop];
  Radii inner = ctx.radii;
  for (Point& p : inner.c) {
    p.x = std::fmax(p.x - t, 0.0f);
    p.y = std::fmax(p.y - t, 0.0f);
  }
  return inner;
}

BackgroundLayers read_background_layers(const BoxContext& ctx) {
  BackgroundLayers layers;
  std::optional<std::string_view> value = ctx.get(css::PropertyId::kBackgroundImage);
  if (!value) value = ctx.get(css::PropertyId::kBackground);
  if (!value) return layers;
  const std::vector<std::string> pieces = split_css_list(*value);
  if (pieces.empty()) return layers;
  const std::string& last = pieces.back();
  if (last.find("gradient(") == std::string::npos && last.find("url(") == std::string::npos) {
    layers.shorthand_color = parse_css_color(trim_css(last));
  }
  Rect rect = ctx.border_box;
  Radii radii = ctx.radii;
  if (background_draws_ring(ctx)) {
    rect = ctx.padding_box;
    rect.width = std::fmax(rect.width, 0.0f);
    rect.height = std::fmax(rect.height, 0.0f);
    radii = radii_inside_border(ctx);
  }
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    if (auto item = gradient_item(trim_css(*piece), rect, radii)) layers.items.push_back(std::move(*item));
  }
  return layers;
}

std::optional<Gradient> gradient_fill_of(const DisplayItem& item) {
  if (const auto* g = std::get_if<LinearGradient>(&item.variant())) {
    return Gradient{GradientKind::Linear, g->rect, g->angle, g->stops};
  }
  if (const auto* g = std::get_if<RadialGradient>(&item.variant())) {
    return Gradient{GradientKind::Radial, g->rect, 0, g->stops};
  }
  if (const auto* g = std::get_if<ConicGradient>(&item.variant())) {
    return Gradient{GradientKind::Conic, g->rect, g->from_deg, g->stops};
  }
  return std::nullopt;
}

// background-clip: text (CSS Backgrounds 4 §2.1): the first gradient fills
// the box's glyphs instead of its background. The box painter puts the
// previous fill back when it leaves the box.
void clip_layers_to_text(const BoxContext& ctx, DisplayList& layers) {
  if (layers.empty()) return;
  std::optional<std::string_view> clip = ctx.get(css::PropertyId::kBackgroundClip);
  if (!clip) clip = ctx.get("-webkit-background-clip");
  if (!clip || !base::equals_ignore_ascii_case(trim_css(*clip), "text")) return;
  for (const DisplayItem& item : layers) {
    if (std::optional<Gradient> fill = gradient_fill_of(item)) {
      layers.clear();
      set_text_fill(std::move(fill));
      return;
    }
  }
}

std::optional<Color> background_color(const BoxContext& ctx, std::optional<Color> shorthand) {
  if (auto value = ctx.get(css::PropertyId::kBackgroundColor)) {
    const std::string_view text = trim_css(*value);
    if (base::equals_ignore_ascii_case(text, "currentcolor")) return ctx.current_color;
    if (auto color = parse_css_color(text)) return color;
  }
  return shorthand;
}

// A mask that is an image reference: the colour is not painted under it
// until the engine front end has decoded it into the mask bitmap.
bool has_url_mask(const BoxContext& ctx) {
  for (std::string_view name : {"mask-image", "-webkit-mask-image", "mask", "-webkit-mask"}) {
    if (auto value = ctx.get(name)) return value->find("url(") != std::string_view::npos;
  }
  return false;
}

// A table row's colour also lies under the part of each cell that spans
// below the row.
void push_row_spill(const BoxContext& ctx, Color color) {
  const float row_bottom = ctx.border_box.y + ctx.border_box.height;
  for (const layout::LayoutBox& cell : ctx.box.children) {
    const layout::Rect b = cell.border_box();
    const float excess = b.y + b.height - row_bottom;
    if (b.width > 0 && excess > 0.01f) ctx.out.push(SolidRect{{b.x, row_bottom, b.width, excess}, color});
  }
}

// A text fragment's rounded colour is its run's: one rounded rectangle over
// the element's fragments on the line, painted by the first of them, with
// the corners only where the element's box begins and ends (CSS Backgrounds
// 3 §5.4, box-decoration-break: slice, the initial value).
void push_rounded_colour(const BoxContext& ctx, Color color) {
  const InlineRun* run = inline_run_of(ctx.box);
  if (!run) {
    ctx.out.push(RoundRect{ctx.border_box, color, ctx.radii});
    return;
  }
  if (&ctx.box != run->first) return;
  const std::optional<std::string_view> value = ctx.get(css::PropertyId::kBorderRadius);
  Radii radii = parse_border_radius(value.value_or(""), run->rect.width, run->rect.height, ctx.em);
  if (!run->first_of_element) radii.c[0] = radii.c[3] = {0, 0};  // top left, bottom left
  if (!run->last_of_element) radii.c[1] = radii.c[2] = {0, 0};   // top right, bottom right
  ctx.out.push(RoundRect{run->rect, color, radii});
}

std::optional<BlendMode> background_blend_mode(const BoxContext& ctx) {
  auto value = ctx.get(css::PropertyId::kBackgroundBlendMode);
  if (!value) return std::nullopt;
  const std::string_view text = trim_css(*value);
  if (text.empty() || text == "normal") return std::nullopt;
  return parse_blend_mode(text);
}

}  // namespace

bool paint_background_group(const BoxContext& ctx) {
  BackgroundLayers layers = read_background_layers(ctx);
  clip_layers_to_text(ctx, layers.items);
  const bool suppressed = ctx.box.no_decor != 0;
  const bool ring_box = background_draws_ring(ctx);
  const bool has_bitmap = ctx.box.background_image.has_value();
  const std::optional<Color> color = background_color(ctx, layers.shorthand_color);
  const bool visible_color = color && color->a > 0;
  const bool has_layers = !layers.items.empty();

  bool ring = false;
  if (ctx.box.mask_image && !suppressed) {
    push_masked_background(ctx);
  } else if (visible_color && !has_url_mask(ctx) && !suppressed) {
    if (ring_box) {
      ctx.out.push(RoundRect{ctx.padding_box, *color, radii_inside_border(ctx)});
      ring = true;
    } else if (ctx.rounded) {
      push_rounded_colour(ctx, *color);
    } else {
      ctx.out.push(SolidRect{ctx.border_box, *color});
      if (ctx.box.tag && *ctx.box.tag == "tr") push_row_spill(ctx, *color);
    }
  } else if (ring_box && (has_layers || has_bitmap) && !suppressed) {
    ring = true;
  }
  if (has_bitmap && !suppressed) push_bitmap_background(ctx);
  if (ring) {
    ctx.out.push(RoundRing{ctx.border_box, ctx.radii, ctx.box.border[layout::kTop],
                           border_side_color(ctx.style, "top", ctx.current_color)});
  }
  const std::optional<BlendMode> mode = background_blend_mode(ctx);
  for (DisplayItem& item : layers.items) {
    if (mode) {
      DisplayList one;
      one.push_back(std::move(item));
      ctx.out.push(Blended{std::move(one), *mode});
    } else {
      ctx.out.push(std::move(item));
    }
  }
  return ring_box && (has_bitmap || has_layers || visible_color);
}

}  // namespace paint
