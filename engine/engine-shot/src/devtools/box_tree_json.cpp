// The DOM inspector data: box geometry by node, the pre-order node list and
// its JSON text (RFC 8259), after a style and layout pass of its own.
#include "shot/box_tree_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "layout/box_walk.h"
#include "layout/driver.h"
#include "layout/font_faces.h"
#include "shot/devtools_json.h"
#include "shot/page_style_text.h"
#include "shot/text_measurer.h"

namespace shot {

namespace {

// Shortest digits that read back as the same float, in fixed notation (an
// integral value has no point); a value that is not finite, and -0, as 0.
// The digits come from the shortest scientific form, which fixed notation
// only pads with zeros.
void append_inspect_number(std::string& out, float value) {
  // -0 compares equal to 0 and so loses its sign here; JSON has no way to write NaN or an
  // infinity.
  if (!std::isfinite(value) || value == 0.0f) {
    out.push_back('0');
    return;
  }
  // The shortest scientific form of a float is far below 64 characters, as in -1.17549435e-38, so
  // the conversion has room.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e_at = text.find('e');
  std::string_view mantissa = text.substr(0, e_at);
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  // The digits without their point; the value is the first digit, a point and the rest, times ten
  // to the exponent.
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = text.substr(e_at + 1);
  // std::from_chars accepts a minus sign but not a plus.
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    // 0.05 comes as 5e-02: digits "5" and exponent -2 give "0.", one zero and "5".
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent >= count - 1) {
    // 1200 comes as 1.2e+03: two digits and exponent 3 give "12" and 3 - 1 = 2 zeros.
    out += digits;
    out.append(static_cast<size_t>(exponent - (count - 1)), '0');
  } else {
    // 12.5 comes as 1.25e+01: digits "125" and exponent 1 put the point after two digits.
    out.append(digits, 0, static_cast<size_t>(exponent + 1));
    out.push_back('.');
    out.append(digits, static_cast<size_t>(exponent + 1));
  }
}

// `name` is written without escaping, so it has to be plain text such as the literals passed
// below.
void append_inspect_rect(std::string& out, const char* name, const std::array<float, 4>& rect) {
  out += '"';
  out += name;
  out += "\":[";
  for (size_t i = 0; i < rect.size(); ++i) {
    if (i) out.push_back(',');
    append_inspect_number(out, rect[i]);
  }
  out.push_back(']');
}

void append_inspect_string(std::string& out, std::string_view text) {
  out.push_back('"');
  append_json_escaped(out, text);
  out.push_back('"');
}

// The id, parent, tag and children are written for every node, with a null parent at the root.
// Text, attrs, box and style are left out when the node has none, so a reader must treat a missing
// key as none.
void append_inspect_node(std::string& out, const InspectNode& node, const css::StyleTable& styles) {
  out += "{\"id\":" + std::to_string(node.id) + ",\"parent\":";
  out += node.parent ? std::to_string(*node.parent) : std::string("null");
  out += ",\"tag\":";
  append_inspect_string(out, node.tag);
  out += ",\"children\":[";
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (i) out.push_back(',');
    out += std::to_string(node.children[i]);
  }
  out.push_back(']');
  if (node.text) {
    out += ",\"text\":";
    append_inspect_string(out, *node.text);
  }
  if (!node.attrs.empty()) {
    out += ",\"attrs\":{";
    for (size_t i = 0; i < node.attrs.size(); ++i) {
      if (i) out.push_back(',');
      append_inspect_string(out, node.attrs[i].first);
      out.push_back(':');
      append_inspect_string(out, node.attrs[i].second);
    }
    out.push_back('}');
  }
  if (node.box) {
    out += ",\"box\":{";
    append_inspect_rect(out, "content", node.box->content);
    out.push_back(',');
    append_inspect_rect(out, "padding", node.box->padding);
    out.push_back(',');
    append_inspect_rect(out, "border", node.box->border);
    out.push_back(',');
    append_inspect_rect(out, "margin", node.box->margin);
    out.push_back('}');
  }
  const auto pairs = style_pairs(node.id, styles);
  if (!pairs.empty()) {
    out += ",\"style\":{";
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (i) out.push_back(',');
      append_inspect_string(out, pairs[i].first);
      out.push_back(':');
      append_inspect_string(out, pairs[i].second);
    }
    out.push_back('}');
  }
  out.push_back('}');
}

}  // namespace

// Each rectangle is x, y, width, height, grown outward from the one before. With content x 20 and
// width 100, and 5 of padding, 1 of border and 10 of margin on both sides, x and width become 15
// and 110, 14 and 112, then 4 and 132.
BoxGeometry box_geometry(const layout::LayoutBox& b) {
  using layout::kBottom, layout::kLeft, layout::kRight, layout::kTop;
  BoxGeometry g;
  g.content = {b.x, b.y, b.width, b.height};
  g.padding = {b.x - b.padding[kLeft], b.y - b.padding[kTop], b.width + b.padding[kLeft] + b.padding[kRight],
               b.height + b.padding[kTop] + b.padding[kBottom]};
  g.border = {g.padding[0] - b.border[kLeft], g.padding[1] - b.border[kTop],
              g.padding[2] + b.border[kLeft] + b.border[kRight], g.padding[3] + b.border[kTop] + b.border[kBottom]};
  g.margin = {g.border[0] - b.margin[kLeft], g.border[1] - b.margin[kTop],
              b.margin[kLeft] + g.border[2] + b.margin[kRight], b.margin[kTop] + g.border[3] + b.margin[kBottom]};
  return g;
}

