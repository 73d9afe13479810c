#pragma once
// The small readers SVG sizing and rendering share: numbers, number lists and
// point pairs, numeric attributes, an element's viewBox and the id search.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "layout/vector_bitmap.h"

namespace layout {

// Numbers separated by white space or commas; pieces that do not parse as
// decimal floats (sign, fraction, exponent, inf/nan words) are skipped.
std::vector<float> parse_number_list(std::string_view text);

// (min-x, min-y, width, height) of the "viewBox" attribute (exact name, else
// the lower-cased "viewbox"): at least four numbers, width and height > 0.
std::optional<std::array<float, 4>> svg_view_box(const dom::Document& doc, dom::NodeId node);
// Whether a viewBox of zero width or height disables the element's rendering
// (SVG 2 §8.7).
bool svg_view_box_disables_rendering(const dom::Document& doc, dom::NodeId node);

// Consecutive pairs of numbers; a trailing single number is dropped.
std::vector<PointF> number_pairs(const std::vector<float>& numbers);

// The text trimmed, every trailing "px" removed, read as a float (inf and
// nan words allowed); nothing when it does not read.
std::optional<float> parse_svg_length(std::string_view text);

// While alive, percentages of lengths refer to a viewport of this size
// (user units); the previous viewport comes back after.
class SvgViewportScope {
 public:
  SvgViewportScope(float width, float height);
  ~SvgViewportScope();
  SvgViewportScope(const SvgViewportScope&) = delete;
  SvgViewportScope& operator=(const SvgViewportScope&) = delete;

 private:
  float saved_width_;
  float saved_height_;
};

// A length attribute's value: as parse_svg_length reads it, or a percentage
// of the viewport's width, height or diagonal as the attribute `name` takes it.
std::optional<float> svg_length_attribute_value(std::string_view name, std::string_view text);

// The attribute (lower-casing lookup) read as svg_length_attribute_value
// does; 0 when absent or unreadable.
float svg_number_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name);

// Depth-first pre-order search from `start` (itself first) for the first
// element whose "id" equals `id` byte for byte. Iterative.
std::optional<dom::NodeId> find_element_by_id(const dom::Document& doc, dom::NodeId start, std::string_view id);

}  // namespace layout
