// The transform stage of the painter chain (CSS Transforms 1 §6 and 2 §6):
// a projective wrapper when the parent's perspective or a perspective()
// function makes the box's plane tilt, else a planar one; uniform positive
// scales and translations are folded into the items instead of wrapping
// them. Both paths turn about "transform-origin" (the border-box centre by
// default).
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "layout/transform.h"
#include "paint/box_context.h"
#include "paint/box_transform.h"
#include "paint/item_edits.h"
#include "paint/length_readers.h"
#include "paint/painter_chain.h"
#include "paint/depth_projection.h"

namespace paint {

namespace {

struct TransformOrigin {
  float x = 0, y = 0, z = 0;
};

// "transform-origin" from the border-box centre: keywords set their axis,
// the first other token x, the next y, a third token z (3D only).
TransformOrigin read_transform_origin(const css::ComputedStyle& style, const Rect& b, float em, bool with_z) {
  TransformOrigin o{b.width * 0.5f + b.x, b.height * 0.5f + b.y, 0};
  auto value = style.get(css::PropertyId::kTransformOrigin);
  if (!value) return o;
  const LowerCopy lower(trim_css(*value));
  int index = 0, lengths = 0;
  for_each_css_token(lower.view(), [&](std::string_view token) {
    const int i = index++;
    if (token == "left") {
      o.x = b.x;
    } else if (token == "right") {
      o.x = b.x + b.width;
    } else if (token == "top") {
      o.y = b.y;
    } else if (token == "bottom") {
      o.y = b.y + b.height;
    } else if (token == "center") {
    } else if (i == 2) {
      if (auto v = resolve_length_trimmed(token, em, 0); v && with_z) o.z = *v;
    } else if (lengths == 0) {
      if (auto v = resolve_length_trimmed(token, em, b.width)) o.x = b.x + *v;
      lengths = 1;
    } else {
      if (auto v = resolve_length_trimmed(token, em, b.height)) o.y = b.y + *v;
      lengths = 2;
    }
    return true;
  });
  return o;
}

struct ChainArgs {
  const layout::LayoutBox& box;
  const css::StyleTable& styles;
  Color color;
  float font_size;
  bool underline;
};

void paint_next(const ChainArgs& a, PaintSink& out) {
  paint_filtered(a.box, a.styles, a.color, a.font_size, a.underline, out);
}

std::array<float, 2> project(const std::array<float, 9>& h, float x, float y) {
  const float px = h[0] * x + h[1] * y + h[2];
  const float py = h[3] * x + h[4] * y + h[5];
  const float w = h[6] * x + h[7] * y + h[8];
  if (std::fabs(w) < 1e-6f) return {px, py};
  return {px / w, py / w};
}

bool faces_away(const std::array<float, 9>& h, const Rect& b) {
  const auto p0 = project(h, b.x, b.y);
  const auto p1 = project(h, b.x + b.width, b.y);
  const auto p2 = project(h, b.x, b.y + b.height);
  const float ux = p1[0] - p0[0], uy = p1[1] - p0[1];
  const float vx = p2[0] - p0[0], vy = p2[1] - p0[1];
  return vx * uy > vy * ux;
}

float homography_det(const std::array<float, 9>& h) {
  return h[6] * (h[1] * h[5] - h[2] * h[4]) + (h[3] * (h[2] * h[7] - h[1] * h[8]) + h[0] * (h[4] * h[8] - h[5] * h[7]));
}

enum class Attempt3D { Painted, Skipped, Flat };

Attempt3D paint_projected(const ChainArgs& a, const css::ComputedStyle& style, const std::string& text,
                          const Rect& b, const std::optional<Perspective>& perspective, bool has_perspective,
                          PaintSink& out) {
  const std::optional<layout::Matrix4> m = layout::transform_to_matrix3d(text, a.font_size, b.width, b.height);
  if (!m) return Attempt3D::Flat;
  const TransformOrigin o = read_transform_origin(style, b, a.font_size, true);
  layout::Matrix4 h4 = layout::transform_about_origin(*m, o.x, o.y, o.z);
  if (perspective) {
    layout::Matrix4 p = layout::kIdentity4;
    if (perspective->distance > 0) p[11] = -1.0f / perspective->distance;
    h4 = layout::mat4_mul(layout::transform_about_origin(p, perspective->origin_x, perspective->origin_y, 0), h4);
  }
  if (!(std::fabs(h4[3]) > 1e-6f) && !(std::fabs(h4[7]) > 1e-6f) && !has_perspective) return Attempt3D::Flat;
  const std::array<float, 9> h = {h4[0], h4[4], h4[12], h4[1], h4[5], h4[13], h4[3], h4[7], h4[15]};
  if (auto backface = style.get(css::PropertyId::kBackfaceVisibility);
      backface && base::equals_ignore_ascii_case(trim_css(*backface), "hidden") && faces_away(h, b)) {
    return Attempt3D::Skipped;
  }
  // A singular homography (or a NaN one) shows nothing.
  if (!(std::fabs(homography_det(h)) >= 1e-12f)) return Attempt3D::Skipped;
  PaintSink inner;
  paint_next(a, inner);
  out.push(Transformed3D{std::move(inner.items), h});
  return Attempt3D::Painted;
}

}  // namespace

void paint_transformed(const layout::LayoutBox& box, const css::StyleTable& styles, Color color, float font_size,
                       bool underline, PaintSink& out) {
  const ChainArgs a{box, styles, color, font_size, underline};
  const css::ComputedStyle* style = box_style(box, styles);
  // A box that continues the element being painted is inside that
  // element's transform already.
  if (!style || continues_painted_element(box)) return paint_next(a, out);
  const std::string text = box_transform_text(*style);
  if (text.empty()) return paint_next(a, out);

  const Rect b = border_box_of(box);
  const std::optional<Perspective> perspective = current_perspective();
  const bool has_perspective = LowerCopy(text).view().find("perspective(") != std::string_view::npos;
  if (perspective || has_perspective) {
    const Attempt3D done = paint_projected(a, *style, text, b, perspective, has_perspective, out);
    if (done != Attempt3D::Flat) return;
  }

  const std::optional<layout::Matrix2D> m = layout::transform_to_matrix(text, font_size, b.width, b.height);
  if (!m) return paint_next(a, out);
  const TransformOrigin o = read_transform_origin(*style, b, font_size, false);
  const float e = ((m->e - o.x * m->a) - o.y * m->c) + o.x;
  const float f = ((m->f - o.x * m->b) - o.y * m->d) + o.y;
  const bool uniform = std::fabs(m->b) < 1e-4f && std::fabs(m->c) < 1e-4f && m->a > 0 && std::fabs(m->a - m->d) < 1e-4f;
  if (!uniform) {
    PaintSink inner;
    paint_next(a, inner);
    out.push(Transformed{std::move(inner.items), {m->a, m->b, m->c, m->d, e, f}});
    return;
  }
  // Boxes of the same element skip this stage, so the guard only matters
  // to callers that paint a box's chain again from inside it.
  if (box.node && transform_guard_contains(*box.node)) return paint_next(a, out);
  if (box.node) transform_guard_push(*box.node);
  const std::size_t first = out.items.size();
  paint_next(a, out);
  for (std::size_t i = first; i < out.items.size(); ++i) scale_translate_item(out.items[i], m->a, m->d, e, f);
  if (box.node) transform_guard_remove(*box.node);
}

}  // namespace paint