BoxGeometryMap collect_box_geometry(const layout::LayoutBox& root) {
  BoxGeometryMap out;
  layout::for_each_box(root, [&](const layout::LayoutBox& b) {
    // Boxes made for no node are skipped. Where a node has several boxes, try_emplace keeps the
    // first one the walk meets.
    if (b.node) out.try_emplace(static_cast<dom::NodeId>(*b.node), box_geometry(b));
  });
  return out;
}

// A pre-order walk with its own stack, so a deeply nested document cannot exhaust the call stack.
// With an empty `boxes` it lists the same nodes without geometry.
std::vector<InspectNode> inspect_walk(const dom::Document& doc, const BoxGeometryMap& boxes) {
  std::vector<InspectNode> out;
  // (node, the node the walk came from)
  std::vector<std::pair<dom::NodeId, std::optional<dom::NodeId>>> stack{{doc.root(), std::nullopt}};
  // A tree holds each node once; the bound only keeps a broken one finite.
  size_t visits_left = doc.size();
  while (!stack.empty() && visits_left-- > 0) {
    const auto [id, parent] = stack.back();
    stack.pop_back();
    const dom::Node& node = doc.node(id);
    InspectNode entry;
    switch (node.kind()) {
      case dom::NodeKind::Document: entry.tag = "#document"; break;
      case dom::NodeKind::Element: {
        const dom::ElementData& e = *node.element();
        entry.tag = e.tag;
        for (const dom::Attribute& a : e.attrs) entry.attrs.emplace_back(a.name, a.value);
        break;
      }
      case dom::NodeKind::Text: {
        const std::string& text = *node.text();
        // The continue leaves the switch and goes on with the next stack entry, so text that is
        // only white space gets no entry.
        if (base::trim_white_space(text).empty()) continue;
        entry.tag = "#text";
        entry.text = text;
        break;
      }
      // Other kinds of node are dropped along with whatever is under them, since their children
      // are never pushed.
      default: continue;
    }
    entry.id = id;
    entry.parent = parent;
    // Copied as the document has them, so the list can hold ids of nodes skipped above that have
    // no entry of their own.
    entry.children = node.children;
    if (const auto it = boxes.find(id); it != boxes.end()) entry.box = it->second;
    // Pushed last to first, so that the first child is popped next and its whole subtree is listed
    // before its sibling.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.emplace_back(*it, id);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<InspectNode> collect_inspect_nodes(const layout::LayoutBox& root, const dom::Document& doc) {
  return inspect_walk(doc, collect_box_geometry(root));
}

// The pairs are views and own no text, so `styles` must outlive them. A node without a style entry
// gives an empty list.
std::vector<std::pair<std::string_view, std::string_view>> style_pairs(dom::NodeId node,
                                                                       const css::StyleTable& styles) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  const auto it = styles.find(static_cast<uint64_t>(node));
  if (it == styles.end()) return out;
  for (const auto& [name, value] : it->second.props) {
    // Property names that start with two underscores are kept out of the output.
    if (!name.starts_with("__")) out.emplace_back(name, value);
  }
  // Sorted by name so the output does not depend on the order the properties are stored in.
  std::sort(out.begin(), out.end());
  return out;
}

std::string write_inspect_json(const std::vector<InspectNode>& nodes, const css::StyleTable& styles) {
  std::string out = "{\"nodes\":[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i) out.push_back(',');
    append_inspect_node(out, nodes[i], styles);
  }
  out += "]}";
  return out;
}

// Runs style and layout for `width` and writes the result. `faces` is lent to the measurer for the
// layout and given back before either return, so the caller has its faces again even when the
// layout stops.
std::string inspect_json(const dom::SharedDocument& document, std::string_view author_css, FacesList& faces,
                         const std::vector<FaceEntry>& face_registry, uint32_t width) {
  layout::install_font_registry(face_registry);
  const std::string style_text = page_css_text(document, author_css);
  TextMeasurer measurer(std::move(faces));
  // Held until the return, as the walks below still read the document after the layout.
  auto doc = document->borrow();
  base::Result<layout::StyledLayout> laid =
      layout::style_and_layout(*doc, style_text, static_cast<float>(width), measurer);
  faces = std::move(measurer).into_faces();
  // Only the runaway guard stops a layout; the nodes are then listed without
  // boxes or styles.
  if (!laid) return write_inspect_json(inspect_walk(*doc, {}), {});
  return write_inspect_json(collect_inspect_nodes(laid->root, *doc), laid->styles);
}

}  // namespace shot
