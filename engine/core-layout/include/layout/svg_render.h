#pragma once
// Inline SVG rendered straight into pixels: the subtree of one "svg" element
// drawn at twice the output size, halved, and its text drawn on top.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"
#include "layout/svg_state.h"
#include "layout/text_painter.h"
#include "layout/vector_bitmap.h"

namespace layout {

struct SvgRaster {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // RGBA8, straight alpha, width × height × 4
};

// Renders the "svg" element `node` at width × height (rounded, each side
// 1..4096) with the given current colour; text through `painter` when given.
SvgRaster layout_svg(const dom::Document& doc, dom::NodeId node, float width, float height, PackedRgba current_color,
                     TextPainter* painter);
// The same without text.
SvgRaster layout_svg_root(const dom::Document& doc, dom::NodeId node, float width, float height,
                          PackedRgba current_color);

// The first "use" element in pre-order from `node` (itself first).
std::optional<dom::NodeId> first_use_element(const dom::Document& doc, dom::NodeId node);

// Appends the text of every "style" element below `node` (its direct text
// children, then a line feed).
void collect_svg_style_text(const dom::Document& doc, dom::NodeId node, std::string& buffer);

// Limits of one render: "use" and nested "svg" levels, element nesting, and
// elements visited by the shape walk and again by the text pass.
inline constexpr int kSvgMaxReferenceNesting = 32;
inline constexpr int kSvgMaxElementDepth = 512;
inline constexpr size_t kSvgMaxVisits = 100'000;

}  // namespace layout
