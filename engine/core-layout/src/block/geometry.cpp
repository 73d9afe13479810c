// Element rectangles as getBoundingClientRect reports them in page
// coordinates (CSSOM View §6): the border box of each box, mapped through
// the accumulated transforms (CSS Transforms 1 §6), fragments of one
// element united, box-less elements given the union of their descendants.
#include "layout/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "block/node_origin.h"
#include "css/computed_style.h"
#include "layout/driver.h"
#include "layout/length_or_percent.h"
#include "layout/transform.h"

namespace layout {

namespace {

bool geometry_rect_positive(const Rect& r) { return r.width > 0 && r.height > 0; }

bool geometry_rect_finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

bool geometry_matrix_finite(const Matrix2D& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

// The smallest rect holding both; `a` unchanged when the union overflows.
Rect geometry_union(const Rect& a, const Rect& b) {
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  const Rect u{x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
  return geometry_rect_finite(u) ? u : a;
}

// The first rect of a node stays, even an empty one; an empty entry gives
// way to a positive rect; positive rects unite.
void merge_geometry_entry(GeometryMap& map, NodeId node, const Rect& r) {
  auto [it, inserted] = map.try_emplace(node, r);
  if (inserted || !geometry_rect_positive(r)) return;
  it->second = geometry_rect_positive(it->second) ? geometry_union(it->second, r) : r;
}

enum class OriginAxis { Either, X, Y };

struct OriginItem {
  OriginAxis axis = OriginAxis::Either;
  bool keyword = false;
  float fraction = 0;  // keywords: 0, 0.5 or 1 of the axis
  std::string lower;   // lengths and percentages
};

OriginItem read_origin_item(std::string_view text) {
  OriginItem item;
  item.lower = base::to_ascii_lower(text);
  const std::string_view t = item.lower;
  item.keyword = true;
  if (t == "left" || t == "right") {
    item.axis = OriginAxis::X;
    item.fraction = t == "left" ? 0.0f : 1.0f;
  } else if (t == "top" || t == "bottom") {
    item.axis = OriginAxis::Y;
    item.fraction = t == "top" ? 0.0f : 1.0f;
  } else if (t == "center") {
    item.fraction = 0.5f;
  } else {
    item.keyword = false;
  }
  return item;
}

float resolve_origin_item(const OriginItem& item, float size, float em, bool& ok) {
  if (item.keyword) return item.fraction * size;
  auto v = resolve_length_or_percent(item.lower, em, size);
  if (!v || !std::isfinite(*v)) {
    ok = false;
    return 0;
  }
  return *v;
}

// "transform-origin" from the border box's top-left corner (CSS Transforms 1
// §6.1): keywords name their axis, so "top left" is "left top"; a third item
// (the z offset) plays no part in 2D. An unreadable value is the centre.
std::pair<float, float> geometry_transform_origin(const css::ComputedStyle& style, const Rect& r, float em) {
  const std::pair<float, float> centre{r.width * 0.5f, r.height * 0.5f};
  auto value = style.get(css::PropertyId::kTransformOrigin);
  if (!value) return centre;
  std::vector<OriginItem> items;
  std::string_view rest = base::trim_white_space(*value);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !base::is_ascii_space(rest[end])) ++end;
    if (items.size() == 3) return centre;
    items.push_back(read_origin_item(rest.substr(0, end)));
    rest = base::trim_white_space(rest.substr(end));
  }
  if (items.size() > 2) items.resize(2);
  if (items.empty()) return centre;
  OriginItem horizontal, vertical;
  horizontal.keyword = vertical.keyword = true;
  horizontal.fraction = vertical.fraction = 0.5f;
  if (items.size() == 1) {
    (items[0].axis == OriginAxis::Y ? vertical : horizontal) = items[0];
  } else {
    const bool swapped = items[0].axis == OriginAxis::Y || items[1].axis == OriginAxis::X;
    horizontal = items[swapped ? 1 : 0];
    vertical = items[swapped ? 0 : 1];
  }
  if (horizontal.axis == OriginAxis::Y || vertical.axis == OriginAxis::X) return centre;
  bool ok = true;
  const float ox = resolve_origin_item(horizontal, r.width, em, ok);
  const float oy = resolve_origin_item(vertical, r.height, em, ok);
  return ok ? std::pair{ox, oy} : centre;
}

// Inline fragments carry their element's style but are not transformable
// boxes (CSS Transforms 1 §3) unless they are replaced; a block's own text
// fragments are inside its transform already.
bool geometry_box_transformable(const LayoutBox& b) { return !b.no_probe_memo || b.replaced; }

// The box's own transform in page coordinates, about its origin; none when
// absent, unreadable or not finite.
std::optional<Matrix2D> own_page_transform(const LayoutBox& b, const css::ComputedStyle& style, const Rect& r) {
  auto text = style.get(css::PropertyId::kTransform);
  if (!text) return std::nullopt;
  std::string_view t = base::trim_white_space(*text);
  if (t.empty() || t == "none") return std::nullopt;
  const float em = b.used_font_size();
  auto m = transform_to_matrix(t, em, r.width, r.height);
  if (!m || !geometry_matrix_finite(*m)) return std::nullopt;
  auto [ox, oy] = geometry_transform_origin(style, r, em);
  ox += r.x;
  oy += r.y;
  Matrix2D page = multiply_2d(Matrix2D{1, 0, 0, 1, ox, oy}, multiply_2d(*m, Matrix2D{1, 0, 0, 1, -ox, -oy}));
  if (!geometry_matrix_finite(page)) return std::nullopt;
  return page;
}

// The bounding box of the rect's mapped corners; none when not finite.
std::optional<Rect> map_geometry_rect(const Matrix2D& m, const Rect& r) {
  const std::array<std::pair<float, float>, 4> corners = {
      std::pair{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (auto [x, y] : corners) {
    const float px = m.a * x + m.c * y + m.e;
    const float py = m.b * x + m.d * y + m.f;
    if (!std::isfinite(px) || !std::isfinite(py)) return std::nullopt;
    left = std::min(left, px);
    right = std::max(right, px);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  }
  Rect out{left, top, right - left, bottom - top};
  if (!geometry_rect_finite(out)) return std::nullopt;
  return out;
}

bool geometry_in_flow(const css::StyleTable& styles, NodeId node) {
  auto it = styles.find(node);
  if (it == styles.end()) return true;
  if (auto p = it->second.get(css::PropertyId::kPosition)) {
    std::string_view v = base::trim_white_space(*p);
    if (v == "fixed" || v == "absolute") return false;
  }
  if (auto f = it->second.get(css::PropertyId::kFloat)) {
    std::string_view v = base::trim_white_space(*f);
    if (!v.empty() && v != "none") return false;
  }
  return true;
}

// A pseudo-element's parent is its originating element.
std::optional<NodeId> geometry_parent(NodeId node) {
  if (auto origin = pseudo_element_origin(node)) return origin;
  return layout_parent(node);
}

struct GeometryStep {
  const LayoutBox* box;
  std::optional<Matrix2D> matrix;
};

// The box's corners through the matrix, around the box; none when the
// matrix keeps the axes (the bounding rect is then the box) or a corner is
// not finite.
std::optional<GeometryQuad> map_geometry_quad(const Matrix2D& m, const Rect& r) {
  if (m.b == 0 && m.c == 0) return std::nullopt;
  const std::array<std::pair<float, float>, 4> corners = {
      std::pair{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  GeometryQuad q;
  for (size_t i = 0; i < corners.size(); ++i) {
    q.x[i] = m.a * corners[i].first + m.c * corners[i].second + m.e;
    q.y[i] = m.b * corners[i].first + m.d * corners[i].second + m.f;
    if (!std::isfinite(q.x[i]) || !std::isfinite(q.y[i])) return std::nullopt;
  }
  return q;
}

}  // namespace

GeometryMap collect_geometry(const LayoutBox& root, const css::StyleTable& styles, GeometryQuads* quads) {
  GeometryMap result;
  GeometryMap own;
  std::vector<NodeId> fragmented;  // elements with more than one own box
  std::vector<GeometryStep> stack{{&root, std::nullopt}};
  while (!stack.empty()) {
    GeometryStep step = std::move(stack.back());
    stack.pop_back();
    const LayoutBox& b = *step.box;
    std::optional<Matrix2D> matrix = step.matrix;
    if (b.node) {
      Rect r = b.border_box();
      auto style = styles.find(*b.node);
      if (style != styles.end() && geometry_box_transformable(b)) {
        if (auto m = own_page_transform(b, style->second, r)) matrix = matrix ? multiply_2d(*matrix, *m) : *m;
      }
      std::optional<Rect> placed = geometry_rect_finite(r) ? std::optional<Rect>(r) : std::nullopt;
      if (placed && matrix) placed = map_geometry_rect(*matrix, r);
      if (placed) {
        if (!b.no_probe_memo && geometry_rect_positive(*placed)) {
          const bool first = own.try_emplace(*b.node, *placed).second;
          if (quads && matrix) {
            if (!first) fragmented.push_back(*b.node);
            else if (std::optional<GeometryQuad> q = map_geometry_quad(*matrix, r)) quads->emplace(*b.node, *q);
          }
        }
        merge_geometry_entry(result, *b.node, *placed);
      }
    }
    for (auto it = b.children.rbegin(); it != b.children.rend(); ++it) stack.push_back({&*it, matrix});
  }
  for (const auto& [node, r] : own) result[node] = r;
  // An element of several boxes is tested by its rect.
  if (quads)
    for (NodeId node : fragmented) quads->erase(node);

  std::vector<std::pair<NodeId, Rect>> growing;
  for (const auto& [node, r] : result)
    if (geometry_rect_positive(r) && geometry_in_flow(styles, node)) growing.emplace_back(node, r);
  for (const auto& [node, r] : growing) {
    NodeId at = node;
    for (int steps = 0; steps < kGeometryAncestorSteps; ++steps) {
      auto parent = geometry_parent(at);
      if (!parent || own.contains(*parent)) break;
      // The document and fragments are not elements and take no rect.
      if (styles.contains(*parent)) merge_geometry_entry(result, *parent, r);
      at = *parent;
    }
  }
  return result;
}

}  // namespace layout
