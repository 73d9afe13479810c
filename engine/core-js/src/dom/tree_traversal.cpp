// TreeWalker and NodeIterator (DOM §6). Both are plain objects holding
// root, whatToShow and filter; the natives in their slots read them back.
// A TreeWalker moves over the live tree from its currentNode slot, which
// script may set to any node, with the standard's walks; each step takes a
// fresh short borrow of the document, because the filter is script and may
// change the tree between steps. A NodeIterator walks a snapshot of the
// nodes its whatToShow shows, taken when it is made (nodes added later are
// never visited), calling the filter as it steps; its position moves one
// entry at a time, and "pointerBeforeReferenceNode" keeps its first value.
#include "dom/tree_traversal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// DOM §6.1: NodeFilter's answers.
constexpr double kFilterAccept = 1;
// In the walker, a reject also closes off everything below the node, while a skip passes over the
// node and still looks at its children. The iterator treats the two alike, because its list is
// flat and holds no subtree to leave out.
constexpr double kFilterReject = 2;
constexpr double kFilterSkip = 3;

// Gives a number from 1 to 11, which filter_node and shown_nodes turn into a bit by shifting 1
// left by one less: Element 1 gives bit value 1, Text 3 gives 4, Comment 8 gives 128. A value of 0
// here would make that shift count negative.
int node_type_of(const dom::Document& doc, size_t node) {
  switch (doc.node(node).kind()) {
    case dom::NodeKind::Element: return 1;
    // A CDATA section shares the Text kind, so the document has to be asked which of the two it
    // is.
    case dom::NodeKind::Text: return doc.is_cdata_section(node) ? 4 : 3;
    case dom::NodeKind::ProcessingInstruction: return 7;
    case dom::NodeKind::Comment: return 8;
    case dom::NodeKind::Document: return 9;
    case dom::NodeKind::Doctype: return 10;
    case dom::NodeKind::Fragment: return 11;
  }
  return 11;
}

// WebIDL "unsigned long": ToNumber, truncated, taken modulo 2^32.
uint32_t unsigned_long_of(const Value& v) {
  const double n = v.to_number();
  // NaN and the infinities become 0 here, before the cast, which is undefined for a double that
  // does not fit.
  if (!std::isfinite(n)) return 0;
  // fmod keeps the sign of its first operand, so a negative remainder needs 2^32 added back. For
  // example -1 stays -1 and becomes 4294967295, every bit set, while 4294967297 becomes 1.
  const double m = std::fmod(std::trunc(n), 4294967296.0);
  return static_cast<uint32_t>(m < 0 ? m + 4294967296.0 : m);
}

// The whatToShow argument: absent or undefined shows every node.
uint32_t what_to_show_argument(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 1);
  return v.is_undefined() ? 0xFFFFFFFFu : unsigned_long_of(v);
}

// An absent or undefined filter is stored as null, which filter_node takes as accepting every node
// that whatToShow shows.
Value filter_argument(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 2);
  return v.is_undefined() ? Value::null() : v;
}

// The node a slot holds, when it is a wrapper of the traverser's document.
std::optional<size_t> node_in_slot(const Value& traverser, std::string_view slot, const dom::SharedDocument& doc) {
  // Script can write these slots, so the value is checked at each use. Node numbers mean something
  // only within their own document, which is why a wrapper from another document counts as no
  // node.
  std::optional<Value> v = get_own(traverser, slot);
  if (!v || !is_node_wrapper(*v) || v->dom_document() != doc) return std::nullopt;
  return v->dom_node();
}

// The traverser's document and root; none when its root is not a node.
struct Traversal {
  Value self;
  dom::SharedDocument doc;
  size_t root = 0;
};

// Runs at the start of each traversal call, so a changed root slot takes effect at the next call
// and not in the middle of a walk.
std::optional<Traversal> traversal_of(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> root = get_own(self, "root");
  if (!root || !is_node_wrapper(*root)) return std::nullopt;
  return Traversal{self, root->dom_document(), root->dom_node()};
}

