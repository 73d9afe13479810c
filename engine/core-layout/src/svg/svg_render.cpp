// Inline SVG rendering: the output size, the viewBox mapping with the aspect
// ratio kept and the picture centred (SVG 2 §8.2, default
// preserveAspectRatio), the SVG's own style sheets, the element walk through
// groups, nested svg viewports (§8.3, clipped) and use references (§5.6),
// and the text pass drawn over the halved result.
#include "layout/svg_render.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"
#include "css/stylesheet.h"
#include "layout/svg_paint.h"
#include "layout/svg_readers.h"
#include "layout/svg_shapes.h"

namespace layout {

namespace {

// The element walk's bounds and the elements it is drawing: a "use" whose
// target is among them would draw itself again, so it draws nothing.
struct SvgWalk {
  const dom::Document& doc;
  // Not lowered when an element is left, so it bounds the total work, while `path` bounds the
  // depth. References to groups of references could otherwise turn a small document into a huge
  // number of draws.
  size_t visits = 0;
  int references = 0;  // "use" and nested "svg" levels
  int patterns = 0;    // pattern tiles being drawn, each inside the last
  std::vector<dom::NodeId> path;
};

std::optional<std::string_view> use_reference(const dom::Document& doc, dom::NodeId node) {
  auto ref = doc.get_attribute(node, "href");
  if (!ref) ref = doc.get_attribute_exact(node, "xlink href");
  if (!ref) ref = doc.get_attribute_exact(node, "xlink:href");
  return ref;
}

// The id is looked up from the document's root, so the target may lie outside the svg being drawn.
std::optional<dom::NodeId> use_target(const dom::Document& doc, dom::NodeId node) {
  auto ref = use_reference(doc, node);
  if (!ref) return std::nullopt;
  std::string_view id = base::trim_white_space(*ref);
  while (!id.empty() && id.front() == '#') id.remove_prefix(1);
  return find_element_by_id(doc, doc.root(), id);
}

// Entering one more element: false once a bound is reached.
bool enter_element(SvgWalk& walk, dom::NodeId node) {
  // On false nothing has been pushed, so the caller must return without popping the path.
  if (walk.visits >= kSvgMaxVisits || walk.path.size() >= static_cast<size_t>(kSvgMaxElementDepth)) return false;
  ++walk.visits;
  walk.path.push_back(node);
  return true;
}

// Draws elements in document order into a bitmap it only refers to, which must outlive the walk.
// Each level derives a new paint state from its parent's, so an element's settings reach its
// children but not its siblings.
class SvgShapeWalk {
 public:
  SvgShapeWalk(const dom::Document& doc, VectorBitmap& bitmap) : walk_{doc}, bitmap_(bitmap) {}
  void render(dom::NodeId node, const SvgPaintState& parent);
  void render_children(dom::NodeId node, const SvgPaintState& state) {
    for (dom::NodeId child : walk_.doc.node(node).children) render(child, state);
  }

 private:
  void render_nested_svg(dom::NodeId node, const SvgPaintState& state);
  void render_use(dom::NodeId node, const SvgPaintState& state);
  void paint_shape(dom::NodeId node, const SvgPaintState& state);
  void paint_pattern_fill(const FillPath& local, const SvgPaintState& state);

