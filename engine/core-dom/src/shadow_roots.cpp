// Shadow roots: a Fragment whose parent is its host without being one of the
// host's children. Declarative shadow roots (HTML's <template shadowrootmode>)
// are attached after parsing, over the finished tree.
#include <algorithm>

#include "base/ascii.h"
#include "base/invariant.h"
#include "base/unicode.h"
#include "dom/document.h"

namespace dom {

NodeId Document::attach_shadow(NodeId host) {
  base::check(host < nodes_.size(), "node id out of range");
  if (auto it = shadow_map_.find(host); it != shadow_map_.end()) return it->second;
  NodeId root_id = create_fragment();
  nodes_[root_id].parent = host;
  shadow_map_.emplace(host, root_id);
  return root_id;
}

std::optional<NodeId> Document::shadow_root_of(NodeId host) const {
  auto it = shadow_map_.find(host);
  if (it == shadow_map_.end()) return std::nullopt;
  return it->second;
}

bool Document::is_shadow_root(NodeId id) const {
  if (id >= nodes_.size() || !nodes_[id].parent) return false;
  auto it = shadow_map_.find(*nodes_[id].parent);
  return it != shadow_map_.end() && it->second == id;
}

std::vector<std::pair<NodeId, NodeId>> Document::shadow_roots() const {
  std::vector<std::pair<NodeId, NodeId>> pairs(shadow_map_.begin(), shadow_map_.end());
  std::ranges::sort(pairs, {}, &std::pair<NodeId, NodeId>::first);
  return pairs;
}

std::optional<NodeId> Document::containing_shadow_root(NodeId id) const {
  for (NodeId at = id; at < nodes_.size() && nodes_[at].parent; at = *nodes_[at].parent) {
    if (is_shadow_root(at)) return at;
  }
  return std::nullopt;
}

void Document::convert_declarative_template(NodeId id) {
  const ElementData* e = nodes_[id].element();
  if (!e || e->tag != "template") return;
  auto mode = lookup_attribute(id, "shadowrootmode");
  if (!mode) return;
  std::string value = base::to_ascii_lower(base::trim_white_space(*mode));
  if (value != "open" && value != "closed") return;
  std::optional<NodeId> host = nodes_[id].parent;
  if (!host || !nodes_[*host].is_element() || shadow_map_.contains(*host)) return;
  const std::vector<NodeId>& kids = nodes_[id].children;
  auto contents = std::ranges::find_if(
      kids, [&](NodeId k) { return nodes_[k].kind() == NodeKind::Fragment; });
  if (contents == kids.end()) return;
  NodeId fragment = *contents;
  unlink(fragment);
  nodes_[fragment].parent = *host;
  shadow_map_.emplace(*host, fragment);
  detach(id);
}

void Document::attach_declarative_shadow_roots() {
  // Only template elements convert, and most documents hold none: one pass
  // over the arena settles that without copying every child list.
  bool any_template = false;
  for (size_t i = 0; i < nodes_.size() && !any_template; ++i) {
    const ElementData* e = nodes_[i].element();
    any_template = e != nullptr && e->tag == "template";
  }
  if (!any_template) return;
  // Post-order with an explicit stack: each node's child list is copied when it
  // is reached, its children are converted first, then the node itself, so
  // nested declarative roots attach inside-out and detaching a template never
  // disturbs the walk over its siblings.
  struct Frame {
    NodeId id;
    std::vector<NodeId> kids;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({root(), nodes_[root()].children});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.kids.size()) {
      NodeId child = top.kids[top.next++];
      stack.push_back({child, nodes_[child].children});
      continue;
    }
    NodeId done = top.id;
    stack.pop_back();
    convert_declarative_template(done);
  }
}

}  // namespace dom