// DOM §6.1 "filter": the whatToShow bit of the node's type, then the
// filter (a function, or an object's acceptNode read at each call) with the
// active flag set; a filter that runs a traversal of the same object again
// is an InvalidStateError. The answer is a number (its unsigned short).
Completion filter_node(const Traversal& t, size_t node) {
  // The type is copied out in a block of its own so that the borrow has ended before the filter,
  // which is script, can run and touch the document.
  int type = 0;
  {
    auto d = t.doc->borrow();
    // An earlier filter call may have removed the node, so its number is checked before the node
    // is read. A number the document no longer holds is answered as a skip.
    if (!d->contains(node)) return Completion::normal(Value::number(kFilterSkip));
    type = node_type_of(*d, node);
  }
  // Read from the slot for each node. A missing slot counts as 0, which shows nothing.
  const uint32_t show = unsigned_long_of(get_own(t.self, "whatToShow").value_or(Value::number(0)));
  if (!(show & (uint32_t{1} << (type - 1)))) return Completion::normal(Value::number(kFilterSkip));
  const Value filter = get_own(t.self, "filter").value_or(Value::null());
  if (filter.is_null() || filter.is_undefined()) return Completion::normal(Value::number(kFilterAccept));
  // Comes after the whatToShow and null-filter tests, so only a step that would really call the
  // filter can raise the error.
  if (get_own(t.self, "__active__").value_or(Value::boolean(false)).to_boolean())
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "the filter is already running"));
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value::number(kFilterAccept));
  // The flag lives on the object itself, so a nested call that reaches this traverser through any
  // reference sees it.
  set_property(t.self, "__active__", Value::boolean(true));
  const Value arg = Value::new_dom_node(t.doc, node);
  Completion c;
  // A plain function is called with undefined as its this value; for an object, acceptNode is
  // called with the filter object as this.
  if (is_callable(filter)) {
    c = call_function(*vm, filter, Value(), &arg, 1);
  } else {
    c = read_member(*vm, filter, "acceptNode");
    if (!c.thrown) {
      if (!is_callable(c.value)) c = throw_error("TypeError: the filter's acceptNode is not a function");
      else c = call_function(*vm, c.value, filter, &arg, 1);
    }
  }
  // Cleared before the thrown check, so that a filter that throws does not leave the traverser
  // refusing every later step.
  set_property(t.self, "__active__", Value::boolean(false));
  if (c.thrown) return c;
  // Keeps the low 16 bits, so 65537 counts as 1, an accept. A filter that returns undefined gives
  // NaN and then 0, which is none of the three answers, and each walk below decides by its own
  // comparisons what that means.
  return Completion::normal(Value::number(static_cast<double>(unsigned_long_of(c.value) & 0xFFFFu)));
}

// ---- tree links as script sees them (template contents are nobody's children) ----

bool is_listed(const dom::Document& doc, size_t n) { return doc.node(n).kind() != dom::NodeKind::Fragment; }

// A Fragment node is given no parent, so a climb that starts inside template contents ends there
// and does not reach the template element.
std::optional<size_t> parent_of(const Traversal& t, size_t node) {
  auto d = t.doc->borrow();
  if (!d->contains(node) || !is_listed(*d, node)) return std::nullopt;
  return d->parent(node);
}

// Finds the first or last listed child. The reference to the child list is used only while the
// borrow lasts, and what leaves the function is a plain node number.
std::optional<size_t> end_child_of(const Traversal& t, size_t node, bool first) {
  auto d = t.doc->borrow();
  if (!d->contains(node)) return std::nullopt;
  const std::vector<size_t>& kids = d->node(node).children;
  if (first) {
    for (size_t k : kids)
      if (is_listed(*d, k)) return k;
  } else {
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (is_listed(*d, *it)) return *it;
  }
  return std::nullopt;
}

// Looks the node up in its parent's child list at each call, so the cost grows with the number of
// siblings, but changes the filter made since the last step are seen.
std::optional<size_t> sibling_of(const Traversal& t, size_t node, bool next) {
  auto d = t.doc->borrow();
  if (!d->contains(node) || !is_listed(*d, node)) return std::nullopt;
  const std::optional<size_t> parent = d->parent(node);
  if (!parent) return std::nullopt;
  const std::vector<size_t>& kids = d->node(*parent).children;
  auto at = std::find(kids.begin(), kids.end(), node);
  if (at == kids.end()) return std::nullopt;
  // Fragment children are stepped over in both directions, so script never receives one as a
  // sibling.
  if (next) {
    for (++at; at != kids.end(); ++at)
      if (is_listed(*d, *at)) return *at;
  } else {
    while (at != kids.begin()) {
      --at;
      if (is_listed(*d, *at)) return *at;
    }
  }
  return std::nullopt;
}

// ---- TreeWalker (DOM §6.3) ----

