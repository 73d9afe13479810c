// Fills and strokes of SVG shapes (SVG 2 §13.3, §13.5) and the linear and
// radial gradients of SVG 2 §14.2 and §14.3, with pad spreading, no focal
// point and no gradientTransform.
#include "layout/svg_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/svg_color.h"
#include "layout/svg_readers.h"

namespace layout {

namespace {

// Reads gradient and pattern references from the document and paints shapes with them, with plain
// colours and with strokes. The resolve functions turn a reference into plain data;
// paint_svg_shape then moves the outline by the shape's transform, fills it and strokes it. For
// gradients and patterns the bitmap rasterises the outline and a span sink supplies the pixels: it
// maps each pixel centre back into gradient or tile space and looks up the colour there. The sinks
// hold references to the bitmap and the paint, so they live only for one fill call.
bool is_identity(const Matrix2D& m) { return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0; }

// The product is truncated, not rounded: alpha 255 at opacity 0.5 gives 127.
uint8_t opacity_alpha(uint8_t alpha, float opacity) {
  return base::saturating_cast<uint8_t>(std::clamp(static_cast<float>(alpha) * opacity, 0.0f, 255.0f));
}

// A reference's id: trimmed, quotes around it and leading "#" removed.
std::string_view reference_id(std::string_view ref) {
  // The order matters: white space goes first, then quotes, then "#", so that '"#a"' comes down to
  // "a".
  ref = base::trim_white_space(ref);
  while (!ref.empty() && (ref.front() == '"' || ref.front() == '\'')) ref.remove_prefix(1);
  while (!ref.empty() && (ref.back() == '"' || ref.back() == '\'')) ref.remove_suffix(1);
  while (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  return ref;
}

bool is_gradient_tag(std::string_view tag) {
  return tag == "linearGradient" || tag == "lineargradient" || tag == "radialGradient" || tag == "radialgradient";
}

// A gradient coordinate: "%" signs dropped and the number divided by 100
// when the text holds one.
float gradient_coordinate(const dom::Document& doc, dom::NodeId node, std::string_view name, float fallback) {
  auto v = doc.get_attribute(node, name);
  if (!v) return fallback;
  std::string_view t = base::trim_white_space(*v);
  while (t.ends_with('%')) t.remove_suffix(1);
  auto n = css::parse_number(t);
  // Text that is missing or not a number gives the attribute's default, while "25%" gives 0.25.
  if (!n) return fallback;
  return v->find('%') != std::string_view::npos ? *n / 100 : *n;
}

// The stops must be non-empty and sorted by offset. Positions before the first or after the last
// stop take that stop's colour.
PackedRgba gradient_color_at(const std::vector<SvgGradientStop>& stops, float t) {
  if (t <= stops.front().offset) return stops.front().color;
  if (t >= stops.back().offset) return stops.back().color;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const float f = stops[i].offset, l = stops[i + 1].offset;
    // The first matching pair wins. With stops at 0, 0.5, 0.5 and 1, t = 0.5 ends the first pair
    // and gives the second stop's colour, and anything above 0.5 starts from the third, which
    // makes a sharp edge.
    if (!(f <= t && t <= l)) continue;
    // Two stops at practically the same offset would divide by zero, so the earlier colour is
    // used.
    const float e = std::fabs(l - f) < 1e-6f ? 0 : (t - f) / (l - f);
    const PackedRgba from = stops[i].color, to = stops[i + 1].color;
    auto channel = [&](int shift) {
      const float c0 = static_cast<float>((from >> shift) & 0xff), c1 = static_cast<float>((to >> shift) & 0xff);
      // With e in 0..1 the rounded sum lies between the two bytes, so it is
      // a number in 0..255, and rounding half up through double is exact.
      const float v = c0 + (c1 - c0) * e;
      // Halfway from 0 to 255 is 127.5, which becomes 128.
      return static_cast<PackedRgba>(static_cast<int32_t>(static_cast<double>(v) + 0.5)) << shift;
    };
    return channel(0) | channel(8) | channel(16) | channel(24);
  }
  return stops.back().color;  // t is NaN
}

// Colours each covered pixel from the gradient at its centre in viewBox
// units. The position along a row changes only with the column, so a
// gradient that runs straight down gives one colour per span, and one that
// runs straight across gives one colour per column for every row.
class GradientSpans final : public FillSpanSink {
 public:
  // `to_local` takes viewBox units back to the shape's own user space when
  // the shape is transformed; `box` is its bounding box there.
  GradientSpans(VectorBitmap& bitmap, const SvgGradient& g, float opacity, std::array<float, 4> box,
                std::optional<Matrix2D> to_local)
      : bitmap_(bitmap), g_(g), opacity_(opacity), box_(box),
        bw_(std::max(box[2] - box[0], 0.001f)), bh_(std::max(box[3] - box[1], 0.001f)), to_local_(to_local) {
    const auto& k = g_.coords;
    // Either matrix can mix x into y, so the shortcuts below hold only when neither is present.
    const bool straight = !g_.from_target && !to_local_;
    // With equal x ends the column has no influence on t. If the y ends are equal too, this case
    // wins and across_ stays false.
    vertical_ = !g_.radial && straight && k[2] - k[0] == 0;
    across_ = !g_.radial && straight && k[3] - k[1] == 0 && !vertical_;
  }

