// The html5lib tree-construction dump (an explicit stack: trees may be deep).
#include "html/tree_dump.h"

#include <algorithm>

namespace html {

namespace {

// Every line starts with "| " and then two spaces per level, so depth 2 gives the bar, its space
// and four more spaces.
void indent(std::string& out, size_t depth) {
  out += "| ";
  out.append(2 * depth, ' ');
}

// Writes only the node's own lines and leaves its children to the caller's stack.
void dump_node(const dom::Document& doc, dom::NodeId id, size_t depth, std::string& out) {
  const dom::Node& n = doc.node(id);
  switch (n.kind()) {
    case dom::NodeKind::Doctype: {
      const dom::DoctypeData& d = *n.doctype();
      indent(out, depth);
      out += "<!DOCTYPE " + d.name;
      // When just one identifier is present, both are still printed, the absent one as "".
      if (d.public_id || d.system_id)
        out += " \"" + d.public_id.value_or("") + "\" \"" + d.system_id.value_or("") + "\"";
      out += ">\n";
      return;
    }
    case dom::NodeKind::Text:
      indent(out, depth);
      out += "\"" + *n.text() + "\"\n";
      return;
    case dom::NodeKind::Comment:
      indent(out, depth);
      out += "<!-- " + *n.text() + " -->\n";
      return;
    case dom::NodeKind::Element: {
      const dom::ElementData& e = *n.element();
      indent(out, depth);
      out += "<";
      if (e.ns == dom::kSvgNamespace) out += "svg ";
      if (e.ns == dom::kMathmlNamespace) out += "math ";
      out += e.tag + ">\n";
      std::vector<std::pair<std::string, std::string>> attrs;
      for (const dom::Attribute& a : e.attrs) attrs.emplace_back(a.name, a.value);
      // Sorting by name and then value makes the dump independent of the order of attributes in
      // the source.
      std::sort(attrs.begin(), attrs.end());
      for (const auto& [name, value] : attrs) {
        // Attributes are indented like children, one level below their element, and come before
        // them.
        indent(out, depth + 1);
        out += name + "=\"" + value + "\"\n";
      }
      return;
    }
    case dom::NodeKind::ProcessingInstruction:
      indent(out, depth);
      out += "<?" + std::get<dom::ProcessingInstructionData>(n.data).target + " " + *n.text() + ">\n";
      return;
    case dom::NodeKind::Fragment:
      indent(out, depth);
      out += "content\n";
      return;
    case dom::NodeKind::Document:
      return;
  }
}

}  // namespace

// The parent itself is not printed; its children are at depth 0. Nodes are pushed in reverse
// because the stack pops the last one first: for A (holding B) and C, the stack starts as C, A;
// popping A pushes B, so the output is A, B, C.
std::string dump_tree(const dom::Document& doc, dom::NodeId parent) {
  std::string out;
  std::vector<std::pair<dom::NodeId, size_t>> stack;
  const auto& top = doc.node(parent).children;
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    dump_node(doc, id, depth, out);
    const auto& children = doc.node(id).children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
  return out;
}

}  // namespace html
