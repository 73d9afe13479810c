// Numeric attributes (SVG 2 §4.2 "number" with an optional px unit), point
// lists (SVG 2 §10.6 "points") and id references (SVG 2 §5.3 "id").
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

float svg_number_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  return v ? parse_svg_length(*v).value_or(0.0f) : 0.0f;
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