  SvgWalk walk_;
  VectorBitmap& bitmap_;
};

void SvgShapeWalk::render(dom::NodeId node, const SvgPaintState& parent) {
  const dom::Document& doc = walk_.doc;
  if (!doc.contains(node) || !doc.node(node).is_element()) return;
  if (!enter_element(walk_, node)) return;
  const SvgPaintState state = svg_element_state(doc, node, parent);
  // Only the containers named here are descended into. The children of other elements, such as
  // symbol, are not reached from here; those of a symbol are drawn through render_use.
  const std::string_view tag = doc.tag(node);
  if (tag == "a" || tag == "g" || tag == "switch")
    render_children(node, state);
  else if (tag == "svg")
    render_nested_svg(node, state);
  else if (tag == "use")
    render_use(node, state);
  else
    paint_shape(node, state);
  walk_.path.pop_back();
}

// The largest side of a pattern tile, in pixels, and how many tiles may be
// drawn one inside another (a pattern whose shapes use a pattern): four
// tiles of 4 MiB at most at a time.
constexpr float kMaxPatternTileSide = 1024;
constexpr int kMaxPatternNesting = 4;

// Missing or unreadable text gives the fallback. With `fraction` set a plain number is a share of
// the box, so 0.25 of a box 200 wide is 50 units; without it the number is the length itself.
float pattern_length(const dom::Document& doc, dom::NodeId node, std::string_view name, float fallback,
                     bool fraction, float box_length) {
  auto v = doc.get_attribute(node, name);
  if (!v) return fallback;
  const std::string_view t = base::trim_white_space(*v);
  if (t.ends_with('%')) {
    auto n = css::parse_number(t.substr(0, t.size() - 1));
    if (!n) return fallback;
    return fraction ? *n / 100 * box_length : *n / 100 * box_length;
  }
  auto n = parse_svg_length(t);
  if (!n) return fallback;
  return fraction ? *n * box_length : *n;
}

void SvgShapeWalk::paint_pattern_fill(const FillPath& local, const SvgPaintState& state) {
  const dom::Document& doc = walk_.doc;
  const dom::NodeId pattern = *state.pattern;
  // The walk over the tile's contents starts with an empty path, so a pattern that paints with
  // itself is not recognised as a repeat. These bounds are what ends that recursion.
  if (walk_.references >= kSvgMaxReferenceNesting || walk_.patterns >= kMaxPatternNesting) return;
  // The shape's bounding box in its own user space.
  float bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
  for (const auto& sub : local)
    for (const PointF& p : sub) bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y), bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
  // A shape without points leaves the box inverted and stops here. A flat box, such as that of a
  // horizontal line, passes.
  if (!(bx1 >= bx0) || !(by1 >= by0)) return;
  const float bw = bx1 - bx0, bh = by1 - by0;
  // The tile (SVG 2 §14.3.2): patternUnits objectBoundingBox by default,
  // patternContentUnits userSpaceOnUse by default.
  auto units = doc.get_attribute_exact(pattern, "patternUnits");
  if (!units) units = doc.get_attribute(pattern, "patternunits");
  const bool tile_in_box = !units || base::trim_white_space(*units) != "userSpaceOnUse";
  auto content_units = doc.get_attribute_exact(pattern, "patternContentUnits");
  if (!content_units) content_units = doc.get_attribute(pattern, "patterncontentunits");
  const bool content_in_box = content_units && base::trim_white_space(*content_units) == "objectBoundingBox";
  // In box units the origin is a share of the box counted from its corner: x = 0.1 for a box 200
  // wide starting at 50 gives 20 + 50 = 70.
  const float tx = pattern_length(doc, pattern, "x", 0, tile_in_box, bw) + (tile_in_box ? bx0 : 0);
  const float ty = pattern_length(doc, pattern, "y", 0, tile_in_box, bh) + (tile_in_box ? by0 : 0);
  const float tw = pattern_length(doc, pattern, "width", 0, tile_in_box, bw);
  const float th = pattern_length(doc, pattern, "height", 0, tile_in_box, bh);
  // A pattern without a width or height gets 0 and paints nothing. The negated comparisons also
  // turn away NaN.
  if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th)) return;
  Matrix2D pattern_transform;
  auto pt = doc.get_attribute_exact(pattern, "patternTransform");
  if (!pt) pt = doc.get_attribute(pattern, "patterntransform");
  if (pt) pattern_transform = parse_svg_transform(*pt);
  // Device pixels to pattern space: the bitmap's scale and offset, the
  // shape's transform, then the pattern's.
  const Matrix2D user_to_device{bitmap_.scale, 0, 0, bitmap_.scale, bitmap_.offset_x, bitmap_.offset_y};
  const Matrix2D pattern_to_device =
      multiply_affine(user_to_device, multiply_affine(state.transform, pattern_transform));
  auto device_to_pattern = inverse_affine(pattern_to_device);
  // A transform that flattens the plane, such as a scale of 0, cannot be inverted, so there is no
  // pattern position to look up for a device pixel.
  if (!device_to_pattern) return;
  // Tile pixels per pattern unit: the largest stretch of the map, bounded.
  const Matrix2D& m = pattern_to_device;
  // The longer image of the two unit axes: a map that scales x by 3 and y by 2 gets 3 tile pixels
  // per unit in both directions.
  float density = std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
  if (!(density > 0) || !std::isfinite(density)) return;
  // A tile 4096 units wide is held to 1024 / 4096 = 0.25 pixels per unit, so the size of the
  // buffer does not grow with the numbers in the document.
  density = std::min({density, kMaxPatternTileSide / tw, kMaxPatternTileSide / th});
  const auto pw = static_cast<uint32_t>(std::ceil(tw * density)), ph = static_cast<uint32_t>(std::ceil(th * density));
  if (pw == 0 || ph == 0) return;
  SvgPatternTile tile;
  tile.pixels = VectorBitmap::blank(pw, ph, 1);
  // The exact size is kept beside the rounded-up buffer: a tile 10.3 pixels wide has a buffer of
  // 11 pixels and a width of 10.3.
  tile.width = tw * density;
  tile.height = th * density;
  // Device pixel to pattern unit, then the same shift and scale that inner.transform starts with
  // below. The two must agree, or the contents would be looked up away from where they were drawn.
  tile.tile_from_device =
      multiply_affine(Matrix2D{density, 0, 0, density, -tx * density, -ty * density}, *device_to_pattern);
  // The contents, in tile pixels: pattern units shifted to the tile's
  // origin, scaled by the box when their units are the bounding box's.
  SvgPaintState inner = svg_root_state(state.current_color);
  inner.transform = Matrix2D{density, 0, 0, density, -tx * density, -ty * density};
  // The unit square is laid over the shape's box: a content x of 0.5 with a box 200 wide starting
  // at 50 becomes 150 pattern units.
  if (content_in_box) inner.transform = multiply_affine(inner.transform, Matrix2D{bw, 0, 0, bh, bx0, by0});
  {
    SvgShapeWalk tile_walk(doc, tile.pixels);
    // The tile has a walk of its own, so the counts are handed over: one level deeper in
    // references and patterns, and the visits so far. The visits are copied back afterwards, so
    // all patterns draw on one budget.
    tile_walk.walk_.references = walk_.references + 1;
    tile_walk.walk_.patterns = walk_.patterns + 1;
    tile_walk.walk_.visits = walk_.visits;
    tile_walk.render_children(pattern, inner);
    walk_.visits = tile_walk.walk_.visits;
  }
  const FillPath device = transform_subpaths(local, state);
  fill_with_pattern(bitmap_, device, tile, state.opacity, state.even_odd);
}

