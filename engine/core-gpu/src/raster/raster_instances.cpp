// Instance records from display items.
#include "raster/raster_instances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace gpu {

namespace {

// Turns display items, glyph placements and layer settings into fixed-size records of four-float
// vectors. The item converters probe the variant for the kinds they handle and return nothing for
// the rest, so a caller can offer an item to one after another. Gradients and polygons vary in
// length, so their stops and points are appended to a vector the caller owns, and the record keeps
// a first index and a count into it. That vector has to stay in step with the records made from
// it. Integers are cast to float throughout, because the records hold nothing else.
Vec4 rect_of(const paint::Rect& r) { return {r.x, r.y, r.width, r.height}; }
// The horizontal component of each corner: the shaders draw circular corners.
Vec4 radius_of(const paint::Radii& r) { return {r.c[0].x, r.c[1].x, r.c[2].x, r.c[3].x}; }
// Scales 0 to 255 down to 0 to 1, so 51 becomes 0.2. Alpha is not multiplied into the colour,
// which stays straight.
Vec4 color_of(paint::Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Appends without clearing, so stops of earlier gradients keep their indices.
void add_stops(const std::vector<paint::GradientStop>& from, std::vector<GradientStopRecord>& stops) {
  for (const paint::GradientStop& s : from) stops.push_back({{s.position, 0, 0, 0}, color_of(s.color)});
}

}  // namespace

ViewportUniform viewport_uniform(uint32_t width, uint32_t height) {
  return {{static_cast<float>(width), static_cast<float>(height), 0, 0}};
}

std::optional<BoxInstance> box_instance(const paint::DisplayItem& item) {
  if (const auto* v = std::get_if<paint::SolidRect>(&item))
    return BoxInstance{rect_of(v->rect), {}, color_of(v->color), {}};
  if (const auto* v = std::get_if<paint::RoundRect>(&item))
    return BoxInstance{rect_of(v->rect), radius_of(v->radius), color_of(v->color), {}};
  if (const auto* v = std::get_if<paint::RoundRing>(&item))
    return BoxInstance{rect_of(v->rect), radius_of(v->radius), color_of(v->color), {1, v->inset, 0, 0}};
  // A border is a square-cornered ring: with width 3 the params are (1, 3, 0, 0) and the radii
  // stay zero.
  if (const auto* v = std::get_if<paint::Border>(&item))
    return BoxInstance{rect_of(v->rect), {}, color_of(v->color), {1, v->width, 0, 0}};
  return std::nullopt;
}

std::optional<ShadowInstance> shadow_instance(const paint::DisplayItem& item) {
  const auto* v = std::get_if<paint::BoxShadow>(&item);
  if (!v || v->inset) return std::nullopt;
  ShadowInstance s{rect_of(v->rect), radius_of(v->radius), color_of(v->color), {}, {}, {}};
  // The NaN test is needed because std::max(NaN, 0.5f) compares false and returns the NaN. A blur
  // of 0 gives 0.5, a blur of 8 stays 8.
  s.s0 = {std::isnan(v->blur) ? 0.5f : std::max(v->blur, 0.5f), v->knockout ? 1.0f : 0.0f, 0, 0};
  // Without a knockout both vectors stay zero, and the flag in s0 tells that apart from a real
  // rect.
  if (v->knockout) {
    s.krect = rect_of(v->knockout->rect);
    s.kradius = radius_of(v->knockout->radius);
  }
  return s;
}

std::optional<GradientInstance> gradient_instance(const paint::DisplayItem& item,
                                                  std::vector<GradientStopRecord>& stops) {
  // Read before any stop is appended: with 5 stops already stored and 3 in this gradient, the
  // record says first 5, count 3.
  const auto first = static_cast<float>(stops.size());
  if (const auto* v = std::get_if<paint::LinearGradient>(&item)) {
    add_stops(v->stops, stops);
    return GradientInstance{
        rect_of(v->rect), radius_of(v->radius), {0, v->angle, first, static_cast<float>(v->stops.size())}, {}};
  }
  // Kind 1 has no angle, so that slot is 0 and g1 carries the centre and the extent.
  if (const auto* v = std::get_if<paint::RadialGradient>(&item)) {
    add_stops(v->stops, stops);
    return GradientInstance{rect_of(v->rect),
                            radius_of(v->radius),
                            {1, 0, first, static_cast<float>(v->stops.size())},
                            {v->center.x, v->center.y, v->extent.x, v->extent.y}};
  }
  // Kind 2 puts its start angle, in degrees, in the slot the linear kind uses for its angle, and
  // needs only the centre in g1.
  if (const auto* v = std::get_if<paint::ConicGradient>(&item)) {
    add_stops(v->stops, stops);
    return GradientInstance{rect_of(v->rect),
                            radius_of(v->radius),
                            {2, v->from_deg, first, static_cast<float>(v->stops.size())},
                            {v->center.x, v->center.y, 0, 0}};
  }
  return std::nullopt;
}

// The destination span starts at the rect's corner truncated toward zero,
// as the CPU image loop places it (left of the page too), and is the
// truncated size wide and tall.
std::optional<ImageInstance> image_instance(const paint::DisplayItem& item) {
  const auto* v = std::get_if<paint::Image>(&item);
  // Written as !(v >= 1) so that NaN sizes draw nothing.
  if (!v || v->width == 0 || v->height == 0 || !(v->rect.width >= 1) || !(v->rect.height >= 1)) return std::nullopt;
  const paint::Rect& r = v->rect;
  // The exact rect travels beside the truncated span: x -2.7 and width 10.9 keep their values in
  // rect, while dims holds -2 and dst holds 10.
  return ImageInstance{rect_of(r),
                       radius_of(v->radius),
                       {static_cast<float>(v->width), static_cast<float>(v->height), std::trunc(r.x), std::trunc(r.y)},
                       {std::trunc(r.width), std::trunc(r.height), 0, 0}};
}

std::optional<GlyphInstance> glyph_instance(const paint::GlyphPlacement& glyph, uint32_t atlas_x,
                                           uint32_t atlas_y) {
  if (glyph.width == 0 || glyph.height == 0) return std::nullopt;
  // Packed with the first component in the lowest byte: 0x80FF0000 unpacks to (0, 0, 1, 0.502).
  const uint32_t c = glyph.color;
  return GlyphInstance{{static_cast<float>(glyph.x), static_cast<float>(glyph.y), static_cast<float>(glyph.width),
                        static_cast<float>(glyph.height)},
                       {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f},
                       {static_cast<float>(atlas_x), static_cast<float>(atlas_y), 0, 0}};
}

ClipInstance clip_instance(const paint::Rect& rect, const paint::Radii& radius, uint32_t width, uint32_t height) {
  return {rect_of(rect), radius_of(radius), {static_cast<float>(width), static_cast<float>(height), 0, 0}};
}

std::optional<XformInstance> xform_instance(const std::array<float, 6>& m, uint32_t width, uint32_t height, float x0,
                                           float y0) {
  const auto [a, b, c, d, e, f] = m;
  // The linear part maps x to a*x + c*y and y to b*x + d*y; its determinant divides the inverse
  // below, so a tiny one must be refused first.
  const float det = a * d - b * c;
  // Written so that a NaN determinant is refused too.
  if (!(std::fabs(det) >= 1e-6f)) return std::nullopt;
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  // Folded by component-wise min and max, where a NaN corner keeps the running value.
  Vec4 bbox{3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  // All four corners are mapped because rotation or skew can make any of them the extreme one.
  for (const auto& [x, y] : {std::pair{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}}) {
    const float X = a * x + c * y + e, Y = b * x + d * y + f;
    // Four separate tests, not else-if pairs: the first corner has to set both the minimum and the
    // maximum.
    if (X < bbox[0]) bbox[0] = X;
    if (Y < bbox[1]) bbox[1] = Y;
    if (X > bbox[2]) bbox[2] = X;
    if (Y > bbox[3]) bbox[3] = Y;
  }
  // The first two inverse terms give the layer x and the last two the y, once (e, f) is
  // subtracted. For m = [2, 0, 0, 2, 10, 20] and a 4 by 3 layer at the origin, the scale is 0.5
  // and the box (10, 20, 18, 26).
  return XformInstance{{d / det, -c / det, -b / det, a / det}, {e, f, w, h}, bbox, {x0, y0, 0, 0}};
}

FilterInstance filter_instance(uint32_t op_code, float value, float x, float y, uint32_t width, uint32_t height) {
  return {{static_cast<float>(op_code), value, 0, 0},
          {x, y, static_cast<float>(width), static_cast<float>(height)}};
}

// Both matrices are row-major, and i is copied as given, so the caller must pass the true inverse
// of h.
X3dInstance x3d_instance(const std::array<float, 9>& h, const std::array<float, 9>& i, uint32_t width,
                         uint32_t height, float x, float y) {
  return {{i[0], i[1], i[2], 0},
          {i[3], i[4], i[5], 0},
          {i[6], i[7], i[8], 0},
          {h[6], h[7], h[8], 0},
          {static_cast<float>(width), static_cast<float>(height), x, y}};
}

PolygonInstance polygon_instance(const paint::Polygon& polygon, std::vector<PointRecord>& points) {
  const float inf = std::numeric_limits<float>::infinity();
  // An empty polygon leaves this box inverted, with minimum above maximum, and a count of 0.
  Vec4 bbox{inf, inf, -inf, -inf};
  // Taken before the loop appends, so it indexes this polygon's first point.
  const auto first = static_cast<float>(points.size());
  for (const paint::Point& p : polygon.points) {
    points.push_back({{p.x, p.y, 0, 0}});
    // A NaN coordinate fails each comparison and leaves the box alone, though its point is still
    // stored and counted.
    if (p.x < bbox[0]) bbox[0] = p.x;
    if (p.y < bbox[1]) bbox[1] = p.y;
    if (p.x > bbox[2]) bbox[2] = p.x;
    if (p.y > bbox[3]) bbox[3] = p.y;
  }
  return {{first, static_cast<float>(polygon.points.size()), 0, 0}, color_of(polygon.color), bbox};
}

}  // namespace gpu
