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
  size_t visits = 0;
  int references = 0;  // "use" and nested "svg" levels
  std::vector<dom::NodeId> path;
};

std::optional<std::string_view> use_reference(const dom::Document& doc, dom::NodeId node) {
  auto ref = doc.get_attribute(node, "href");
  if (!ref) ref = doc.get_attribute_exact(node, "xlink href");
  if (!ref) ref = doc.get_attribute_exact(node, "xlink:href");
  return ref;
}

std::optional<dom::NodeId> use_target(const dom::Document& doc, dom::NodeId node) {
  auto ref = use_reference(doc, node);
  if (!ref) return std::nullopt;
  std::string_view id = base::trim_white_space(*ref);
  while (!id.empty() && id.front() == '#') id.remove_prefix(1);
  return find_element_by_id(doc, doc.root(), id);
}

// Entering one more element: false once a bound is reached.
bool enter_element(SvgWalk& walk, dom::NodeId node) {
  if (walk.visits >= kSvgMaxVisits || walk.path.size() >= static_cast<size_t>(kSvgMaxElementDepth)) return false;
  ++walk.visits;
  walk.path.push_back(node);
  return true;
}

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

  SvgWalk walk_;
  VectorBitmap& bitmap_;
};

void SvgShapeWalk::render(dom::NodeId node, const SvgPaintState& parent) {
  const dom::Document& doc = walk_.doc;
  if (!doc.contains(node) || !doc.node(node).is_element()) return;
  if (!enter_element(walk_, node)) return;
  const SvgPaintState state = svg_element_state(doc, node, parent);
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

void SvgShapeWalk::paint_shape(dom::NodeId node, const SvgPaintState& state) {
  auto shape = svg_element_shape(walk_.doc, node);
  if (!shape) return;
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
    const float width = w.value_or(vw), height = h.value_or(vh);
    if (vw > 0 && vh > 0 && width > 0 && height > 0) {
      const float sx = width / vw, sy = height / vh;
      const float s = sy < sx ? sy : sx;
      local = {s, 0, 0, s, x + (width - vw * s) / 2 - vx * s, y + (height - vh * s) / 2 - vy * s};
    }
  }
  SvgPaintState inner = state;
  inner.transform = multiply_affine(state.transform, local);
  const std::optional<ClipRect> saved = bitmap_.clip;
  if (w && h) {
    const Matrix2D& m = state.transform;
    const PointF corners[4] = {{x, y}, {x + *w, y}, {x + *w, y + *h}, {x, y + *h}};
    ClipRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PointF& c : corners) {
      const PointF d = bitmap_.to_device({m.a * c.x + m.c * c.y + m.e, m.b * c.x + m.d * c.y + m.f});
      box = {std::min(box[0], d.x), std::min(box[1], d.y), std::max(box[2], d.x), std::max(box[3], d.y)};
    }
    if (saved)
      box = {std::max(box[0], (*saved)[0]), std::max(box[1], (*saved)[1]), std::min(box[2], (*saved)[2]),
             std::min(box[3], (*saved)[3])};
    bitmap_.clip = box;
  }
  ++walk_.references;
  render_children(node, inner);
  --walk_.references;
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
  if (x != 0 || y != 0) moved.transform = multiply_affine(moved.transform, {1, 0, 0, 1, x, y});
  ++walk_.references;
  const std::string_view tag = doc.tag(*target);
  if (tag == "g" || tag == "symbol") {
    walk_.path.push_back(*target);
    render_children(*target, moved);
    walk_.path.pop_back();
  } else {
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
  void draw(dom::NodeId node, const SvgPaintState& parent);

 private:
  void draw_run(dom::NodeId node, const SvgPaintState& state);

  SvgWalk walk_;
  std::span<uint8_t> pixels_;
  uint32_t w_, h_;
  float scale_, ox_, oy_;
  TextPainter& painter_;
};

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

void SvgTextWalk::draw_run(dom::NodeId node, const SvgPaintState& state) {
  const dom::Document& doc = walk_.doc;
  // Text needs a paint: a solid fill, or a gradient's first stop; the
  // opacity multiplies it as it does for shapes.
  std::optional<PackedRgba> color = state.fill;
  if (state.gradient && !state.gradient->stops.empty()) color = state.gradient->stops.front().color;
  if (!color) return;
  const uint8_t alpha =
      base::saturating_cast<uint8_t>(std::clamp(static_cast<float>(rgba_alpha(*color)) * state.opacity, 0.0f, 255.0f));
  if (alpha == 0) return;
  const std::string text = collapsed_text(doc, node);
  if (text.empty()) return;
  auto number = [&](std::string_view name, bool px) {
    auto v = svg_property(doc, node, name);
    if (!v) return std::optional<float>();
    return px ? parse_svg_length(*v) : css::parse_number(base::trim_white_space(*v));
  };
  const float size = number("font-size", true).value_or(16.0f);
  const float x = number("x", false).value_or(0.0f), y = number("y", false).value_or(0.0f);
  std::string align = "left";
  if (auto anchor = svg_property(doc, node, "text-anchor")) {
    const std::string_view a = base::trim_white_space(*anchor);
    if (a == "end") align = "right";
    if (a == "middle") align = "center";
  }
  const std::string family = svg_property(doc, node, "font-family").value_or("sans-serif");
  painter_.fill_text(pixels_, w_, h_, text, x * scale_ + ox_, y * scale_ + oy_, std::max(size * scale_, 1.0f),
                     with_alpha(*color, alpha), align, family);
}