void SvgShapeWalk::paint_shape(dom::NodeId node, const SvgPaintState& state) {
  auto shape = svg_element_shape(walk_.doc, node);
  if (!shape) return;
  if (shape->filled && state.pattern) {
    paint_pattern_fill(shape->shape.subpaths, state);
    // The pattern is painted first so that the stroke lies over it. The copy has no pattern or
    // solid fill, which keeps the second pass from covering the tiles.
    SvgPaintState stroke_only = state;
    stroke_only.pattern.reset();
    stroke_only.fill.reset();
    paint_svg_shape(bitmap_, shape->shape.subpaths, shape->shape.closed, stroke_only);
    return;
  }
  if (shape->filled)
    paint_svg_shape(bitmap_, shape->shape.subpaths, shape->shape.closed, state);
  else
    stroke_svg_polyline(bitmap_, shape->shape.subpaths[0], state);
}

void SvgShapeWalk::render_nested_svg(dom::NodeId node, const SvgPaintState& state) {
  if (walk_.references >= kSvgMaxReferenceNesting) return;
  const dom::Document& doc = walk_.doc;
  const float x = svg_number_attribute(doc, node, "x"), y = svg_number_attribute(doc, node, "y");
  Matrix2D local{1, 0, 0, 1, x, y};
  auto width_attr = doc.get_attribute(node, "width"), height_attr = doc.get_attribute(node, "height");
  const std::optional<float> w = width_attr ? parse_svg_length(*width_attr) : std::nullopt;
  const std::optional<float> h = height_attr ? parse_svg_length(*height_attr) : std::nullopt;
  if (auto vb = svg_view_box(doc, node)) {
    const auto [vx, vy, vw, vh] = *vb;
    // A missing side is taken from the viewBox; with both missing the scale is 1.
    const float width = w.value_or(vw), height = h.value_or(vh);
    if (vw > 0 && vh > 0 && width > 0 && height > 0) {
      const float sx = width / vw, sy = height / vh;
      // The smaller ratio lets the whole picture fit: a 200 by 100 viewport with viewBox 0 0 50 50
      // has ratios 4 and 2, so s is 2 and the picture, now 100 wide, moves right by (200 - 100) /
      // 2 = 50.
      const float s = sy < sx ? sy : sx;
      local = {s, 0, 0, s, x + (width - vw * s) / 2 - vx * s, y + (height - vh * s) / 2 - vy * s};
    }
  }
  SvgPaintState inner = state;
  inner.transform = multiply_affine(state.transform, local);
  const std::optional<ClipRect> saved = bitmap_.clip;
  // Only a viewport with both sizes given is clipped. Its corners are in the parent's units, hence
  // state.transform rather than inner.transform.
  if (w && h) {
    const Matrix2D& m = state.transform;
    const PointF corners[4] = {{x, y}, {x + *w, y}, {x + *w, y + *h}, {x, y + *h}};
    // Inverted at first, so the first corner sets all four sides. The result is the upright box
    // around the corners, which is larger than the viewport itself when the parent is rotated.
    ClipRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PointF& c : corners) {
      const PointF d = bitmap_.to_device({m.a * c.x + m.c * c.y + m.e, m.b * c.x + m.d * c.y + m.f});
      box = {std::min(box[0], d.x), std::min(box[1], d.y), std::max(box[2], d.x), std::max(box[3], d.y)};
    }
    // Intersecting with the outer clip keeps a nested viewport from drawing outside the one around
    // it.
    if (saved)
      box = {std::max(box[0], (*saved)[0]), std::max(box[1], (*saved)[1]), std::min(box[2], (*saved)[2]),
             std::min(box[3], (*saved)[3])};
    bitmap_.clip = box;
  }
  ++walk_.references;
  render_children(node, inner);
  --walk_.references;
  // The following siblings need the outer clip again, so no return may be added between setting
  // the clip and this line.
  bitmap_.clip = saved;
}