std::optional<size_t> current_of(const Traversal& t) { return node_in_slot(t.self, "currentNode", t.doc); }

// The walks change currentNode only through this function, so a walk that ends in null or in a
// thrown filter leaves the walker where it was.
Completion accept_as_current(const Traversal& t, size_t node) {
  Value wrapper = Value::new_dom_node(t.doc, node);
  set_property(t.self, "currentNode", wrapper);
  return Completion::normal(wrapper);
}

Completion null_result() { return Completion::normal(Value::null()); }

// Runs the filter into `result`; a thrown completion is handed back for
// the caller to return.
Completion filtered(const Traversal& t, size_t node, double& result) {
  Completion c = filter_node(t, node);
  if (!c.thrown) result = c.value.to_number();
  return c;
}

Completion walker_parent_node(const Value& self, const Value*, size_t) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  std::optional<size_t> node = current_of(*t);
  // The root is compared before the climb, not after it, so the root itself can be the accepted
  // parent. A walk that starts at the root returns null at once, and one that starts outside the
  // root's subtree can climb until no parent is left.
  while (node && *node != t->root) {
    node = parent_of(*t, *node);
    if (!node) break;
    double result = 0;
    if (Completion e = filtered(*t, *node, result); e.thrown) return e;
    if (result == kFilterAccept) return accept_as_current(*t, *node);
  }
  return null_result();
}

// DOM "traverse children".
Completion traverse_children(const Value& self, bool first) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  const std::optional<size_t> current = current_of(*t);
  if (!current) return null_result();
  std::optional<size_t> node = end_child_of(*t, *current, first);
  while (node) {
    double result = 0;
    if (Completion e = filtered(*t, *node, result); e.thrown) return e;
    if (result == kFilterAccept) return accept_as_current(*t, *node);
    // Only a skip opens the node's children as candidates. A reject, or an answer such as 0, goes
    // straight on to the siblings.
    if (result == kFilterSkip)
      if (std::optional<size_t> child = end_child_of(*t, *node, first)) {
        node = child;
        continue;
      }
    // With no child to enter, the walk takes the next sibling in its direction, or climbs out of
    // skipped nodes until one has a sibling.
    while (node) {
      if (std::optional<size_t> sibling = sibling_of(*t, *node, first)) {
        node = sibling;
        break;
      }
      const std::optional<size_t> parent = parent_of(*t, *node);
      // Climbing back to the starting node means all its children have been tried; going on would
      // return nodes outside it. The root and a missing parent end the search too.
      if (!parent || *parent == t->root || *parent == *current) return null_result();
      node = parent;
    }
  }
  return null_result();
}

// DOM "traverse siblings".
Completion traverse_siblings(const Value& self, bool next) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  std::optional<size_t> node = current_of(*t);
  if (!node || *node == t->root) return null_result();
  // The filter can rearrange the tree between steps, so the number of climbs is capped to keep
  // this outer loop finite. When the cap is reached the answer is null.
  for (size_t guard = 0; guard <= kMaxDocumentNodes; ++guard) {
    std::optional<size_t> sibling = sibling_of(*t, *node, next);
    while (sibling) {
      node = sibling;
      double result = 0;
      if (Completion e = filtered(*t, *node, result); e.thrown) return e;
      if (result == kFilterAccept) return accept_as_current(*t, *node);
      // The children of a node that was not accepted stand in its place, so they are tried before
      // its next sibling. A rejected node's children are left out.
      sibling = end_child_of(*t, *node, next);
      if (result == kFilterReject || !sibling) sibling = sibling_of(*t, *node, next);
    }
    node = parent_of(*t, *node);
    if (!node || *node == t->root) return null_result();
    double result = 0;
    if (Completion e = filtered(*t, *node, result); e.thrown) return e;
    // A parent that the filter accepts is a real level in the filtered tree, and its siblings are
    // not the starting node's. With a list holding a div and then b, and a inside the div,
    // nextSibling from a gives b when the div is skipped, but null when it is accepted.
    if (result == kFilterAccept) return null_result();
  }
  return null_result();
}

Completion walker_first_child(const Value& self, const Value*, size_t) { return traverse_children(self, true); }
Completion walker_last_child(const Value& self, const Value*, size_t) { return traverse_children(self, false); }
Completion walker_next_sibling(const Value& self, const Value*, size_t) { return traverse_siblings(self, true); }
Completion walker_previous_sibling(const Value& self, const Value*, size_t) { return traverse_siblings(self, false); }

