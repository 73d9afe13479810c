// Pre-order walks (explicit stacks: page input decides the depth) for the
// form's default button and the page's colour-scheme declaration.
#include "base/ascii.h"
#include "css/document_scans.h"

namespace css {

namespace {

// Visits the nodes below `node` (or from it) in pre-order until `visit` returns true.
template <class Visit>
std::optional<dom::NodeId> find_in_preorder(const dom::Document& doc, dom::NodeId node, bool include_self,
                                            Visit visit) {
  if (!doc.contains(node)) return std::nullopt;
  std::vector<dom::NodeId> stack;
  if (include_self) {
    stack.push_back(node);
  } else {
    const auto& children = doc.node(node).children;
    // Children go on the stack in reverse so that the first is popped first. A node's children
    // land above its waiting siblings, so its whole subtree is visited before the next sibling.
    stack.assign(children.rbegin(), children.rend());
  }
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    if (visit(id)) return id;
    const auto& children = doc.node(id).children;
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return std::nullopt;
}

}  // namespace

// The search starts at the children, so `node` itself is never the answer; the first match in
// document order wins.
std::optional<dom::NodeId> first_submit_control(const dom::Document& doc, dom::NodeId node) {
  return find_in_preorder(doc, node, false, [&](dom::NodeId id) {
    const dom::ElementData* e = doc.node(id).element();
    if (e == nullptr) return false;
    auto type = doc.get_attribute_exact(id, "type");
    std::string lower = type ? base::to_ascii_lower(*type) : std::string();
    // The two tags differ when the type attribute is absent: a button then counts as a submit
    // control, an input does not.
    if (e->tag == "input") return type && (lower == "submit" || lower == "image");
    if (e->tag == "button") return !type || lower == "submit";
    return false;
  });
}

// Unlike the submit search, this one tests `node` itself too, and it stops at the first meta
// element that matches.
bool declares_dark_color_scheme(const dom::Document& doc, dom::NodeId node) {
  return find_in_preorder(doc, node, true, [&](dom::NodeId id) {
           const dom::ElementData* e = doc.node(id).element();
           if (e == nullptr || e->tag != "meta" || e->attrs.empty()) return false;
           auto name = doc.get_attribute_exact(id, "name");
           auto content = doc.get_attribute_exact(id, "content");
           // The content matches wherever "dark" occurs in it, in any letter case, so "light dark"
           // counts as well as "Dark".
           return name && content && base::equals_ignore_ascii_case(*name, "color-scheme") &&
                  base::to_ascii_lower(*content).find("dark") != std::string::npos;
         }).has_value();
}

}  // namespace css