void SvgShapeWalk::render_use(dom::NodeId node, const SvgPaintState& state) {
  if (walk_.references >= kSvgMaxReferenceNesting) return;
  const dom::Document& doc = walk_.doc;
  auto target = use_target(doc, node);
  if (!target) return;
  // A reference to an element being drawn (this use's own ancestor, or a
  // target further up the chain of uses) would never end.
  if (std::find(walk_.path.begin(), walk_.path.end(), *target) != walk_.path.end()) return;
  SvgPaintState moved = state;
  const float x = svg_number_attribute(doc, node, "x"), y = svg_number_attribute(doc, node, "y");
  // The offset is multiplied on the right and so counts in the units of the incoming transform:
  // under a scale of 2, x = 5 moves the content by 10.
  if (x != 0 || y != 0) moved.transform = multiply_affine(moved.transform, {1, 0, 0, 1, x, y});
  ++walk_.references;
  const std::string_view tag = doc.tag(*target);
  if (tag == "g" || tag == "symbol") {
    // enter_element is not called for this target, so it is put on the path by hand. A use inside
    // it that points back to it is then caught by the search above.
    walk_.path.push_back(*target);
    render_children(*target, moved);
    walk_.path.pop_back();
  } else {
    // Other targets go through render, which counts the visit and keeps the path itself.
    render(*target, moved);
  }
  --walk_.references;
}