// Walks in reverse tree order: the deepest last descendant of the previous sibling comes first,
// and the parent only once no earlier sibling is left.
Completion walker_previous_node(const Value& self, const Value*, size_t) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  std::optional<size_t> node = current_of(*t);
  while (node && *node != t->root) {
    std::optional<size_t> sibling = sibling_of(*t, *node, false);
    while (sibling) {
      node = sibling;
      double result = 0;
      if (Completion e = filtered(*t, *node, result); e.thrown) return e;
      // Descends through last children even past an accepted node, because its descendants come
      // after it in tree order and so are met first going backwards. The filter is asked about the
      // node again if the walk later climbs back to it.
      while (result != kFilterReject) {
        const std::optional<size_t> last = end_child_of(*t, *node, false);
        if (!last) break;
        node = last;
        double again = 0;
        if (Completion e = filtered(*t, *node, again); e.thrown) return e;
        result = again;
      }
      if (result == kFilterAccept) return accept_as_current(*t, *node);
      sibling = sibling_of(*t, *node, false);
    }
    if (*node == t->root) return null_result();
    node = parent_of(*t, *node);
    if (!node) return null_result();
    double result = 0;
    if (Completion e = filtered(*t, *node, result); e.thrown) return e;
    if (result == kFilterAccept) return accept_as_current(*t, *node);
  }
  return null_result();
}

Completion walker_next_node(const Value& self, const Value*, size_t) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  std::optional<size_t> node = current_of(*t);
  if (!node) return null_result();
  // Starts as accept so that the first round enters the current node's children without asking the
  // filter about the current node itself.
  double result = kFilterAccept;
  for (size_t guard = 0; guard <= kMaxDocumentNodes; ++guard) {
    while (result != kFilterReject) {
      const std::optional<size_t> child = end_child_of(*t, *node, true);
      if (!child) break;
      node = child;
      double child_result = 0;
      if (Completion e = filtered(*t, *node, child_result); e.thrown) return e;
      result = child_result;
      if (result == kFilterAccept) return accept_as_current(*t, *node);
    }
    std::optional<size_t> sibling;
    // The climb uses its own variable, and node moves only when a following sibling is found.
    // Reaching the root ends the walk, so nothing after the root's subtree is returned.
    std::optional<size_t> temporary = node;
    while (temporary) {
      if (*temporary == t->root) return null_result();
      sibling = sibling_of(*t, *temporary, true);
      if (sibling) {
        node = sibling;
        break;
      }
      temporary = parent_of(*t, *temporary);
    }
    if (!sibling) return null_result();
    double sibling_result = 0;
    if (Completion e = filtered(*t, *node, sibling_result); e.thrown) return e;
    // Carried into the next round, where a reject keeps the loop above from entering this node's
    // children.
    result = sibling_result;
    if (result == kFilterAccept) return accept_as_current(*t, *node);
  }
  return null_result();
}

// ---- NodeIterator over its snapshot ----

// The root and its subtree in tree order, each node kept when whatToShow
// shows its type; template contents are not entered.
std::vector<Value> shown_nodes(const dom::SharedDocument& doc, size_t root, uint32_t show) {
  std::vector<Value> out;
  auto d = doc->borrow();
  // An explicit stack is used in place of recursion, so a deep tree does not use up the call
  // stack. One borrow covers the whole walk, since no filter is called here.
  std::vector<size_t> stack{root};
  while (!stack.empty()) {
    const size_t n = stack.back();
    stack.pop_back();
    if (show & (uint32_t{1} << (node_type_of(*d, n) - 1))) out.push_back(Value::new_dom_node(doc, n));
    const std::vector<size_t>& kids = d->node(n).children;
    // Pushed in reverse so that the first child is popped first: children 1, 2, 3 go on as 3, 2,
    // 1. They are pushed even when their parent's type is not shown.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (is_listed(*d, *it)) stack.push_back(*it);
  }
  return out;
}

