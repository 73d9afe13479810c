/*
 * Answers reads of three factory members on an svg element in the SVG namespace and gives
 * undefined for everything else. read_svg_member tests the name's prefix before it looks up the
 * node, so other names return early, and then picks the matching native. The natives ignore
 * receiver and arguments and build their results from constants.
 */
#include "dom/svg_members.h"

#include "js/builtins.h"
#include "js/observers.h"
#include "js/range_globals.h"

namespace js {

namespace {

// SVG 2 §5.11: createSVGRect gives a rectangle of zeros (a DOMRect).
Completion create_svg_rect_native(const Value&, const Value*, size_t) {
  return Completion::normal(make_dom_rect(0, 0, 0, 0));
}

// createSVGPoint: the point (0, 0) (a DOMPoint's coordinates).
Completion create_svg_point_native(const Value&, const Value*, size_t) {
  // w is 1, not 0: in homogeneous coordinates a zero w is a direction, not a point.
  return Completion::normal(Value::object_from_pairs(
      {{"x", Value::number(0)}, {"y", Value::number(0)}, {"z", Value::number(0)}, {"w", Value::number(1)}}));
}

// createSVGMatrix: the identity (a DOMMatrix).
Completion create_svg_matrix_native(const Value&, const Value*, size_t) {
  return Completion::normal(make_dom_matrix({1, 0, 0, 1, 0, 0}));
}

}  // namespace

Value read_svg_member(const dom::Document& doc, size_t node, std::string_view name) {
  if (!name.starts_with("createSVG")) return Value();
  const dom::ElementData* e = doc.node(node).element();
  if (!e || e->ns != dom::kSvgNamespace || e->tag != "svg") return Value();
  if (name == "createSVGRect") return shared_native(create_svg_rect_native);
  if (name == "createSVGPoint") return shared_native(create_svg_point_native);
  if (name == "createSVGMatrix") return shared_native(create_svg_matrix_native);
  return Value();
}

}  // namespace js
