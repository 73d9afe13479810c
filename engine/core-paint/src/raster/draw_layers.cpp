// The layered items: each draws its list (or the backdrop) into a temporary
// canvas, works on it, and composites it back. Layer boxes are first cut to
// what can reach the canvas, by whole pixels so that no texel read changes:
// a tall page must not lose a filtered, masked or transformed element to the
// layer size limit.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "paint/coverage.h"
#include "paint/filters.h"
#include "paint/item_bounds.h"
#include "raster/draw_items.h"
#include "raster/pixel_store.h"

namespace paint::raster {

namespace {

// Longest layer side accepted on its own merits; cut_layer_side_ok may admit a longer one when the
// canvas itself is longer.
constexpr uint32_t kMaxLayerSidePixels = 20000;

// f32 to u32 with saturation: negative and NaN give 0.
uint32_t layer_side_u32(float v) {
  // Written as a negated comparison because NaN fails v > 0 and so lands here; casting NaN or a
  // negative float to an unsigned type is undefined.
  if (!(v > 0)) return 0;
  // 4294967040 is the largest float below 2^32. Saturating from there keeps the cast below in
  // range, and the saturated value then fails the layer size limit.
  if (v >= 4294967040.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}
// A side of 0 is refused as well, which is how a NaN size or an empty visible span ends a draw.
bool layer_side_ok(uint32_t side) { return side >= 1 && side <= kMaxLayerSidePixels; }
// The size test of a layer already cut to what reaches the canvas: a side no
// longer than the canvas's plus the margin passes too, so a tall page keeps
// its tall layers (the canvas's own pixel cap still bounds them).
bool cut_layer_side_ok(uint32_t side, uint32_t canvas_side, double margin) {
  // The sum is taken in double so that a large canvas side plus the margin cannot wrap. With a
  // canvas 30000 high and a margin of 6, a layer side of 30006 passes although it is over the
  // fixed limit, and 30007 does not.
  return layer_side_ok(side) || (side >= 1 && static_cast<double>(side) <= static_cast<double>(canvas_side) + margin);
}
uint32_t layer_index_u32(float v) { return layer_side_u32(v); }

RectBounds children_paint_bounds(std::span<const DisplayItem> items) {
  RectBounds b = RectBounds::empty();
  for (const DisplayItem& item : items) b.add(item_paint_bounds(item));
  return b;
}
// Strict comparisons make a box with a NaN edge count as having no area, so callers stop before
// they compute a size from it.
bool layer_bounds_have_area(const RectBounds& b) { return b.max_x > b.min_x && b.max_y > b.min_y; }

// Builds shifted copies and leaves the item's own list as it was. Callers pass the offset that
// takes page coordinates to layer coordinates.
DisplayList children_moved(std::span<const DisplayItem> items, float dx, float dy) {
  DisplayList out;
  out.reserve(items.size());
  for (const DisplayItem& item : items) out.push_back(translate_item(item, dx, dy));
  return out;
}

// Alpha is forced to 255 because callers hand the texel's own alpha to blend_into as coverage;
// packing it here too would bring it in twice. Red is the lowest byte.
uint32_t layer_texel_opaque(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | 0xFF000000u;
}

// Whole layer pixels [first, last) along one axis whose page positions
// origin + i can reach [lo, hi).
std::pair<int64_t, int64_t> layer_visible_span(double origin, double lo, double hi, uint32_t side) {
  // Rounding outward keeps pixels that are partly in reach. With origin -100.5, range 0 to 800 and
  // side 2000 the result is [100, 901). The argument order matters for NaN: std::max and std::min
  // return their first argument then, so an unknown limit falls back to 0 or to the full side.
  const double first = std::max(0.0, std::floor(lo - origin));
  const double last = std::min(static_cast<double>(side), std::ceil(hi - origin));
  // No overlap gives {0, 0}, never a reversed pair, so callers can subtract the ends and cast to
  // unsigned.
  if (!(first < last)) return {0, 0};
  return {static_cast<int64_t>(first), static_cast<int64_t>(last)};
}

// The corner coverage of clip and backdrop boxes at a pixel centre.
struct LayerCornerShape {
  bool uniform;
  // Taken from corner 0 alone, so it is meaningful only while uniform is true; other shapes must
  // go through radii.
  float ru;
  Radii radii;
  LayerCornerShape(const Rect& rect, const Radii& radius) : uniform(radii_uniform(radius)), radii(radius) {
    // The radius is held to half of the shorter side so that opposite corners cannot overlap: 30
    // on a 100 by 40 box becomes 20. A negative radius becomes 0.
    ru = std::max(std::min(std::min(radius.c[0].x, rect.width / 2), rect.height / 2), 0.0f);
  }
  // The circular corner of radius ru for a box (x, y, w, h).
  float uniform_coverage(float px, float py, float x, float y, float w, float h) const {
    // The arc matters only in the four corner squares, where both tests hold. Everywhere else the
    // result is 1, even outside the box, so callers must limit their loops to the box themselves.
    const bool cx = px < x + ru || px > x + w - ru, cy = py < y + ru || py > y + h - ru;
    if (!(cx && cy)) return 1;
    const float ccx = px < x + ru ? x + ru : x + w - ru, ccy = py < y + ru ? y + ru : y + h - ru;
    const float dx = px - ccx, dy = py - ccy;
    // Coverage falls from 1 to 0 over one pixel centred on the arc. With ru 10, a pixel centre
    // 10.2 from the corner's centre gets 0.3.
    return std::min(std::max(ru + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f), 1.0f);
  }
  float coverage(float px, float py, float x, float y, float w, float h) const {
    return uniform ? uniform_coverage(px, py, x, y, w, h) : rounded_rect_coverage(px, py, x, y, w, h, radii);
  }
};

}  // namespace

// The children are drawn untransformed into an upright layer. Then each canvas pixel in the
// destination box is mapped back through the inverse matrix and takes the one texel it lands in,
// so enlarging leaves no holes.
void draw_transformed(Canvas& canvas, const Transformed& t, std::span<const FontFace> faces, const TextSettings& s) {
  if (t.list.empty()) return;
  const auto [a, b, c, d, e, f] = t.m;
  // The matrix maps (x, y) to (a*x + c*y + e, b*x + d*y + f). The determinant covers the linear
  // part; e and f are subtracted before the inverse is applied.
  const float det = a * d - b * c;
  // A singular matrix shows nothing: skipped before any layer is made.
  if (!(std::fabs(det) >= 1e-6f)) return;
  const RectBounds cb = children_paint_bounds(t.list);
  if (!layer_bounds_have_area(cb)) return;
  // The 4 extra pixels are a border of two on each side. The same 2 returns in the origin, the
  // children's shift and the lookup, and all of these must change together.
  const uint32_t w = layer_side_u32(std::ceil(cb.max_x - cb.min_x + 4));
  const uint32_t h = layer_side_u32(std::ceil(cb.max_y - cb.min_y + 4));
  const float ia = d / det, ic = -c / det, ib = -b / det, id = a / det;
  // The canvas mapped back into layer coordinates, grown by the pad.
  const double ox = static_cast<double>(cb.min_x) - 2, oy = static_cast<double>(cb.min_y) - 2;
  double lo_x = INFINITY, hi_x = -INFINITY, lo_y = INFINITY, hi_y = -INFINITY;
  // An affine map turns the canvas into a parallelogram, so the extremes over its four corners
  // bound everything that can be seen.
  for (auto [px, py] : {std::pair{0.0, 0.0}, {double(canvas.width), 0.0}, {0.0, double(canvas.height)},
                        {double(canvas.width), double(canvas.height)}}) {
    const double qx = px - e, qy = py - f;
    const double u = qx * ia + qy * ic, v = qx * ib + qy * id;
    lo_x = std::min(lo_x, u), hi_x = std::max(hi_x, u), lo_y = std::min(lo_y, v), hi_y = std::max(hi_y, v);
  }
  const auto [c0, c1] = layer_visible_span(ox, lo_x - 2, hi_x + 2, w);
  const auto [r0, r1] = layer_visible_span(oy, lo_y - 2, hi_y + 2, h);
  const uint32_t lw = static_cast<uint32_t>(c1 - c0), lh = static_cast<uint32_t>(r1 - r0);
  // A margin of 6 is the two pixels added at either end plus up to two from rounding outward. A
  // span that misses the canvas has side 0 and is refused here, before anything is allocated.
  if (!cut_layer_side_ok(lw, canvas.width, 6) || !cut_layer_side_ok(lh, canvas.height, 6)) return;
  Canvas layer = Canvas::new_transparent(lw, lh);
  if (layer.empty()) return;
  // First the shift that puts the content two pixels inside the uncut layer, then minus the
  // columns and rows cut away. c0 and r0 are whole numbers, so cutting does not change where
  // content falls within a pixel.
  const DisplayList children =
      children_moved(t.list, (2 - cb.min_x) - static_cast<float>(c0), (2 - cb.min_y) - static_cast<float>(r0));
  draw_items_with(layer, children, faces, s);
  // The destination box: the layer's corners mapped forward.
  float min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  const float lx0 = (cb.min_x - 2) + static_cast<float>(c0), ly0 = (cb.min_y - 2) + static_cast<float>(r0);
  for (auto [px, py] : {std::pair{lx0, ly0}, {lx0 + float(lw), ly0}, {lx0, ly0 + float(lh)}, {lx0 + float(lw), ly0 + float(lh)}}) {
    const float X = a * px + c * py + e, Y = b * px + d * py + f;
    min_x = std::min(min_x, X), max_x = std::max(max_x, X), min_y = std::min(min_y, Y), max_y = std::max(max_y, Y);
  }
  // Bounds the loop to pixels the layer can touch. If the layer lands wholly off the canvas, the
  // start is not below the end and the loops do not run.
  const int32_t col0 = saturate_i32(std::max(std::floor(min_x), 0.0f));
  const int32_t col1 = std::min<int64_t>(saturate_i32(std::ceil(max_x)), canvas.width);
  const int32_t row0 = saturate_i32(std::max(std::floor(min_y), 0.0f));
  const int32_t row1 = std::min<int64_t>(saturate_i32(std::ceil(max_y)), canvas.height);
  for (int32_t y = row0; y < row1; ++y) {
    for (int32_t x = col0; x < col1; ++x) {
      // Sampling is at the pixel's centre. With a plain scale of 2, no offset, cb.min_x 10 and
      // nothing cut, column 30 gives 30.5, u 15.25 and lu 7.25, so texel 7, which holds page
      // column 15.
      const float qx = static_cast<float>(x) + 0.5f - e, qy = static_cast<float>(y) + 0.5f - f;
      const float u = qx * ia + qy * ic, v = qx * ib + qy * id;
      const float lu = u - (cb.min_x + -2.0f) - static_cast<float>(c0);
      const float lv = v - (cb.min_y + -2.0f) - static_cast<float>(r0);
      // Has to come before the casts: -0.5 would truncate to texel 0 and smear the edge outward.
      // NaN fails the test too.
      if (!(lu >= 0 && lu < static_cast<float>(lw) && lv >= 0 && lv < static_cast<float>(lh))) continue;
      const uint8_t* p = layer.pixels.data() + layer.byte_offset(static_cast<uint32_t>(lu), static_cast<uint32_t>(lv));
      if (p[3] != 0) blend_into(canvas, x, y, layer_texel_opaque(p), p[3]);
    }
  }
}

// The nine values are a row-major projective matrix: (x, y, 1) gives X and Y after division by the
// third component. The scheme is that of draw_transformed, but that divisor can reach zero or turn
// negative, so points behind the eye must be refused at each mapping.
void draw_transformed_3d(Canvas& canvas, const Transformed3D& t, std::span<const FontFace> faces,
                         const TextSettings& s) {
  if (t.list.empty()) return;
  const auto& h = t.h;
  const float det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                    h[2] * (h[3] * h[7] - h[4] * h[6]);
  if (!(std::fabs(det) >= 1e-12f)) return;
  const float k = 1 / det;
  // The adjugate times 1 / det, row-major like h. Rows 0 and 1 give the numerators of u and v, and
  // row 2 their common divisor.
  const std::array<float, 9> inv{(h[4] * h[8] - h[5] * h[7]) * k, (h[2] * h[7] - h[1] * h[8]) * k,
                                 (h[1] * h[5] - h[2] * h[4]) * k, (h[5] * h[6] - h[3] * h[8]) * k,
                                 (h[0] * h[8] - h[2] * h[6]) * k, (h[2] * h[3] - h[0] * h[5]) * k,
                                 (h[3] * h[7] - h[4] * h[6]) * k, (h[1] * h[6] - h[0] * h[7]) * k,
                                 (h[0] * h[4] - h[1] * h[3]) * k};
  const RectBounds cb = children_paint_bounds(t.list);
  if (!layer_bounds_have_area(cb)) return;
  const uint32_t w = layer_side_u32(std::ceil(cb.max_x - cb.min_x + 4));
  const uint32_t hh = layer_side_u32(std::ceil(cb.max_y - cb.min_y + 4));
  const float ox = cb.min_x - 2, oy = cb.min_y - 2;
  // When all four canvas corners map in front of the eye, the layer is cut
  // to the bounding box of the canvas mapped back.
  int64_t c0 = 0, c1 = w, r0 = 0, r1 = hh;
  {
    double lo_x = INFINITY, hi_x = -INFINITY, lo_y = INFINITY, hi_y = -INFINITY;
    // Once any corner fails, the corners' box no longer bounds what is visible, so the cut is
    // dropped as a whole and the full layer is kept.
    bool in_front = true;
    for (auto [px, py] : {std::pair{0.0f, 0.0f}, {float(canvas.width), 0.0f}, {0.0f, float(canvas.height)},
                          {float(canvas.width), float(canvas.height)}}) {
      const float z = inv[6] * px + inv[7] * py + inv[8];
      // A divisor near zero means the canvas point lies on the plane's horizon and has no finite
      // layer position.
      if (!(std::fabs(z) >= 1e-9f)) { in_front = false; break; }
      const float u = (inv[0] * px + inv[1] * py + inv[2]) / z, v = (inv[3] * px + inv[4] * py + inv[5]) / z;
      // The inverse also returns a finite point for places behind the eye. Mapping it forward
      // again and requiring a positive third component tells the two apart.
      if (!(h[6] * u + h[7] * v + h[8] > 0)) { in_front = false; break; }
      lo_x = std::min<double>(lo_x, u), hi_x = std::max<double>(hi_x, u), lo_y = std::min<double>(lo_y, v), hi_y = std::max<double>(hi_y, v);
    }
    // c0 to r1 keep the full ranges set above unless this runs.
    if (in_front) {
      std::tie(c0, c1) = layer_visible_span(ox, lo_x - 2, hi_x + 2, w);
      std::tie(r0, r1) = layer_visible_span(oy, lo_y - 2, hi_y + 2, hh);
    }
  }
  const uint32_t lw = static_cast<uint32_t>(c1 - c0), lh = static_cast<uint32_t>(r1 - r0);
  if (!layer_side_ok(lw) || !layer_side_ok(lh)) return;
  Canvas layer = Canvas::new_transparent(lw, lh);
  if (layer.empty()) return;
  // Drawn once, before sampling; the loops below read only the finished texels.
  draw_items_with(layer, children_moved(t.list, (2 - cb.min_x) - float(c0), (2 - cb.min_y) - float(r0)), faces, s);
  // Page position of the cut layer's first texel. Both the destination box and the texel lookup
  // measure from it.
  const float lox = ox + float(c0), loy = oy + float(r0);
  // Whole canvas by default. The box below narrows it only when all four layer corners lie in
  // front of the eye; otherwise the projected corners say nothing useful about the extent, and the
  // test on each sample does the work.
  int32_t col0 = 0, col1 = static_cast<int32_t>(canvas.width), row0 = 0, row1 = static_cast<int32_t>(canvas.height);
  {
    float min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
    bool behind = false;
    for (auto [px, py] : {std::pair{lox, loy}, {lox + float(lw), loy}, {lox, loy + float(lh)}, {lox + float(lw), loy + float(lh)}}) {
      const float wc = h[6] * px + h[7] * py + h[8];
      if (!(wc > 1e-4f)) { behind = true; break; }
      const float X = (h[0] * px + h[1] * py + h[2]) / wc, Y = (h[3] * px + h[4] * py + h[5]) / wc;
      min_x = std::min(min_x, X), max_x = std::max(max_x, X), min_y = std::min(min_y, Y), max_y = std::max(max_y, Y);
    }
    if (!behind) {
      col0 = saturate_i32(std::max(std::floor(min_x), 0.0f));
      col1 = static_cast<int32_t>(std::min<int64_t>(saturate_i32(std::ceil(max_x)), canvas.width));
      row0 = saturate_i32(std::max(std::floor(min_y), 0.0f));
      row1 = static_cast<int32_t>(std::min<int64_t>(saturate_i32(std::ceil(max_y)), canvas.height));
    }
  }
  for (int32_t y = row0; y < row1; ++y) {
    for (int32_t x = col0; x < col1; ++x) {
      uint32_t A = 0, R = 0, G = 0, B = 0;
      // Four samples at the quarter points smooth the edges. A sample that misses the layer adds
      // nothing to the sums but still counts in the division by 4.
      for (float sy : {0.25f, 0.75f}) {
        for (float sx : {0.25f, 0.75f}) {
          const float px = static_cast<float>(x) + sx, py = static_cast<float>(y) + sy;
          const float z = inv[6] * px + inv[7] * py + inv[8];
          if (!(std::fabs(z) >= 1e-9f)) continue;
          const float u = (inv[0] * px + inv[1] * py + inv[2]) / z, v = (inv[3] * px + inv[4] * py + inv[5]) / z;
          if (!(h[6] * u + h[7] * v + h[8] > 0)) continue;
          const float lu = u - lox, lv = v - loy;
          if (!(lu >= 0 && lu < float(lw) && lv >= 0 && lv < float(lh))) continue;
          const uint8_t* p = layer.pixels.data() + layer.byte_offset(static_cast<uint32_t>(lu), static_cast<uint32_t>(lv));
          if (p[3] == 0) continue;
          // Colours are weighted by alpha so that empty samples do not darken an edge. Two opaque
          // red samples and two misses give A 510 and R 130050: the colour stays 255 while the
          // alpha becomes 127. The largest sum, 4 * 255 * 255, fits easily in 32 bits.
          A += p[3], R += p[0] * uint32_t{p[3]}, G += p[1] * uint32_t{p[3]}, B += p[2] * uint32_t{p[3]};
        }
      }
      if (A == 0) continue;
      // Sums of 1 to 3 round down to nothing and are dropped.
      const uint32_t sa = A / 4;
      if (sa == 0) continue;
      uint8_t* d = canvas.pixels.data() + canvas.byte_offset(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      store_over(d, R / A, G / A, B / A, sa);
      // The id is written here beside store_over. Fainter pixels leave the id that was there.
      // Dividing the byte offset by 4 gives the pixel index.
      if (sa >= 13 && canvas.ids) (*canvas.ids)[canvas.byte_offset(x, y) / 4] = canvas.current_id;
    }
  }
}

// Filters run on the whole layer before it is composited, so blurs and shadows spread into its
// transparent border. The composite is a shift by whole layer rows and columns with no resampling.
void draw_filtered(Canvas& canvas, const Filtered& item, std::span<const FontFace> faces, const TextSettings& s) {
  if (item.list.empty()) return;
  float blur = 0, shadow = 0, shadow_blur = 0, shadow_offset = 0;
  bool seen_blur = false, seen_shadow = false;
  for (const FilterOp& op : item.ops) {
    // The pad is measured from the first blur and the first shadow in the list; the flags keep
    // later ones from replacing them.
    if (op.kind == FilterKind::Blur && !seen_blur) blur = op.amount, seen_blur = true;
    if (op.kind == FilterKind::DropShadow && !seen_shadow) {
      float m = std::fmax(std::fabs(op.dx), std::fabs(op.dy));
      if (std::isnan(m)) m = std::fabs(op.dx);
      shadow = m + op.blur, shadow_offset = m, shadow_blur = op.blur, seen_shadow = true;
    }
  }
  float reach_max = std::fmax(blur, shadow);
  // A blur of 4 with a shadow offset of 3 and blur of 6 gives max(4, 9) + 2 = 11. reach_max is NaN
  // only if both amounts are; the pad is then NaN too, the sides come out as 0 and the size test
  // ends the draw.
  float pad = std::isnan(reach_max) ? blur : std::max(std::ceil(reach_max) + 2, 2.0f);
  const RectBounds cb = items_bounds(item.list);
  if (!layer_bounds_have_area(cb)) return;
  const uint32_t w = layer_side_u32(std::ceil(cb.max_x - cb.min_x + 2 * pad));
  const uint32_t h = layer_side_u32(std::ceil(cb.max_y - cb.min_y + 2 * pad));
  // What reaches the canvas: three blur radii (three box passes per axis),
  // the shadow's offset and blur, and the pad.
  const double reach = 3.0 * std::max(0.0f, blur) + std::max(0.0f, shadow_offset) + 3.0 * std::max(0.0f, shadow_blur) + pad;
  const double ox = double(cb.min_x) - pad, oy = double(cb.min_y) - pad;
  // Content off the canvas is kept as far as reach, because a filter can still carry it into view.
  // Blur 4, shadow offset 3, shadow blur 6 and pad 11 make 12 + 3 + 18 + 11 = 44 pixels on each
  // side.
  const auto [c0, c1] = layer_visible_span(ox, -reach, double(canvas.width) + reach, w);
  const auto [r0, r1] = layer_visible_span(oy, -reach, double(canvas.height) + reach, h);
  const uint32_t lw = static_cast<uint32_t>(c1 - c0), lh = static_cast<uint32_t>(r1 - r0);
  if (!cut_layer_side_ok(lw, canvas.width, 2 * reach + 2) || !cut_layer_side_ok(lh, canvas.height, 2 * reach + 2)) return;
  Canvas layer = Canvas::new_transparent(lw, lh);
  if (layer.empty()) return;
  draw_items_with(layer, children_moved(item.list, (pad - cb.min_x) - float(c0), (pad - cb.min_y) - float(r0)), faces, s);
  // The false lets drop shadows through; the backdrop variant passes true.
  apply_filter_list(layer, item.ops, false);
  for (uint32_t row = 0; row < lh; ++row) {
    // Adds back the cut rows and the pad, the reverse of the children's shift. The row is tested
    // once here, while columns are left to blend_into.
    const int32_t y = saturate_i32(static_cast<float>(int64_t{row} + r0) + (cb.min_y - pad));
    if (y < 0 || static_cast<uint32_t>(y) >= canvas.height) continue;
    for (uint32_t col = 0; col < lw; ++col) {
      const uint8_t* p = layer.pixels.data() + layer.byte_offset(col, row);
      if (p[3] == 0) continue;
      const int32_t x = saturate_i32(static_cast<float>(int64_t{col} + c0) + (cb.min_x - pad));
      blend_into(canvas, x, y, layer_texel_opaque(p), p[3]);
    }
  }
}

// Works on the pixels already on the canvas, so the result depends on what was drawn before this
// item. The region is copied and filtered in full before the first write, since the last loop
// stores into the canvas it was copied from.
void draw_backdrop_filter(Canvas& canvas, const BackdropFilter& item) {
  const Rect& rect = item.rect;
  // The empty test is needed by the clamps below, whose upper bound would be -1 on a canvas
  // without rows or columns.
  if (!(rect.width >= 1) || !(rect.height >= 1) || canvas.empty()) return;
  float pad = 2;
  for (const FilterOp& op : item.ops) {
    if (op.kind == FilterKind::Blur) {
      // Widens the copied region so that the blur at the rect's edge reads real neighbours.
      pad = std::max(std::ceil(op.amount) + 2, 2.0f);
      break;
    }
  }
  // Rounded down to whole pixels so that layer texels and canvas pixels line up one to one in the
  // copy.
  const float x0 = std::floor(rect.x - pad), y0 = std::floor(rect.y - pad);
  const uint32_t w = layer_side_u32(std::ceil(rect.width + 2 * pad)), h = layer_side_u32(std::ceil(rect.height + 2 * pad));
  if (!layer_side_ok(w) || !layer_side_ok(h)) return;
  Canvas layer = Canvas::new_white(w, h);
  if (layer.empty()) return;
  const int64_t ix0 = saturate_i32(x0), iy0 = saturate_i32(y0);
  for (uint32_t r = 0; r < h; ++r) {
    // Positions off the canvas repeat its nearest edge pixel. Every texel is thus overwritten, and
    // the layer's initial white does not bleed into a blur near the canvas edge.
    const int64_t sy = std::clamp<int64_t>(int64_t{r} + iy0, 0, int64_t{canvas.height} - 1);
    for (uint32_t c = 0; c < w; ++c) {
      const int64_t sx = std::clamp<int64_t>(int64_t{c} + ix0, 0, int64_t{canvas.width} - 1);
      std::copy_n(canvas.pixels.data() + canvas.byte_offset(uint32_t(sx), uint32_t(sy)), 4,
                  layer.pixels.data() + layer.byte_offset(c, r));
    }
  }
  apply_filter_list(layer, item.ops, true);
  const LayerCornerShape shape(rect, item.radius);
  const int32_t col0 = saturate_i32(std::max(rect.x, 0.0f));
  const int32_t col1 = saturate_i32(std::ceil(std::min(rect.x + rect.width, float(canvas.width))));
  const int32_t row0 = saturate_i32(std::max(rect.y, 0.0f));
  const int32_t row1 = saturate_i32(std::ceil(std::min(rect.y + rect.height, float(canvas.height))));
  // The filtered backdrop mixes with the unfiltered one by the item's opacity.
  const float opacity = std::isnan(item.opacity) ? 0.0f : std::min(std::max(item.opacity, 0.0f), 1.0f);
  for (int32_t row = row0; row < row1; ++row) {
    for (int32_t col = col0; col < col1; ++col) {
      const float px = static_cast<float>(col) + 0.5f, py = static_cast<float>(row) + 0.5f;
      // Shapes the corners only; the straight edges come from the row and column limits, which
      // take in whole pixels.
      const float k = shape.coverage(px, py, rect.x, rect.y, rect.width, rect.height);
      if (!(k > 0)) continue;
      const uint32_t lc = layer_index_u32(static_cast<float>(col) - x0), lr = layer_index_u32(static_cast<float>(row) - y0);
      if (lc >= w || lr >= h) continue;
      float cov = std::min(std::max(k * 255, 0.0f), 255.0f);
      // The filtered colour is opaque and goes over the unfiltered pixel with this coverage, which
      // makes the mix. A corner coverage of 0.5 at opacity 0.5 gives 127.5 * 0.5, stored as 63.
      if (opacity != 1.0f) cov = cov * opacity;
      blend_into(canvas, col, row, layer_texel_opaque(layer.pixels.data() + layer.byte_offset(lc, lr)),
                 static_cast<uint8_t>(cov));
    }
  }
}

// The children are first composed together in a transparent layer, so the blend mode applies
// between the group and the canvas and not among the children.
void draw_blended(Canvas& canvas, const Blended& item, std::span<const FontFace> faces, const TextSettings& s) {
  if (item.list.empty()) return;
  RectBounds cb = items_bounds(item.list);
  // Cut to one pixel beyond the canvas on each side. A box running from -500 to 5000 on a canvas
  // 800 wide becomes -1 to 801.
  cb.min_x = std::max(cb.min_x, -1.0f), cb.min_y = std::max(cb.min_y, -1.0f);
  cb.max_x = std::min(cb.max_x, float(canvas.width) + 1), cb.max_y = std::min(cb.max_y, float(canvas.height) + 1);
  if (!layer_bounds_have_area(cb)) return;
  const uint32_t w = layer_side_u32(std::ceil(cb.max_x - cb.min_x + 2)), h = layer_side_u32(std::ceil(cb.max_y - cb.min_y + 2));
  if (!layer_side_ok(w) || !layer_side_ok(h)) return;
  Canvas layer = Canvas::new_transparent(w, h);
  if (layer.empty()) return;
  draw_items_with(layer, children_moved(item.list, 1 - cb.min_x, 1 - cb.min_y), faces, s);
  for (uint32_t row = 0; row < h; ++row) {
    const int32_t y = saturate_i32(cb.min_y - 1 + float(row));
    if (y < 0 || uint32_t(y) >= canvas.height) continue;
    for (uint32_t col = 0; col < w; ++col) {
      const uint8_t* p = layer.pixels.data() + layer.byte_offset(col, row);
      if (p[3] == 0) continue;
      const int32_t x = saturate_i32(cb.min_x - 1 + float(col));
      // Both axes are tested here because the next step reads the canvas directly and needs a
      // position inside it.
      if (x < 0 || uint32_t(x) >= canvas.width) continue;
      const uint8_t* b = canvas.pixels.data() + canvas.byte_offset(uint32_t(x), uint32_t(y));
      // The backdrop pixel is read before it is overwritten. Its alpha is already worked into the
      // mixed colour, so the layer's alpha serves as coverage.
      blend_into(canvas, x, y, blend_mix_color(b, p, item.mode), p[3]);
    }
  }
}

void draw_clipped(Canvas& canvas, const Clipped& item, std::span<const FontFace> faces, const TextSettings& s) {
  const Rect& rect = item.rect;
  if (!(rect.width >= 1) || !(rect.height >= 1)) return;
  // The rect is rounded outward and cut to the canvas.
  const float x0 = std::max(std::floor(rect.x), 0.0f), x1 = std::min(std::ceil(rect.x + rect.width), float(canvas.width));
  const float y0 = std::max(std::floor(rect.y), 0.0f), y1 = std::min(std::ceil(rect.y + rect.height), float(canvas.height));
  if (!(x0 < x1) || !(y0 < y1)) return;
  // The box lies inside the canvas, so it needs no size test of its own.
  const uint32_t w = layer_side_u32(x1 - x0), h = layer_side_u32(y1 - y0);
  const int32_t ix0 = saturate_i32(x0), iy0 = saturate_i32(y0);
  Canvas layer = Canvas::new_transparent(w, h);
  if (layer.empty()) return;
  // The shift is by whole pixels, so the children keep their position within a pixel and clipping
  // does not alter how they are rendered.
  draw_items_with(layer, children_moved(item.list, -float(ix0), -float(iy0)), faces, s);
  std::vector<Point> contour;
  // Points are made relative to the rect, like px and py below. Fewer than three points enclose
  // nothing, so the contour stays empty and no contour test is made.
  if (item.contour && item.contour->size() >= 3)
    for (const Point& p : *item.contour) contour.push_back({p.x - rect.x, p.y - rect.y});
  const LayerCornerShape shape(rect, item.radius);
  for (uint32_t row = 0; row < h; ++row) {
    for (uint32_t col = 0; col < w; ++col) {
      const float px = float(col) + float(ix0) + 0.5f - rect.x, py = float(row) + float(iy0) + 0.5f - rect.y;
      if (!contour.empty()) {
        bool inside = false;
        for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
          const Point pi = contour[i], pj = contour[j];
          // Even-odd rule: count the edges crossed to the right of the point. Comparing both ends
          // with the same strict test counts a shared vertex once and skips level edges, so the
          // divisor is never zero. The outcome is in or out, with no partial coverage along the
          // contour.
          if ((py < pi.y) != (py < pj.y) && (py - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x > px) inside = !inside;
        }
        if (!inside) continue;
      }
      float k = 1;
      if (!shape.uniform) {
        k = rounded_rect_coverage(px, py, 0, 0, rect.width, rect.height, item.radius);
      } else if (shape.ru > 0.5f) {
        k = shape.uniform_coverage(px, py, 0, 0, rect.width, rect.height);
      }
      if (!(k > 0)) continue;
      const uint8_t* p = layer.pixels.data() + layer.byte_offset(col, row);
      if (p[3] == 0) continue;
      // Corner coverage scales the texel's own alpha: 0.5 of 200 stores 100.
      const float cov = std::min(std::max(k * float(p[3]), 0.0f), 255.0f);
      blend_into(canvas, int32_t(col) + ix0, int32_t(row) + iy0, layer_texel_opaque(p), static_cast<uint8_t>(cov));
    }
  }
}

void draw_masked(Canvas& canvas, const Masked& item, std::span<const FontFace> faces, const TextSettings& s) {
  const Rect& rect = item.rect;
  // A mask without stops hides the item altogether; it does not count as "no mask".
  if (!(rect.width >= 1) || !(rect.height >= 1) || item.mask.stops.empty()) return;
  const uint32_t w = layer_side_u32(std::ceil(rect.width)), h = layer_side_u32(std::ceil(rect.height));
  // Only the part of the rect over the canvas is drawn.
  const auto [c0, c1] = layer_visible_span(rect.x, 0, canvas.width, w);
  const auto [r0, r1] = layer_visible_span(rect.y, 0, canvas.height, h);
  const uint32_t lw = uint32_t(c1 - c0), lh = uint32_t(r1 - r0);
  if (!cut_layer_side_ok(lw, canvas.width, 2) || !cut_layer_side_ok(lh, canvas.height, 2)) return;
  Canvas layer = Canvas::new_transparent(lw, lh);
  if (layer.empty()) return;
  // Texel 0 of the uncut layer sits exactly at rect.x, fraction included, and the composite below
  // adds the same rect.x back.
  draw_items_with(layer, children_moved(item.list, -rect.x - float(c0), -rect.y - float(r0)), faces, s);
  // Mask geometry comes from the full rect, not the cut layer, so the gradient does not move when
  // part of the rect is off the canvas.
  const LinearGradientLine line = LinearGradientLine::make(rect, item.mask.angle);
  const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  const float hw = rect.width / 2, hh = rect.height / 2;
  // Half the diagonal, so t reaches 1 at the rect's corners. For a 60 by 80 rect this is 50, and a
  // pixel 25 from the centre has t 0.5.
  const float radius = std::max(std::sqrt(hw * hw + hh * hh), 0.001f);
  for (uint32_t row = 0; row < lh; ++row) {
    for (uint32_t col = 0; col < lw; ++col) {
      const uint8_t* p = layer.pixels.data() + layer.byte_offset(col, row);
      if (p[3] == 0) continue;
      const float fc = float(int64_t{col} + c0), fr = float(int64_t{row} + r0);
      const float px = rect.x + fc + 0.5f, py = rect.y + fr + 0.5f;
      float t;
      if (item.mask.kind == MaskKind::Linear) {
        t = line.t(px, py);
      } else {
        const float dx = px - cx, dy = py - cy;
        t = std::min(std::max(std::sqrt(dx * dx + dy * dy) / radius, 0.0f), 1.0f);
      }
      // Only the gradient's alpha, the top byte, acts as the mask; its colours have no effect.
      const uint32_t m = gradient_color_at(item.mask.stops, t) >> 24;
      if (m == 0) continue;
      // Mask alpha 128 on texel alpha 100 gives 50.2, stored as 50.
      const float cov = float(m) * float(p[3]) / 255;
      blend_into(canvas, saturate_i32(rect.x + fc), saturate_i32(rect.y + fr), layer_texel_opaque(p),
                 static_cast<uint8_t>(std::min(std::max(cov, 0.0f), 255.0f)));
    }
  }
}

}  // namespace paint::raster