// One entry forward or back from the position, past the entries the filter
// does not accept; at the end the position stays where it was.
Completion iterator_step(const Value& self, int direction) {
  std::optional<Traversal> t = traversal_of(self);
  if (!t) return null_result();
  std::optional<Value> nodes = get_own(self, "__iter_nodes__");
  if (!nodes) return null_result();
  std::vector<Value> list;
  // The step works on its own vector, so a filter that changes the stored array does not disturb
  // the loop.
  if (array_like_to_vec(*nodes, list) != ArrayLike::Yes) return null_result();
  double pos = get_own(self, "__iter_pos__").value_or(Value::number(-1)).to_number();
  if (std::isnan(pos)) pos = 0;
  // With three entries and position -1, next tries 0. At position 2 it would try 3, so the loop
  // does not run and the position stays 2; previous then tries 1.
  for (double at = pos + direction; at >= 0 && at < static_cast<double>(list.size()); at += direction) {
    const Value& candidate = list[static_cast<size_t>(at)];
    if (!is_node_wrapper(candidate) || candidate.dom_document() != t->doc) continue;
    double result = 0;
    // whatToShow is tested again here from its slot, and a node that has left the document since
    // the snapshot is answered as a skip and passed over.
    if (Completion e = filtered(*t, candidate.dom_node(), result); e.thrown) return e;
    if (result != kFilterAccept) continue;
    // Written only after an accept, so a thrown filter or a run off either end leaves both the
    // position and referenceNode unchanged.
    set_property(self, "__iter_pos__", Value::number(at));
    set_property(self, "referenceNode", candidate);
    return Completion::normal(candidate);
  }
  return null_result();
}

Completion iterator_next_node(const Value& self, const Value*, size_t) { return iterator_step(self, 1); }
Completion iterator_previous_node(const Value& self, const Value*, size_t) { return iterator_step(self, -1); }

Completion not_a_node_error(std::string_view factory) {
  return throw_error("TypeError: " + std::string(factory) + ": the root is not a Node");
}

}  // namespace

Completion create_tree_walker_native(const Value&, const Value* args, size_t argc) {
  const Value& root = arg_at(args, argc, 0);
  if (!is_node_wrapper(root)) return not_a_node_error("createTreeWalker");
  // currentNode starts at the root, so the first nextNode looks below the root and never returns
  // the root itself. The active flag has no slot yet; filter_node reads its absence as false.
  return Completion::normal(Value::object_from_pairs(
      {{"__class__", Value::from_str("TreeWalker")},
       {"root", root},
       {"whatToShow", Value::number(what_to_show_argument(args, argc))},
       {"filter", filter_argument(args, argc)},
       {"currentNode", root},
       {"__nonenum_parentNode", Value::boolean(true)},
       {"parentNode", shared_native(walker_parent_node)},
       {"__nonenum_firstChild", Value::boolean(true)},
       {"firstChild", shared_native(walker_first_child)},
       {"__nonenum_lastChild", Value::boolean(true)},
       {"lastChild", shared_native(walker_last_child)},
       {"__nonenum_previousSibling", Value::boolean(true)},
       {"previousSibling", shared_native(walker_previous_sibling)},
       {"__nonenum_nextSibling", Value::boolean(true)},
       {"nextSibling", shared_native(walker_next_sibling)},
       {"__nonenum_previousNode", Value::boolean(true)},
       {"previousNode", shared_native(walker_previous_node)},
       {"__nonenum_nextNode", Value::boolean(true)},
       {"nextNode", shared_native(walker_next_node)}}));
}

Completion create_node_iterator_native(const Value&, const Value* args, size_t argc) {
  const Value& root = arg_at(args, argc, 0);
  if (!is_node_wrapper(root)) return not_a_node_error("createNodeIterator");
  // Converted once, so the snapshot and the whatToShow slot agree. The iterator starts before
  // entry 0, which is the root when its type is shown, so unlike the walker it can return the root
  // first.
  const uint32_t show = what_to_show_argument(args, argc);
  return Completion::normal(Value::object_from_pairs(
      {{"__class__", Value::from_str("NodeIterator")},
       {"root", root},
       {"referenceNode", root},
       {"pointerBeforeReferenceNode", Value::boolean(true)},
       {"whatToShow", Value::number(show)},
       {"filter", filter_argument(args, argc)},
       {"__iter_nodes__", Value::new_array(shown_nodes(root.dom_document(), root.dom_node(), show))},
       {"__iter_pos__", Value::number(-1)},
       {"__nonenum_nextNode", Value::boolean(true)},
       {"nextNode", shared_native(iterator_next_node)},
       {"__nonenum_previousNode", Value::boolean(true)},
       {"previousNode", shared_native(iterator_previous_node)},
       {"__nonenum_detach", Value::boolean(true)},
       {"detach", shared_native(noop_native)}}));
}

}  // namespace js
