#pragma once
// The presentation state of an SVG element (SVG 2 §13 painting properties,
// §8.5 "transform") and the property lookup it is read through: the "style"
// attribute, the SVG's own style rules, then the presentation attribute,
// with var() references substituted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/stylesheet.h"
#include "dom/document.h"
#include "layout/transform.h"
#include "layout/vector_bitmap.h"

namespace layout {

struct SvgGradientStop {
  float offset = 0;  // 0..1
  PackedRgba color = pack_rgba(0, 0, 0, 255);
};

struct SvgGradient {
  std::vector<SvgGradientStop> stops;  // sorted by offset
  std::array<float, 4> coords{};       // x1, y1, x2, y2, or cx, cy, r, 0
  bool radial = false;
  bool user_space = false;  // userSpaceOnUse; else object bounding box units
  // The inverse of "gradientTransform": from the target units (user space or
  // the bounding box) back to the gradient's own; none when it is identity.
  std::optional<Matrix2D> from_target;
};

struct SvgPaintState {
  std::vector<float> dashes;
  std::optional<SvgGradient> gradient;  // replaces the solid fill when present
  std::optional<dom::NodeId> pattern;   // a <pattern> element, in place of the fill
  Matrix2D transform;
  float stroke_width = 1;
  float opacity = 1;
  PackedRgba current_color = pack_rgba(0, 0, 0, 255);
  std::optional<PackedRgba> fill = pack_rgba(0, 0, 0, 255);
  std::optional<PackedRgba> stroke;
  bool caps = false;  // round or square line caps, both drawn round
  bool even_odd = false;
};

// The initial state with the given current colour.
SvgPaintState svg_root_state(PackedRgba current_color);

// The element's state from its parent's.
SvgPaintState svg_element_state(const dom::Document& doc, dom::NodeId node, const SvgPaintState& parent);

// A property's value: the first matching declaration of the "style"
// attribute, else the last value the style rules give, else the attribute,
// each after var() substitution. Nothing when none gives a value, or when
// substitution grows the value past 64 KiB.
std::optional<std::string> svg_property(const dom::Document& doc, dom::NodeId node, std::string_view name);

// The thread's style rules for the SVG being rendered; each render replaces them.
void set_svg_style_rules(css::Stylesheet rules);
// The value the thread's style rules give the element's property: the last
// declaration of the property in any rule one of whose selectors matches.
std::optional<std::string> svg_style_rule_value(const dom::Document& doc, dom::NodeId node, std::string_view name);

// var() references replaced from the thread's custom-property scope, up to
// four levels deep; nothing when the result would pass 64 KiB.
std::optional<std::string> substitute_svg_vars(std::string_view text);

// A × B: B applies to points first.
Matrix2D multiply_affine(const Matrix2D& a, const Matrix2D& b);

// The "transform" attribute's list: matrix, translate, translateX/Y, scale,
// scaleX/Y, rotate (with an optional centre), skew, skewX and skewY, applied
// in writing order; arguments are numbers or CSS lengths and angles, cut at
// commas or white space. An argument that does not read voids the list.
Matrix2D parse_svg_transform(std::string_view text);

// "stroke-dasharray": empty for none or when no length is above 0; an odd
// list is repeated once.
std::vector<float> parse_svg_dasharray(std::string_view text);

}  // namespace layout