  void span(uint32_t row, uint32_t x0, uint32_t x1) override {
    const float yc = static_cast<float>(row) + 0.5f;
    if (to_local_) {
      // Both coordinates change along a row: each pixel on its own.
      if (size_t{row} * bitmap_.width * 4 + size_t{x1} * 4 > bitmap_.pixels.size()) return;
      // From pixels back to viewBox units: the offset comes off the pixel centre, then the scale
      // is divided out. Row 10 with offset 0.5 and scale 2 gives (10.5 - 0.5) / 2 = 5.
      const float vy = (yc - bitmap_.offset_y) / bitmap_.scale;
      for (uint32_t l = x0; l < x1; ++l) {
        const float vx = (static_cast<float>(l) + 0.5f - bitmap_.offset_x) / bitmap_.scale;
        const Matrix2D& m = *to_local_;
        float lx = m.a * vx + m.c * vy + m.e, ly = m.b * vx + m.d * vy + m.f;
        // Without user-space units the gradient is laid over the bounding box, so the point
        // becomes a fraction of it. bw_ and bh_ are at least 0.001, which keeps a flat box from
        // dividing by zero.
        if (!g_.user_space) lx = (lx - box_[0]) / bw_, ly = (ly - box_[1]) / bh_;
        const PackedRgba c = painted(color_at(lx, ly));
        if (rgba_alpha(c) != 0) bitmap_.blend_pixel(l, row, c);
      }
      bitmap_.mark_drawn(row, x0, x1);
      return;
    }
    if (vertical_ && std::isfinite(user_x(x0)) && std::isfinite(user_x(x1 - 1))) {
      // The column's term is zero for every finite position.
      const PackedRgba c = painted(color_at(user_x(x0), user_y(yc)));
      if (rgba_alpha(c) != 0) bitmap_.blend_span(row, x0, x1, c);
      return;
    }
    const float uy = user_y(yc);
    // The row's term is multiplied by a zero y difference, which vanishes only for a finite uy; an
    // infinite one would turn into NaN.
    const bool by_column = across_ && std::isfinite(uy);
    // The column tables are set up by the first span that needs them, so transformed shapes and
    // straight-down gradients do not normally allocate them. They stay valid for the sink's life
    // because bitmap, box and gradient do not change.
    if (column_known_.empty()) {
      column_colors_.assign(bitmap_.width, 0);
      column_xs_.assign(bitmap_.width, 0);
      column_known_.assign(bitmap_.width, 0);
    }
    // Without a clip an opaque colour simply replaces the pixel, so it can be written without
    // blending.
    const bool opaque_fast = !bitmap_.clip;
    uint8_t* const row_pixels = bitmap_.pixels.data() + size_t{row} * bitmap_.width * 4;
    // x1 is exclusive, so the span's last byte lies just before this sum. The product is formed in
    // size_t because a 32-bit one could wrap on a large bitmap.
    if (size_t{row} * bitmap_.width * 4 + size_t{x1} * 4 > bitmap_.pixels.size()) return;
    bitmap_.mark_drawn(row, x0, x1);
    for (uint32_t l = x0; l < x1; ++l) {
      PackedRgba c;
      if (by_column) {
        // The colour found for the first row that reaches this column serves the later rows as
        // well.
        if (!(column_known_[l] & kColorKnown)) {
          column_colors_[l] = painted(color_at(column_x(l), uy));
          column_known_[l] |= kColorKnown;
        }
        c = column_colors_[l];
      } else {
        c = painted(color_at(column_x(l), uy));
      }
      if (rgba_alpha(c) == 255 && opaque_fast) {
        uint8_t* p = row_pixels + size_t{l} * 4;
        // PackedRgba holds red in its lowest byte, then green, then blue, which is the byte order
        // of the bitmap.
        p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
        p[3] = 255;
      } else if (rgba_alpha(c) != 0) {
        bitmap_.blend_pixel(l, row, c);
      }
    }
  }

