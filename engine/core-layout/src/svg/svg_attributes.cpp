// Numeric attributes (SVG 2 §4.2 "number" with an optional px unit), point
// lists (SVG 2 §10.6 "points") and id references (SVG 2 §5.3 "id").
#include <cmath>

#include "base/unicode.h"
#include "css/length.h"
#include "layout/svg_readers.h"

namespace layout {

std::vector<PointF> number_pairs(const std::vector<float>& numbers) {
  std::vector<PointF> points;
  points.reserve(numbers.size() / 2);
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

std::optional<float> parse_svg_length(std::string_view text) {
  text = base::trim_white_space(text);
  while (text.ends_with("px")) text.remove_suffix(2);
  return css::parse_number(text);
}

namespace {

// The viewport percentages of the drawing under way refer to.
thread_local float viewport_width = 0;
thread_local float viewport_height = 0;

// What a percentage of the attribute refers to (SVG 2 §8.9): the viewport's
// width for horizontal ones, its height for vertical ones, its normalised
// diagonal for the rest.
float percentage_reference(std::string_view name) {
  static constexpr std::string_view kHorizontal[] = {"x", "x1", "x2", "cx", "rx", "width", "dx", "fx"};
  static constexpr std::string_view kVertical[] = {"y", "y1", "y2", "cy", "ry", "height", "dy", "fy"};
  for (std::string_view h : kHorizontal)
    if (name == h) return viewport_width;
  for (std::string_view v : kVertical)
    if (name == v) return viewport_height;
  return std::sqrt((viewport_width * viewport_width + viewport_height * viewport_height) / 2.0f);
}

}  // namespace

SvgViewportScope::SvgViewportScope(float width, float height)
    : saved_width_(viewport_width), saved_height_(viewport_height) {
  viewport_width = width;
  viewport_height = height;
}

SvgViewportScope::~SvgViewportScope() {
  viewport_width = saved_width_;
  viewport_height = saved_height_;
}

std::optional<float> svg_length_attribute_value(std::string_view name, std::string_view text) {
  text = base::trim_white_space(text);
  if (text.ends_with('%')) {
    auto n = css::parse_number(base::trim_white_space(text.substr(0, text.size() - 1)));
    if (!n) return std::nullopt;
    return *n / 100.0f * percentage_reference(name);
  }
  return parse_svg_length(text);
}

float svg_number_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  return v ? svg_length_attribute_value(name, *v).value_or(0.0f) : 0.0f;
}

std::optional<dom::NodeId> find_element_by_id(const dom::Document& doc, dom::NodeId start, std::string_view id) {
  std::vector<dom::NodeId> stack{start};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    const dom::Node& node = doc.node(n);
    if (node.is_element())
      if (auto v = doc.get_attribute(n, "id"); v && *v == id) return n;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
  }
  return std::nullopt;
}

}  // namespace layout