// The text pass: one run per "text" and "tspan" element, drawn on the halved
// pixels through the painter; it enters only the elements the shape walk
// enters, so text kept in defs or symbol for reuse is not drawn in place.
class SvgTextWalk {
 public:
  SvgTextWalk(const dom::Document& doc, std::span<uint8_t> pixels, uint32_t w, uint32_t h, float scale, float ox,
              float oy, TextPainter& painter)
      : walk_{doc}, pixels_(pixels), w_(w), h_(h), scale_(scale), ox_(ox), oy_(oy), painter_(painter) {}
  // `baseline` is the parent's "dominant-baseline", which is inherited
  // (CSS Inline 3 §4.1).
  void draw(dom::NodeId node, const SvgPaintState& parent, TextBaseline baseline);

 private:
  void draw_run(dom::NodeId node, const SvgPaintState& state, TextBaseline baseline);

  // Separate from the shape walk's, so the visits spent on shapes do not count against the text.
  SvgWalk walk_;
  // A view only: the raster that owns these pixels must stay alive and keep its size during the
  // walk.
  std::span<uint8_t> pixels_;
  uint32_t w_, h_;
  float scale_, ox_, oy_;
  TextPainter& painter_;
};

// Joins only the direct text children; text in a tspan is left to that element's own run. White
// space at both ends is dropped and each inner stretch becomes one space, so "  a   b " gives "a
// b".
std::string collapsed_text(const dom::Document& doc, dom::NodeId node) {
  std::string joined;
  for (dom::NodeId child : doc.node(node).children)
    if (const std::string* t = doc.node(child).is_text() ? doc.node(child).text() : nullptr) joined += *t;
  std::string out;
  size_t i = 0;
  while (i < joined.size()) {
    while (i < joined.size() && (joined[i] == ' ' || joined[i] == '\t' || joined[i] == '\n' || joined[i] == '\r' ||
                                 joined[i] == '\f'))
      ++i;
    const size_t start = i;
    while (i < joined.size() && !(joined[i] == ' ' || joined[i] == '\t' || joined[i] == '\n' || joined[i] == '\r' ||
                                  joined[i] == '\f'))
      ++i;
    if (i > start) {
      if (!out.empty()) out += ' ';
      out.append(joined, start, i - start);
    }
  }
  return out;
}

void SvgTextWalk::draw_run(dom::NodeId node, const SvgPaintState& state, TextBaseline baseline) {
  const dom::Document& doc = walk_.doc;
  // Text needs a paint: a solid fill, or a gradient's first stop; the
  // opacity multiplies it as it does for shapes.
  std::optional<PackedRgba> color = state.fill;
  // A gradient that has stops takes precedence over the solid fill; one without stops leaves the
  // fill in place.
  if (state.gradient && !state.gradient->stops.empty()) color = state.gradient->stops.front().color;
  if (!color) return;
  // An alpha of 200 at opacity 0.5 gives 100. The clamp keeps the product within a byte when the
  // opacity lies outside 0 to 1.
  const uint8_t alpha =
      base::saturating_cast<uint8_t>(std::clamp(static_cast<float>(rgba_alpha(*color)) * state.opacity, 0.0f, 255.0f));
  if (alpha == 0) return;
  const std::string text = collapsed_text(doc, node);
  if (text.empty()) return;
  // A missing or unreadable property gives an empty optional, so each use below names its own
  // default.
  auto number = [&](std::string_view name, bool px) {
    auto v = svg_property(doc, node, name);
    if (!v) return std::optional<float>();
    return px ? parse_svg_length(*v) : css::parse_number(base::trim_white_space(*v));
  };
  const float size = number("font-size", true).value_or(16.0f);
  const float x = number("x", false).value_or(0.0f), y = number("y", false).value_or(0.0f);
  // Stays "left" for a missing or unknown anchor as well as for "start".
  std::string align = "left";
  if (auto anchor = svg_property(doc, node, "text-anchor")) {
    const std::string_view a = base::trim_white_space(*anchor);
    if (a == "end") align = "right";
    if (a == "middle") align = "center";
  }
  const std::string family = svg_property(doc, node, "font-family").value_or("sans-serif");
  // Positions go from user units to output pixels. The font size is held to at least 1 pixel
  // however far the scale shrinks it.
  painter_.fill_text(pixels_, w_, h_, text, x * scale_ + ox_, y * scale_ + oy_, std::max(size * scale_, 1.0f),
                     with_alpha(*color, alpha), align, family, baseline);
}