void SvgTextWalk::draw(dom::NodeId node, const SvgPaintState& parent) {
  const dom::Document& doc = walk_.doc;
  if (!doc.contains(node) || !doc.node(node).is_element()) return;
  const std::string_view tag = doc.tag(node);
  const bool text = tag == "text" || tag == "tspan";
  if (!text && tag != "a" && tag != "g" && tag != "switch" && tag != "svg") return;
  if (!enter_element(walk_, node)) return;
  const SvgPaintState state = svg_element_state(doc, node, parent);
  if (text) draw_run(node, state);
  for (dom::NodeId child : doc.node(node).children) draw(child, state);
  walk_.path.pop_back();
}

std::array<float, 4> render_view_box(const dom::Document& doc, dom::NodeId node, float width, float height) {
  if (auto vb = svg_view_box(doc, node)) return *vb;
  if (auto use = first_use_element(doc, node))
    if (auto target = use_target(doc, *use))
      if (auto vb = svg_view_box(doc, *target)) return *vb;
  auto at_least_one = [](float v) { return v >= 1 ? v : 1.0f; };
  return {0, 0, at_least_one(width), at_least_one(height)};
}

// One working buffer per thread, kept all zero between renders: a render
// then neither allocates nor clears more than the box it drew into. Large
// buffers are not kept.
constexpr size_t kSvgPooledWorkingBytes = size_t{2048} * 2048 * 4;

std::vector<uint8_t>& svg_working_pool() {
  thread_local std::vector<uint8_t> pool;
  return pool;
}

VectorBitmap take_working_bitmap(uint32_t width, uint32_t height, float scale) {
  const size_t bytes = size_t{width} * height * 4;
  if (bytes > kSvgPooledWorkingBytes) return VectorBitmap::blank(width, height, scale);
  VectorBitmap bitmap;
  bitmap.pixels.swap(svg_working_pool());
  bitmap.pixels.resize(bytes);  // any growth is zeroed
  bitmap.width = width;
  bitmap.height = static_cast<int32_t>(height);
  bitmap.scale = scale;
  return bitmap;
}

// `bitmap` must be blank again.
void return_working_bitmap(VectorBitmap& bitmap) {
  if (bitmap.pixels.size() > kSvgPooledWorkingBytes) return;
  bitmap.pixels.swap(svg_working_pool());
}

uint32_t output_side(float v) {
  const uint32_t side = base::saturating_cast<uint32_t>(std::round(v));
  return std::clamp<uint32_t>(side, 1, 4096);
}

}  // namespace

std::optional<dom::NodeId> first_use_element(const dom::Document& doc, dom::NodeId node) {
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
  const auto [vx, vy, vw, vh] = render_view_box(doc, node, width, height);
  const float ww = static_cast<float>(2 * W), wh = static_cast<float>(2 * H);
  const float sx = ww / vw, sy = wh / vh;
  const float s = sy < sx ? sy : sx;
  VectorBitmap bitmap = take_working_bitmap(2 * W, 2 * H, s);
  bitmap.offset_x = (ww - vw * s) / 2 - vx * s;
  bitmap.offset_y = (wh - vh * s) / 2 - vy * s;

  std::string style_text;
  collect_svg_style_text(doc, node, style_text);
  set_svg_style_rules(base::trim_white_space(style_text).empty() ? css::Stylesheet{}
                                                                 : css::parse_stylesheet_unbounded(style_text));
  const SvgPaintState root = svg_root_state(current_color);
  {
    SvgShapeWalk walk(doc, bitmap);
    const SvgPaintState own = svg_element_state(doc, node, root);
    walk.render_children(node, own);
  }
  SvgRaster out{W, H, downsample_half_drawn_and_clear(bitmap, W, H)};
  return_working_bitmap(bitmap);
  if (painter) {
    SvgTextWalk text(doc, out.pixels, W, H, s / 2, bitmap.offset_x / 2, bitmap.offset_y / 2, *painter);
    text.draw(node, root);
  }
  return out;
}

SvgRaster layout_svg_root(const dom::Document& doc, dom::NodeId node, float width, float height,
                          PackedRgba current_color) {
  return layout_svg(doc, node, width, height, current_color, nullptr);
}

}  // namespace layout