 private:
  float user_x(uint32_t l) const {
    const float ux = (static_cast<float>(l) + 0.5f - bitmap_.offset_x) / bitmap_.scale;
    return g_.user_space ? ux : (ux - box_[0]) / bw_;
  }
  // user_x of a column, worked out once per shape.
  float column_x(uint32_t l) {
    // Positions have their own flag because gradients that are not straight across reuse a
    // column's x but need a new colour in each row.
    if (!(column_known_[l] & kXKnown)) {
      column_xs_[l] = user_x(l);
      column_known_[l] |= kXKnown;
    }
    return column_xs_[l];
  }
  float user_y(float yc) const {
    const float uy = (yc - bitmap_.offset_y) / bitmap_.scale;
    return g_.user_space ? uy : (uy - box_[1]) / bh_;
  }
  // The gradient's colour at a pixel centre in gradient units.
  PackedRgba color_at(float ux, float uy) {
    // from_target is the inverse of the gradient's own transform. Moving the point back is
    // equivalent to moving the gradient, and the coordinates can stay as they were read.
    if (g_.from_target) {
      const Matrix2D& m = *g_.from_target;
      const float x = m.a * ux + m.c * uy + m.e, y = m.b * ux + m.d * uy + m.f;
      ux = x, uy = y;
    }
    float t;
    const auto& k = g_.coords;
    if (g_.radial) {
      const float rx = ux - k[0], ry = uy - k[1];
      // For a radial gradient the coordinates are centre x, centre y and radius, and t is the
      // distance from the centre in radii. The lower bound on the radius avoids a division by
      // zero.
      t = std::sqrt(rx * rx + ry * ry) / std::max(k[2], 0.001f);
    } else {
      const float dx = k[2] - k[0], dy = k[3] - k[1];
      // The point is projected on the line from start to end and divided by the squared length.
      // For x from 10 to 30 a point at x = 15 gives 5 * 20 / 400 = 0.25. With 0 as the first
      // argument, std::max also turns NaN into 0.
      t = std::max(0.0f, ((ux - k[0]) * dx + (uy - k[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f));
    }
    // A NaN from the radial branch passes through std::min in this argument order, and
    // gradient_color_at then gives it the last stop's colour.
    t = std::min(t, 1.0f);
    // Neighbouring pixels often share t: their colour is the one just computed.
    if (!(t == last_t_)) {
      last_t_ = t;
      last_color_ = gradient_color_at(g_.stops, t);
    }
    return last_color_;
  }
  // The colour with the opacity applied; alpha 0 paints nothing.
  PackedRgba painted(PackedRgba c) const { return with_alpha(c, opacity_alpha(rgba_alpha(c), opacity_)); }

  VectorBitmap& bitmap_;
  const SvgGradient& g_;
  float opacity_;
  // Smallest x, smallest y, largest x, largest y, in the shape's user space.
  std::array<float, 4> box_;
  float bw_, bh_;
  bool vertical_ = false, across_ = false;
  std::optional<Matrix2D> to_local_;
  // NaN equals nothing, itself included, so the first lookup cannot match and always computes a
  // colour.
  float last_t_ = NAN;
  PackedRgba last_color_ = 0;
  static constexpr uint8_t kColorKnown = 1, kXKnown = 2;
  std::vector<PackedRgba> column_colors_;  // straight across: every row's colour of a column
  std::vector<float> column_xs_;
  std::vector<uint8_t> column_known_;      // kColorKnown, kXKnown
};

// Paints each covered pixel from the pattern tile, wrapped in both directions.
class PatternSpans final : public FillSpanSink {
 public:
  PatternSpans(VectorBitmap& bitmap, const SvgPatternTile& tile, float opacity)
      : bitmap_(bitmap), tile_(tile), opacity_(opacity) {}
  void span(uint32_t row, uint32_t x0, uint32_t x1) override {
    if (size_t{row} * bitmap_.width * 4 + size_t{x1} * 4 > bitmap_.pixels.size()) return;
    const VectorBitmap& t = tile_.pixels;
    const Matrix2D& m = tile_.tile_from_device;
    const float yc = static_cast<float>(row) + 0.5f;
    for (uint32_t l = x0; l < x1; ++l) {
      const float xc = static_cast<float>(l) + 0.5f;
      // The matrix takes device pixel centres straight to tile pixels, with no separate viewBox
      // step.
      float u = m.a * xc + m.c * yc + m.e, v = m.b * xc + m.d * yc + m.f;
      // floor wraps negative positions the right way too: u = -3 with width 10 gives -3 + 10 = 7,
      // where a plain remainder would stay at -3.
      u -= std::floor(u / tile_.width) * tile_.width;
      v -= std::floor(v / tile_.height) * tile_.height;
      // Converting NaN or infinity to an integer is undefined, so such pixels are skipped before
      // the cast.
      if (!std::isfinite(u) || !std::isfinite(v)) continue;
      const auto tx = static_cast<int64_t>(u), ty = static_cast<int64_t>(v);
      // Rounding can lift a tiny negative u to exactly the tile width, and the tile's stated size
      // need not equal its pixel size, so the index is checked again.
      if (tx < 0 || ty < 0 || tx >= static_cast<int64_t>(t.width) || ty >= static_cast<int64_t>(t.height)) continue;
      const uint8_t* p = t.pixels.data() + (static_cast<size_t>(ty) * t.width + static_cast<size_t>(tx)) * 4;
      if (p[3] == 0) continue;
      const uint8_t a = opacity_alpha(p[3], opacity_);
      // The tile holds premultiplied-free RGBA as the bitmap does.
      bitmap_.blend_pixel(l, row, pack_rgba(p[0], p[1], p[2], a));
    }
    bitmap_.mark_drawn(row, x0, x1);
  }

 private:
  VectorBitmap& bitmap_;
  const SvgPatternTile& tile_;
  float opacity_;
};

// `subpaths` are in viewBox units, `local` the same before the shape's
// transform: the bounding box and the gradient live in the shape's own user
// space (SVG 2 §14.2, "gradientUnits").
void fill_with_gradient(VectorBitmap& bitmap, const FillPath& subpaths, const FillPath& local,
                        const SvgPaintState& state) {
  // The box starts inside out, so the first point sets all four sides.
  std::array<float, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  bool any = false;
  for (const auto& sub : local)
    for (const PointF& p : sub) {
      box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
      any = true;
    }
  // Without stops gradient_color_at would have nothing to read, and without points there is no
  // box.
  if (!any || state.gradient->stops.empty()) return;
  std::optional<Matrix2D> to_local;
  if (!is_identity(state.transform)) {
    // Pixels are mapped back through the inverse. A transform that flattens the shape to a line or
    // point has none, and then nothing is filled.
    to_local = inverse_affine(state.transform);
    if (!to_local) return;
  }
  // The box comes from the untransformed outline, while the spans below come from the transformed
  // one; to_local links the two.
  GradientSpans sink(bitmap, *state.gradient, state.opacity, box, to_local);
  bitmap.fill_path_spans(subpaths, state.even_odd, sink);
}

std::optional<PackedRgba> stroke_paint(const SvgPaintState& state) {
  // Written as a negated comparison, the test turns away a NaN width along with zero and negative
  // ones.
  if (!(state.stroke_width > 0) || !state.stroke) return std::nullopt;
  const uint8_t a = opacity_alpha(rgba_alpha(*state.stroke), state.opacity);
  if (a == 0) return std::nullopt;
  return with_alpha(*state.stroke, a);
}

}  // namespace

// For scale 2 and a shift of 10 in x, det is 4, a becomes 0.5 and e becomes -20 / 4 = -5. The
// point 14 then goes back to 0.5 * 14 - 5 = 2.
std::optional<Matrix2D> inverse_affine(const Matrix2D& m) {
  const float det = m.a * m.d - m.b * m.c;
  // A determinant this close to zero would blow the divisions up, so the matrix counts as having
  // no inverse.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
  return Matrix2D{m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
                  (m.b * m.e - m.a * m.f) / det};
}

void fill_with_pattern(VectorBitmap& bitmap, const FillPath& subpaths, const SvgPatternTile& tile, float opacity,
                       bool even_odd) {
  // PatternSpans divides by the tile's width and height. The negated comparisons also reject NaN.
  if (!(tile.width >= 1) || !(tile.height >= 1) || tile.pixels.width == 0 || tile.pixels.height <= 0) return;
  PatternSpans sink(bitmap, tile, opacity);
  bitmap.fill_path_spans(subpaths, even_odd, sink);
}

// `fill` must have at least four characters, the length of "url(", since substr throws on a
// shorter text. A missing or non-pattern target gives nullopt.
std::optional<dom::NodeId> resolve_svg_pattern_reference(const dom::Document& doc, std::string_view fill) {
  std::string_view ref = fill.substr(4);
  // If the closing bracket is missing, the rest of the text is taken as the reference.
  if (const size_t close = ref.find(')'); close != std::string_view::npos) ref = ref.substr(0, close);
  auto target = find_element_by_id(doc, doc.root(), reference_id(ref));
  if (!target || base::to_ascii_lower(doc.tag(*target)) != "pattern") return std::nullopt;
  return target;
}

// Subpaths and points keep their number and order, so indices into `closed` still fit the result.
FillPath transform_subpaths(const FillPath& subpaths, const SvgPaintState& state) {
  const Matrix2D& m = state.transform;
  FillPath out = subpaths;
  for (auto& sub : out)
    for (PointF& p : sub) p = {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
  return out;
}

void paint_svg_shape(VectorBitmap& bitmap, const FillPath& subpaths_in, const std::vector<uint8_t>& closed,
                     const SvgPaintState& state) {
  FillPath moved;
  const bool identity = is_identity(state.transform);
  if (!identity) moved = transform_subpaths(subpaths_in, state);
  // An untransformed outline is used in place, without a copy.
  const FillPath& subpaths = identity ? subpaths_in : moved;
  // A gradient takes precedence over a plain fill colour, and the stroke comes afterwards so that
  // it lies on top of either.
  if (state.gradient) {
    fill_with_gradient(bitmap, subpaths, subpaths_in, state);
  } else if (state.fill) {
    const uint8_t a = opacity_alpha(rgba_alpha(*state.fill), state.opacity);
    if (a != 0) bitmap.fill_path(subpaths, with_alpha(*state.fill, a), state.even_odd);
  }
  if (auto color = stroke_paint(state)) {
    const StrokeParams params{*color, state.stroke_width, state.dashes, state.caps};
    // A subpath with no entry in `closed` is stroked as a closed one.
    for (size_t j = 0; j < subpaths.size(); ++j)
      stroke_polyline(bitmap, subpaths[j], j < closed.size() ? closed[j] != 0 : true, params);
  }
}

// Points are stroked as one open line and no fill is made, whatever fill the state holds.
void stroke_svg_polyline(VectorBitmap& bitmap, const std::vector<PointF>& points, const SvgPaintState& state) {
  auto color = stroke_paint(state);
  if (!color) return;
  const StrokeParams params{*color, state.stroke_width, state.dashes, state.caps};
  if (is_identity(state.transform)) {
    stroke_polyline(bitmap, points, false, params);
    return;
  }
  // The points are wrapped as a single subpath to reuse the transform, so moved[0] exists.
  const FillPath moved = transform_subpaths(FillPath{points}, state);
  stroke_polyline(bitmap, moved[0], false, params);
}

// Only direct "stop" children count. The result is sorted as gradient_color_at requires, and is
// empty if there are none.
std::vector<SvgGradientStop> gradient_stops(const dom::Document& doc, dom::NodeId gradient) {
  std::vector<SvgGradientStop> stops;
  for (dom::NodeId child : doc.node(gradient).children) {
    if (!doc.node(child).is_element() || doc.tag(child) != "stop") continue;
    SvgGradientStop stop;
    if (auto off = svg_property(doc, child, "offset")) {
      std::string_view t = base::trim_white_space(*off);
      std::optional<float> v;
      if (t.ends_with('%')) {
        if (auto p = css::parse_number(t.substr(0, t.size() - 1))) v = *p / 100;
      } else {
        v = css::parse_number(t);
      }
      stop.offset = std::clamp(v.value_or(0.0f), 0.0f, 1.0f);
      // std::clamp lets NaN through because its comparisons are false, and a NaN offset would
      // break the ordering that the sort relies on.
      if (std::isnan(stop.offset)) stop.offset = 0;
    }
    const PackedRgba black = pack_rgba(0, 0, 0, 255);
    if (auto c = svg_property(doc, child, "stop-color")) stop.color = parse_svg_color(*c, black).value_or(black);
    // The opacity multiplies the alpha the colour already has, so it must come after stop-color:
    // alpha 128 at 0.5 gives 64.
    if (auto o = svg_property(doc, child, "stop-opacity"))
      if (auto v = css::parse_number(base::trim_white_space(*o)))
        stop.color = with_alpha(stop.color, opacity_alpha(rgba_alpha(stop.color), std::clamp(*v, 0.0f, 1.0f)));
    stops.push_back(stop);
  }
  // A stable sort keeps stops with equal offsets in document order, which decides the colour on
  // each side of a sharp edge.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const SvgGradientStop& a, const SvgGradientStop& b) { return a.offset < b.offset; });
  return stops;
}

// `fill` must be at least four characters long, as for patterns. A result that is present has at
// least one stop.
std::optional<SvgGradient> resolve_svg_paint_reference(const dom::Document& doc, std::string_view fill) {
  std::string_view ref = fill.substr(4);
  if (const size_t close = ref.find(')'); close != std::string_view::npos) ref = ref.substr(0, close);
  auto target = find_element_by_id(doc, doc.root(), reference_id(ref));
  if (!target || !is_gradient_tag(doc.tag(*target))) return std::nullopt;
  const dom::NodeId g = *target;
  SvgGradient out;
  // The mixed-case name is tried first and the all-lower-case spelling second; gradientTransform
  // below is handled the same way.
  auto units = doc.get_attribute_exact(g, "gradientUnits");
  if (!units) units = doc.get_attribute(g, "gradientunits");
  out.user_space = units && base::trim_white_space(*units) == "userSpaceOnUse";
  out.radial = doc.tag(g) == "radialGradient" || doc.tag(g) == "radialgradient";
  if (out.radial)
    out.coords = {gradient_coordinate(doc, g, "cx", 0.5f), gradient_coordinate(doc, g, "cy", 0.5f),
                  gradient_coordinate(doc, g, "r", 0.5f), 0};
  else
    out.coords = {gradient_coordinate(doc, g, "x1", 0), gradient_coordinate(doc, g, "y1", 0),
                  gradient_coordinate(doc, g, "x2", 1), gradient_coordinate(doc, g, "y2", 0)};
  auto transform = doc.get_attribute_exact(g, "gradientTransform");
  if (!transform) transform = doc.get_attribute(g, "gradienttransform");
  if (transform) {
    const Matrix2D m = parse_svg_transform(*transform);
    // An identity transform is left out, so the gradient keeps the row and column shortcuts of
    // GradientSpans.
    if (!(m == Matrix2D{})) out.from_target = inverse_affine(m);
  }
  out.stops = gradient_stops(doc, g);
  // A gradient with no stops of its own takes those of the element its href names. This goes one
  // step only, so gradients that refer to each other cannot cause a loop.
  if (out.stops.empty()) {
    auto href = doc.get_attribute(g, "href");
    if (!href) href = doc.get_attribute_exact(g, "xlink:href");
    if (href)
      if (auto other = find_element_by_id(doc, doc.root(), reference_id(*href))) out.stops = gradient_stops(doc, *other);
  }
  if (out.stops.empty()) return std::nullopt;
  return out;
}

}  // namespace layout
