#pragma once
// The factory methods of an <svg> element (SVG 2 §5.11 SVGSVGElement):
// createSVGRect, createSVGPoint and createSVGMatrix, each a fresh value of
// zeros or the identity.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// The member `name` of an SVG <svg> element; undefined for other names and nodes.
Value read_svg_member(const dom::Document& doc, size_t node, std::string_view name);

}  // namespace js
