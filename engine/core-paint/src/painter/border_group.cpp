// Group 5 of the box painter: the border (CSS Backgrounds 3 §4), by the most
// specialised way that applies: one antialiased ring for a rounded solid
// border, a gradient border image, dashes that follow rounded corners,
// mitred trapezoids for four solid sides of different colours, else one
// styled segment per side. A fieldset's top border runs through the middle
// of its legend and stops short of it (HTML §15.3.13).
#include <array>
#include <optional>
#include <string>

#include "color/css_text.h"
#include "paint/dash_border.h"
#include "paint/push_helpers.h"
#include "paint/styled_segment.h"
#include "painter/border_image.h"
#include "painter/box_groups.h"

namespace paint {

namespace {

// The gap left on each side of a legend.
constexpr float kLegendGap = 4;

const layout::LayoutBox* fieldset_legend(const layout::LayoutBox& box) {
  if (!box.tag || *box.tag != "fieldset") return nullptr;
  for (const layout::LayoutBox& child : box.children) {
    if (child.tag && *child.tag == "legend") return &child;
  }
  return nullptr;
}

// The border box, lowered to the middle of the legend.
Rect border_rect_below_legend(const Rect& b, const layout::LayoutBox* legend) {
  if (!legend) return b;
  const layout::Rect l = legend->border_box();
  const float d = std::fmax(l.y + 0.5f * l.height - b.y, 0.0f);
  return {b.x, b.y + d, b.width, std::fmax(b.height - d, 0.0f)};
}

bool top_style_is_solid(const BoxContext& ctx) {
  auto value = ctx.get(css::PropertyId::kBorderTopStyle);
  if (!value) return true;
  const std::string_view text = trim_css(*value);
  return text.empty() || text == "solid";
}

// Solid sides that do not share one colour meet on the diagonals of their
// corners (CSS Backgrounds 3 §4.4); a side of no width or no colour draws
// nothing, so a zero-size box between transparent sides is a triangle.
bool push_mitred_sides(const BoxContext& ctx, const Rect& r) {
  const float* edge = ctx.box.border;
  static constexpr std::array<const char*, 4> kSides = {"top", "right", "bottom", "left"};
  std::array<Color, 4> colors;
  int drawn = 0;
  for (int s = 0; s < 4; ++s) {
    if (!(edge[s] > 0)) continue;
    const std::string style = border_side_style_raw(ctx.style, kSides[s]);
    if (!style.empty() && style != "solid") return false;
    colors[s] = border_side_color(ctx.style, kSides[s], ctx.current_color);
    ++drawn;
  }
  if (drawn == 0) return false;
  // One colour all round (or on the only sides there are) looks the same
  // drawn as plain bands.
  std::optional<Color> shared;
  bool one_color = true;
  for (int s = 0; s < 4; ++s) {
    if (!(edge[s] > 0)) continue;
    if (!shared) shared = colors[s];
    else if (!(colors[s] == *shared)) one_color = false;
  }
  if (one_color) return false;
  const float right = r.x + r.width, bottom = r.y + r.height;
  const float ir = right - edge[layout::kRight], ib = bottom - edge[layout::kBottom];
  const float il = r.x + edge[layout::kLeft], it = r.y + edge[layout::kTop];
  const auto quad = [&](int s, Point a, Point b, Point c, Point d) {
    if (edge[s] > 0 && colors[s].a != 0) ctx.out.push(Polygon{{a, b, c, d}, colors[s]});
  };
  quad(layout::kTop, {r.x, r.y}, {right, r.y}, {ir, it}, {il, it});
  quad(layout::kRight, {right, r.y}, {right, bottom}, {ir, ib}, {ir, it});
  quad(layout::kBottom, {right, bottom}, {r.x, bottom}, {il, ib}, {ir, ib});
  quad(layout::kLeft, {r.x, bottom}, {r.x, r.y}, {il, it}, {il, ib});
  return true;
}

void push_styled_sides(const BoxContext& ctx, const Rect& r, const layout::LayoutBox* legend) {
  const float* edge = ctx.box.border;
  DisplayList& out = ctx.out.items;
  const auto side = [&](const char* name, bool horizontal, float cross, float thickness, float start, float length,
                        bool top_or_left) {
    paint_styled_segment(out, horizontal, cross, thickness, start, length,
                         border_side_color(ctx.style, name, ctx.current_color), border_side_style_raw(ctx.style, name),
                         top_or_left, border_side_color_is_current(ctx.style, name));
  };
  if (edge[layout::kTop] > 0) {
    const float t = edge[layout::kTop];
    if (legend) {
      const layout::Rect l = legend->border_box();
      const float gap_start = l.x - kLegendGap;
      if (r.x < gap_start) side("top", true, r.y, t, r.x, gap_start - r.x, true);
      const float resume = std::fmax(l.x + l.width + kLegendGap, r.x);
      if (r.x + r.width > resume) side("top", true, r.y, t, resume, r.x + r.width - resume, true);
    } else {
      side("top", true, r.y, t, r.x, r.width, true);
    }
  }
  if (edge[layout::kBottom] > 0) {
    side("bottom", true, r.y + r.height - edge[layout::kBottom], edge[layout::kBottom], r.x, r.width, false);
  }
  if (edge[layout::kLeft] > 0) side("left", false, r.x, edge[layout::kLeft], r.y, r.height, true);
  if (edge[layout::kRight] > 0) {
    side("right", false, r.x + r.width - edge[layout::kRight], edge[layout::kRight], r.y, r.height, false);
  }
}

}  // namespace

void paint_border_group(const BoxContext& ctx, bool drawn_with_background) {
  if (drawn_with_background) return;
  const layout::LayoutBox* legend = fieldset_legend(ctx.box);
  const Rect r = border_rect_below_legend(ctx.border_box, legend);
  if (!legend && ctx.rounded && ctx.uniform && top_style_is_solid(ctx)) {
    if (!ctx.box.no_decor) {
      ctx.out.push(RoundRing{ctx.border_box, ctx.radii, ctx.box.border[layout::kTop],
                             border_side_color(ctx.style, "top", ctx.current_color)});
    }
    return;
  }
  if (ctx.box.no_decor) return;
  if (push_border_image(ctx, r)) return;
  if (ctx.style_class == BorderStyleClass::Dashed || ctx.style_class == BorderStyleClass::Dotted) {
    DisplayList dashes = dash_border(r, ctx.box.border[layout::kTop], ctx.radii,
                                     border_side_color(ctx.style, "top", ctx.current_color),
                                     ctx.style_class == BorderStyleClass::Dotted);
    for (DisplayItem& item : dashes) ctx.out.push(std::move(item));
    return;
  }
  if (push_mitred_sides(ctx, r)) return;
  push_styled_sides(ctx, r, legend);
}

}  // namespace paint