void SvgTextWalk::draw(dom::NodeId node, const SvgPaintState& parent, TextBaseline baseline) {
  const dom::Document& doc = walk_.doc;
  if (!doc.contains(node) || !doc.node(node).is_element()) return;
  const std::string_view tag = doc.tag(node);
  const bool text = tag == "text" || tag == "tspan";
  if (!text && tag != "a" && tag != "g" && tag != "switch" && tag != "svg") return;
  if (!enter_element(walk_, node)) return;
  const SvgPaintState state = svg_element_state(doc, node, parent);
  // `baseline` is passed by value, so a change reaches this element's run and its descendants but
  // not its siblings. An unknown keyword keeps the inherited one.
  if (auto value = svg_property(doc, node, "dominant-baseline"))
    baseline = dominant_baseline_keyword(*value).value_or(baseline);
  // The element's own text comes before its children, so a tspan is drawn over the text around it.
  if (text) draw_run(node, state, baseline);
  for (dom::NodeId child : doc.node(node).children) draw(child, state, baseline);
  walk_.path.pop_back();
}

// Falls back from the node's own viewBox to that of the first use's target, then to the output
// size. An svg that only refers to a symbol is thus scaled by the symbol's viewBox.
std::array<float, 4> render_view_box(const dom::Document& doc, dom::NodeId node, float width, float height) {
  if (auto vb = svg_view_box(doc, node)) return *vb;
  if (auto use = first_use_element(doc, node))
    if (auto target = use_target(doc, *use))
      if (auto vb = svg_view_box(doc, *target)) return *vb;
  // Written so that NaN also gives 1; the caller divides by these sides.
  auto at_least_one = [](float v) { return v >= 1 ? v : 1.0f; };
  return {0, 0, at_least_one(width), at_least_one(height)};
}

// One working buffer per thread, kept all zero between renders: a render
// then neither allocates nor clears more than the box it drew into. Large
// buffers are not kept.
constexpr size_t kSvgPooledWorkingBytes = size_t{2048} * 2048 * 4;

// One buffer per thread means that renders on different threads need no lock.
std::vector<uint8_t>& svg_working_pool() {
  thread_local std::vector<uint8_t> pool;
  return pool;
}

VectorBitmap take_working_bitmap(uint32_t width, uint32_t height, float scale) {
  const size_t bytes = size_t{width} * height * 4;
  if (bytes > kSvgPooledWorkingBytes) return VectorBitmap::blank(width, height, scale);
  VectorBitmap bitmap;
  // The swap leaves the pool empty while the buffer is in use. The resize zeroes only what it
  // adds, so older bytes are blank only because the last render gave them back that way.
  bitmap.pixels.swap(svg_working_pool());
  bitmap.pixels.resize(bytes);  // any growth is zeroed
  bitmap.width = width;
  bitmap.height = static_cast<int32_t>(height);
  bitmap.scale = scale;
  return bitmap;
}

// `bitmap` must be blank again.
void return_working_bitmap(VectorBitmap& bitmap) {
  // A buffer over the limit stays with the bitmap and is freed with it.
  if (bitmap.pixels.size() > kSvgPooledWorkingBytes) return;
  bitmap.pixels.swap(svg_working_pool());
}

uint32_t output_side(float v) {
  // 0.3 rounds to 0 and becomes 1, and 5000 becomes 4096, so the raster has at least one pixel and
  // a bounded size.
  const uint32_t side = base::saturating_cast<uint32_t>(std::round(v));
  return std::clamp<uint32_t>(side, 1, 4096);
}

}  // namespace

