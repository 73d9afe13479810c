// SVG number lists (SVG 2 §4.2 "number" and list separators) and the
// viewBox attribute (SVG 2 §8.6), which sizes inline "svg" elements.
#include "layout/svg_readers.h"

#include "base/unicode.h"
#include "base/utf8.h"
#include "css/length.h"

namespace layout {

// Splits text into floats at commas and white space, and reads an element's viewBox through that
// list. Both viewBox functions try the exact-case attribute first, then the lowercase name. They
// judge the size differently: one returns the four numbers only when width and height are
// positive, the other reports a zero in either, so a negative size with no zero satisfies neither.
std::vector<float> parse_number_list(std::string_view text) {
  std::vector<float> numbers;
  size_t start = 0;
  size_t pos = 0;
  auto take_piece = [&](size_t end) {
    // Neighbouring separators, as in "0, 0", leave an empty piece between them, which is skipped.
    if (end > start)
      if (auto v = css::parse_number(text.substr(start, end - start))) numbers.push_back(*v);
  };
  while (pos < text.size()) {
    size_t here = pos;
    char32_t c = base::utf8_next(text, pos);
    if (c == ',' || base::is_white_space(c)) {
      take_piece(here);
      start = pos;
    }
  }
  // The last number has no separator after it, so the loop never takes it.
  take_piece(text.size());
  return numbers;
}

std::optional<std::array<float, 4>> svg_view_box(const dom::Document& doc, dom::NodeId node) {
  auto value = doc.get_attribute_exact(node, "viewBox");
  if (!value) value = doc.get_attribute(node, "viewbox");
  if (!value) return std::nullopt;
  std::vector<float> numbers = parse_number_list(*value);
  if (numbers.size() < 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return std::array<float, 4>{numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool svg_view_box_disables_rendering(const dom::Document& doc, dom::NodeId node) {
  auto value = doc.get_attribute_exact(node, "viewBox");
  if (!value) value = doc.get_attribute(node, "viewbox");
  if (!value) return false;
  std::vector<float> numbers = parse_number_list(*value);
  return numbers.size() >= 4 && (numbers[2] == 0 || numbers[3] == 0);
}

}  // namespace layout
