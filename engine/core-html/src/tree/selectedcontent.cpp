// The pass after the last token that fills selectedcontent elements with
// copies of the chosen option's children (HTML §13.2.6.4.7, "selectedcontent").
#include <algorithm>

#include "tree_builder.h"

namespace html {

void TreeBuilder::collect_selects(dom::NodeId id, std::vector<dom::NodeId>& out) const {
  std::vector<dom::NodeId> all;
  doc_.descendants(id, all);
  for (size_t i = 1; i < all.size(); ++i)
    if (is_html_element(all[i], "select")) out.push_back(all[i]);
}

dom::NodeId TreeBuilder::clone_subtree(dom::NodeId id) {
  auto clone_one = [&](dom::NodeId src) {
    const dom::Node& n = doc_.node(src);
    if (const dom::ElementData* e = n.element()) {
      // Copy first: creating a node may move the arena's records.
      std::string tag = e->tag;
      dom::Namespace ns = e->ns;
      std::vector<dom::Attribute> attrs = e->attrs;
      dom::NodeId el = doc_.create_element_ns(tag, ns);
      for (const dom::Attribute& a : attrs) doc_.set_attribute_exact(el, a.name, a.value);
      return el;
    }
    if (n.kind() == dom::NodeKind::Text) return doc_.create_text(std::string(*n.text()));
    if (n.kind() == dom::NodeKind::Comment) return doc_.create_comment(std::string(*n.text()));
    return doc_.create_text("");
  };
  // Explicit stack of (source, clone) pairs: page input decides the depth.
  dom::NodeId root = clone_one(id);
  std::vector<std::pair<dom::NodeId, dom::NodeId>> stack = {{id, root}};
  while (!stack.empty()) {
    auto [src, dst] = stack.back();
    stack.pop_back();
    if (!doc_.contains(src)) continue;
    for (dom::NodeId child : doc_.children(src)) {
      dom::NodeId copy = clone_one(child);
      (void)doc_.append_child(dst, copy);
      stack.emplace_back(child, copy);
    }
  }
  return root;
}

// Fills each select's selectedcontent with copies of the chosen option's
// children. Only the first selectedcontent of a select is filled, as the
// standard does: copying into every one of many would multiply the subtree.
void TreeBuilder::fill_selectedcontent() {
  std::vector<dom::NodeId> selects;
  collect_selects(doc_.root(), selects);
  for (dom::NodeId select : selects) {
    // The first selectedcontent in tree order.
    std::optional<dom::NodeId> target;
    std::vector<dom::NodeId> below;
    doc_.descendants(select, below);
    for (size_t i = 1; i < below.size() && !target; ++i)
      if (is_html_element(below[i], "selectedcontent")) target = below[i];
    std::vector<dom::NodeId> options;
    std::vector<dom::NodeId> stack = doc_.children(select);
    while (!stack.empty()) {
      dom::NodeId node = stack.back();
      stack.pop_back();
      if (is_html_element(node, "option")) options.push_back(node);
      const auto& children = doc_.node(node).children;
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    if (!target || options.empty()) continue;
    std::optional<dom::NodeId> chosen;
    bool all_children = std::all_of(options.begin(), options.end(),
                                    [&](dom::NodeId o) { return doc_.parent(o) == select; });
    if (all_children) {
      // Tree order among the select's children: the last one with "selected", else the first.
      const auto& kids = doc_.node(select).children;
      for (dom::NodeId k : kids)
        if (is_html_element(k, "option") && doc_.has_attribute(k, "selected")) chosen = k;
      if (!chosen)
        for (dom::NodeId k : kids)
          if (is_html_element(k, "option")) {
            chosen = k;
            break;
          }
    } else {
      for (dom::NodeId o : options)
        if (doc_.has_attribute(o, "selected")) {
          chosen = o;
          break;
        }
      if (!chosen) chosen = options.back();
    }
    for (dom::NodeId child : doc_.children(*chosen)) (void)doc_.append_child(*target, clone_subtree(child));
  }
}

}  // namespace html