std::optional<dom::NodeId> first_use_element(const dom::Document& doc, dom::NodeId node) {
  // An explicit stack, so deep nesting does not use up the call stack. Children are pushed last to
  // first and therefore come off in document order; the starting node is tested too.
  std::vector<dom::NodeId> stack{node};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.node(n).is_element() && doc.tag(n) == "use") return n;
    const auto& children = doc.node(n).children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return std::nullopt;
}

void collect_svg_style_text(const dom::Document& doc, dom::NodeId node, std::string& buffer) {
  std::vector<dom::NodeId> stack{node};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    const dom::Node& record = doc.node(n);
    if (record.is_element() && doc.tag(n) == "style") {
      // The order of collection matters, since a later rule wins over an earlier one of equal
      // weight. The newline keeps the text of neighbouring nodes from running together.
      for (dom::NodeId child : record.children)
        if (doc.node(child).is_text()) buffer += *doc.node(child).text() + "\n";
      continue;
    }
    for (auto it = record.children.rbegin(); it != record.children.rend(); ++it) stack.push_back(*it);
  }
}

SvgRaster layout_svg(const dom::Document& doc, dom::NodeId node, float width, float height, PackedRgba current_color,
                     TextPainter* painter) {
  const uint32_t W = output_side(width), H = output_side(height);
  if (svg_view_box_disables_rendering(doc, node))
    return SvgRaster{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H * 4, 0)};
  const auto [vx, vy, vw, vh] = render_view_box(doc, node, width, height);
  // A named local, so it lasts until the function returns and covers both the shape walk and the
  // text walk.
  const SvgViewportScope viewport(vw, vh);
  const float ww = static_cast<float>(2 * W), wh = static_cast<float>(2 * H);
  const float sx = ww / vw, sy = wh / vh;
  // Shapes are drawn at twice the output size. For 300 by 150 and viewBox 0 0 100 100 the ratios
  // are 6 and 3, so s is 3 and offset_x is (600 - 300) / 2 = 150.
  const float s = sy < sx ? sy : sx;
  VectorBitmap bitmap = take_working_bitmap(2 * W, 2 * H, s);
  bitmap.offset_x = (ww - vw * s) / 2 - vx * s;
  bitmap.offset_y = (wh - vh * s) / 2 - vy * s;

  std::string style_text;
  collect_svg_style_text(doc, node, style_text);
  // Set before any element state is computed, and also when there is no style text, so that the
  // rules of an earlier render do not carry over.
  set_svg_style_rules(base::trim_white_space(style_text).empty() ? css::Stylesheet{}
                                                                 : css::parse_stylesheet_unbounded(style_text));
  const SvgPaintState root = svg_root_state(current_color);
  {
    SvgShapeWalk walk(doc, bitmap);
    const SvgPaintState own = svg_element_state(doc, node, root);
    // The root's children are rendered directly. Passing the root to render would treat it as a
    // nested svg and apply its viewBox a second time.
    walk.render_children(node, own);
  }
  // This also clears the working pixels, so it must come before the buffer goes back to the pool.
  SvgRaster out{W, H, downsample_half_drawn_and_clear(bitmap, W, H)};
  return_working_bitmap(bitmap);
  if (painter) {
    // Text goes straight onto the halved pixels, hence half the scale and offsets: 100 pixels for
    // a viewBox 50 wide gives s = 4 and a text scale of 2. Only the pixels went back to the pool,
    // so the bitmap's offsets can still be read.
    SvgTextWalk text(doc, out.pixels, W, H, s / 2, bitmap.offset_x / 2, bitmap.offset_y / 2, *painter);
    text.draw(node, root, TextBaseline::kAlphabetic);
  }
  return out;
}

SvgRaster layout_svg_root(const dom::Document& doc, dom::NodeId node, float width, float height,
                          PackedRgba current_color) {
  // Without a painter the text pass is skipped and only shapes are drawn.
  return layout_svg(doc, node, width, height, current_color, nullptr);
}

}  // namespace layout
