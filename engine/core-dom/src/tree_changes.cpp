// Moving nodes between parents. The arena keeps the tree acyclic itself: a move
// that would put a node under itself is refused, as DOM §4.2.3 "ensure
// pre-insertion validity" requires, with the walk up passing from a shadow root
// to its host.
#include <algorithm>

#include "base/invariant.h"
#include "dom/document.h"
#include "removal_trace.h"

namespace dom {

base::Result<void> Document::check_insertable(NodeId parent, NodeId child) const {
  base::check(parent < nodes_.size() && child < nodes_.size(), "node id out of range");
  if (child == root()) return base::fail("the document node cannot be inserted");
  if (is_shadow_root(child)) return base::fail("a shadow root cannot be inserted");
  if (child == parent) return base::fail("a node cannot be inserted into itself");
  // A node without children or shadow tree has no descendants: the common case
  // of appending a new node costs no walk.
  if (nodes_[child].children.empty() && !shadow_map_.contains(child)) return {};
  for (std::optional<NodeId> up = nodes_[parent].parent; up; up = nodes_[*up].parent) {
    if (*up == child) return base::fail("a node cannot be inserted into its own descendant");
  }
  return {};
}

namespace {

thread_local TreeChangeHooks t_hooks;

}  // namespace

void set_tree_change_hooks(TreeChangeHooks hooks) { t_hooks = hooks; }

base::Result<void> Document::append_child(NodeId parent, NodeId child) {
  if (auto ok = check_insertable(parent, child); !ok) return ok;
  detach(child);
  nodes_[child].parent = parent;
  nodes_[parent].children.push_back(child);
  if (t_hooks.after_insert) t_hooks.after_insert(*this, child);
  return {};
}

base::Result<void> Document::insert_before(NodeId parent, NodeId child, NodeId reference) {
  if (auto ok = check_insertable(parent, child); !ok) return ok;
  detach(child);
  nodes_[child].parent = parent;
  std::vector<NodeId>& kids = nodes_[parent].children;
  kids.insert(std::find(kids.begin(), kids.end(), reference), child);
  if (t_hooks.after_insert) t_hooks.after_insert(*this, child);
  return {};
}

void Document::detach(NodeId id) {
  Node& n = node_mut(id);
  if (!n.parent) return;
  // A shadow root is never removed from its host.
  if (is_shadow_root(id)) return;
  if (n.is_element()) trace_removal(*this, id);
  if (t_hooks.before_remove) t_hooks.before_remove(*this, id);
  unlink(id);
}

std::vector<NodeId> Document::detach_children_after(NodeId parent, NodeId child) {
  base::check(parent < nodes_.size(), "node id out of range");
  const std::vector<NodeId>& kids = nodes_[parent].children;
  auto it = std::find(kids.begin(), kids.end(), child);
  if (it == kids.end()) return {};
  std::vector<NodeId> taken(it + 1, kids.end());
  // Each leaves as detach would have it leave, the last one first, so the
  // others keep their places while the hooks look.
  for (auto at = taken.rbegin(); at != taken.rend(); ++at) {
    base::check(nodes_[parent].children.back() == *at, "children changed while they were detached");
    if (nodes_[*at].is_element()) trace_removal(*this, *at);
    if (t_hooks.before_remove) t_hooks.before_remove(*this, *at);
    nodes_[parent].children.pop_back();
    nodes_[*at].parent.reset();
  }
  return taken;
}

void Document::unlink(NodeId id) {
  Node& n = nodes_[id];
  NodeId parent = *n.parent;
  n.parent.reset();
  std::vector<NodeId>& kids = nodes_[parent].children;
  if (auto it = std::find(kids.begin(), kids.end(), id); it != kids.end()) kids.erase(it);
}

}  // namespace dom
