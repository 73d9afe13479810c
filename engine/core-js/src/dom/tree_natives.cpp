// The tree methods of node wrappers. Every insertion goes through one
// validity check (DOM §4.2.3) and one insertion routine; copies, equality,
// containment and positions walk explicit stacks or parent links, so a tree
// built ten thousand levels deep by script costs no native recursion.
#include "dom/tree_natives.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/character_data.h"
#include "dom/document_factories.h"
#include "dom/listener_registry.h"
#include "dom/namespace_lookup.h"
#include "dom/node_limits.h"
#include "dom/node_members.h"
#include "dom/query_natives.h"
#include "dom/binding_records.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"

namespace js {

namespace {

using dom::NodeKind;

// For moves the tree's shape forbids. Arguments that are not nodes at all go through not_a_node
// and give a TypeError instead.
Completion hierarchy_error(std::string_view message) {
  return Completion::thrown_value(new_dom_exception("HierarchyRequestError", message));
}

Completion not_a_node(std::string_view method) {
  return throw_error("TypeError: " + std::string(method) + ": the argument is not a Node");
}

NodeKind kind_of(const dom::Document& doc, size_t node) { return doc.node(node).kind(); }

bool is_character_data(NodeKind k) { return k == NodeKind::Text || k == NodeKind::Comment; }

// The children a script sees (template contents are not among them).
std::vector<size_t> kids(const dom::Document& doc, size_t node) { return listed_children(doc, node); }

// Reads the stored child list, which may hold Fragment entries that scripts do not see as
// children, and steps over them. Empty for a node without a parent and for the last visible child;
// as an insertion reference, empty means "append".
std::optional<size_t> next_sibling(const dom::Document& doc, size_t node) {
  const std::optional<size_t> parent = doc.parent(node);
  if (!parent) return std::nullopt;
  const std::vector<size_t>& list = doc.node(*parent).children;
  auto at = std::find(list.begin(), list.end(), node);
  // If the node is not in the list, the loop starts at the end and finds nothing, rather than
  // stepping past the end.
  for (auto it = at == list.end() ? at : at + 1; it != list.end(); ++it)
    if (kind_of(doc, *it) != NodeKind::Fragment) return *it;
  return std::nullopt;
}

// Whether `node` is `parent` or lies above it, shadow hosts and template
// hosts included (DOM "host-including inclusive ancestor").
bool is_inclusive_ancestor_of(const dom::Document& doc, size_t node, size_t parent) {
  // The test includes the node itself, which is what refuses appending a node to itself.
  if (node == parent) return true;
  // A node without children or shadow tree is no one's ancestor: appending
  // a new node costs no walk, however deep the parent lies.
  if (doc.node(node).children.empty() && !doc.shadow_root_of(node)) return false;
  // The step count caps the climb at the document's node limit, so the loop ends whatever the
  // parent links hold.
  std::optional<size_t> up = parent;
  for (size_t steps = 0; up && steps <= kMaxDocumentNodes; ++steps, up = doc.parent(*up))
    if (*up == node) return true;
  return false;
}

// Elements are counted because a fragment may bring several into a document; for text and doctypes
// it is enough to know that one is there.
struct ChildCounts {
  size_t elements = 0;
  bool text = false;
  bool doctype = false;
};

ChildCounts count_children(const dom::Document& doc, size_t node, std::optional<size_t> except) {
  ChildCounts c;
  for (size_t k : kids(doc, node)) {
    // An empty `except` compares unequal to every id, so without an exception nothing is skipped.
    if (k == except) continue;
    const NodeKind kind = kind_of(doc, k);
    if (kind == NodeKind::Element) ++c.elements;
    if (kind == NodeKind::Text) c.text = true;
    if (kind == NodeKind::Doctype) c.doctype = true;
  }
  return c;
}

// Whether a child of kind `wanted` comes after (or, with `before`, ahead of)
// `child` in the document's child list.
bool kind_beside(const dom::Document& doc, size_t child, NodeKind wanted, bool before) {
  // Looks at the children of the document root whatever the parent, so it has meaning only when
  // the parent is the document. insertion_error returns for other parents before calling it.
  const std::vector<size_t> list = kids(doc, doc.root());
  auto at = std::find(list.begin(), list.end(), child);
  // If `child` is not listed, `at` is the end of the list: this branch then scans the whole list,
  // while the "after" case answers false.
  if (before) return std::any_of(list.begin(), at, [&](size_t k) { return kind_of(doc, k) == wanted; });
  if (at == list.end()) return false;
  return std::any_of(at + 1, list.end(), [&](size_t k) { return kind_of(doc, k) == wanted; });
}

// DOM §4.2.3 "ensure pre-insertion validity" and the checks of "replace"
// (`replacing` set: `child` is the node being replaced and is left out of
// the counts).
std::optional<Value> insertion_error(const dom::Document& doc, size_t parent, size_t node,
                                     std::optional<size_t> child, bool replacing) {
  auto hierarchy = [](std::string_view m) { return new_dom_exception("HierarchyRequestError", m); };
  // The order of the checks decides which exception a script sees: parent kind, then ancestry,
  // then the reference child, then the node's own kind. Nothing is changed here, so callers can
  // test before they touch the tree.
  const NodeKind pk = kind_of(doc, parent);
  if (pk != NodeKind::Document && pk != NodeKind::Fragment && pk != NodeKind::Element)
    return hierarchy("the parent cannot have children");
  if (is_inclusive_ancestor_of(doc, node, parent)) return hierarchy("the node is an ancestor of the parent");
  // A Fragment stored in the child list is not a child in the script's eyes, so naming one as the
  // reference is answered like a stranger's node.
  if (child && (doc.parent(*child) != std::optional<size_t>(parent) || kind_of(doc, *child) == NodeKind::Fragment))
    return new_dom_exception("NotFoundError", replacing ? "the node to be replaced is not a child of this node"
                                                        : "the reference node is not a child of this node");
  const NodeKind nk = kind_of(doc, node);
  if (node == doc.root() || doc.is_shadow_root(node)) return hierarchy("the node cannot be inserted");
  if (nk == NodeKind::Text && pk == NodeKind::Document) return hierarchy("a document cannot hold text");
  if (nk == NodeKind::Doctype && pk != NodeKind::Document) return hierarchy("a doctype belongs to a document");
  // Elements and fragments take any number of children in any order; the counts below concern a
  // document parent alone.
  if (pk != NodeKind::Document) return std::nullopt;
  std::optional<size_t> except;
  // Leaving the replaced child out of the counts lets a document's one element be replaced by
  // another: has.elements is then 0.
  if (replacing) except = child;
  const ChildCounts has = count_children(doc, parent, except);
  // Inserting before a doctype would put an element ahead of it. When replacing, the doctype
  // itself goes away, so it does not count.
  const bool child_is_doctype = !replacing && child && kind_of(doc, *child) == NodeKind::Doctype;
  const bool doctype_after = child && kind_beside(doc, *child, NodeKind::Doctype, false);
  // An element fits when the document has none yet and no doctype would follow it. With children
  // comment, doctype, an element before the comment is refused because the doctype comes after;
  // appended at the end it is accepted.
  auto element_fits = [&] { return has.elements == 0 && !child_is_doctype && !doctype_after; };
  if (nk == NodeKind::Fragment) {
    // A fragment is judged by what it would bring in: one with two elements or with text is
    // refused, one that is empty or holds just comments passes.
    const ChildCounts inside = count_children(doc, node, std::nullopt);
    if (inside.elements > 1 || inside.text) return hierarchy("a document has one element and no text");
    if (inside.elements == 1 && !element_fits()) return hierarchy("a document has one element, after its doctype");
  } else if (nk == NodeKind::Element) {
    if (!element_fits()) return hierarchy("a document has one element, after its doctype");
  } else if (nk == NodeKind::Doctype) {
    // Replacing the comment in a document of element, comment by a doctype fails here, as the
    // element stands before it. Replacing the element itself passes, since nothing is ahead of it
    // and it is not counted.
    const bool element_before = child && kind_beside(doc, *child, NodeKind::Element, true);
    if (has.doctype || element_before || (!child && !replacing && has.elements > 0))
      return hierarchy("a document has one doctype, before its element");
  }
  return std::nullopt;
}

// The namespace byte of `source`'s byte `ns` in `target`.
dom::Namespace namespace_in(const dom::Document& source, dom::Document& target, dom::Namespace ns) {
  // Bytes below kFirstInternedNamespace are the same in all documents. Higher ones index a
  // document's own table, so they are translated through the URI and interned in the target. An
  // unknown byte, or a target that cannot intern the URI, gives no namespace.
  if (ns < dom::kFirstInternedNamespace || &source == &target) return ns;
  std::optional<std::string_view> uri = source.namespace_uri(ns);
  if (!uri) return dom::kNoNamespace;
  return target.intern_namespace(std::string(*uri)).value_or(dom::kNoNamespace);
}

// DOM §4.5 "clone a node", without children: the record is copied out
// first, as `source` and `target` may be one document whose store grows.
std::optional<size_t> copy_one(const dom::Document& source, dom::Document& target, size_t node) {
  // Checked for each node copied, so a deep copy can stop partway; copy_node then reports failure
  // for the whole.
  if (node_limit_reached(target)) return std::nullopt;
  const dom::Node& record = source.node(node);
  switch (record.kind()) {
    case NodeKind::Element: {
      // Copied by value: create_element_ns below may grow the store that `record` refers into, and
      // the tag and attributes are still needed afterwards.
      const dom::ElementData e = *record.element();
      const std::optional<std::string> prefix =
          source.element_prefix(node) ? std::optional<std::string>(*source.element_prefix(node)) : std::nullopt;
      const size_t copy = target.create_element_ns(e.tag, namespace_in(source, target, e.ns));
      if (prefix) target.set_element_prefix(copy, *prefix);
      for (const dom::Attribute& a : e.attrs) {
        // A plain attribute keeps its name exactly as stored. A namespaced one is rebuilt from
        // prefix and local name, because its namespace byte may differ in the target.
        if (a.ns == dom::kNoNamespace) {
          target.set_attribute_exact(copy, a.name, a.value);
          continue;
        }
        target.set_attribute_ns(copy, namespace_in(source, target, a.ns), dom::Document::attribute_prefix(a),
                                dom::Document::attribute_local_name(a), a.value);
      }
      return copy;
    }
    case NodeKind::Text:
      if (source.is_cdata_section(node)) return target.create_cdata_section(*record.text());
      return target.create_text(std::string(*record.text()));
    case NodeKind::Comment: return target.create_comment(std::string(*record.text()));
    case NodeKind::ProcessingInstruction: {
      const auto& pi = std::get<dom::ProcessingInstructionData>(record.data);
      return target.create_processing_instruction(pi.target, pi.text);
    }
    case NodeKind::Doctype: {
      const dom::DoctypeData d = *record.doctype();
      // Keeps an absent identifier absent instead of turning it into an empty string. The views
      // point into the local copy `d`, which outlives the call.
      auto opt = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
      };
      return target.create_doctype(d.name, opt(d.public_id), opt(d.system_id));
    }
    // A fragment's copy starts empty; its children are added by copy_node. The methods in this
    // file deal with document nodes before they get here.
    case NodeKind::Document:
    case NodeKind::Fragment: return target.create_fragment();
  }
  return std::nullopt;
}

Value wrap(const dom::SharedDocument& doc, size_t node) { return Value::new_dom_node(doc, node); }

// ---- moving nodes in ----

// The node a wrapper names, in the receiver's document: a node of another
// document is copied in first (DOM "adopt" moves it; documents here own
// their nodes, so the copy stands in for it and the original leaves its
// tree once the insertion is valid).
struct LocalNode {
  // The node's id in the receiver's document: its own id, or that of the copy.
  size_t id = 0;
  Value original;  // set for a node of another document
};

// For a node of the same document this records the id and changes nothing. For a foreign one it
// makes a deep, parentless copy and leaves the original in place, so that a check failing later
// does not tear it out of its tree. The caller runs release_original once the insertion has
// succeeded.
Completion localize(const dom::SharedDocument& doc, const Value& v, LocalNode& out) {
  if (v.dom_document() == doc) {
    out.id = v.dom_node();
    return Completion::normal(Value());
  }
  // The two borrows can be held together because the documents are known to differ at this point.
  auto source = v.dom_document()->borrow();
  if (v.dom_node() == source->root()) return hierarchy_error("the node cannot be inserted");
  auto target = doc->borrow_mut();
  std::optional<size_t> copy = copy_node(*source, *target, v.dom_node(), true);
  if (!copy) return node_limit_error();
  out.id = *copy;
  out.original = v;
  return Completion::normal(Value());
}

// The adopted original leaves its old place, with the removing steps of
// its old document (DOM "adopt" removes it first, so a custom element there
// hears its disconnection); a fragment gives up its children.
void release_original(const LocalNode& local) {
  // An undefined original means that the node was already local, and its move has been done by the
  // insertion itself.
  if (local.original.is_undefined()) return;
  const dom::SharedDocument& source = local.original.dom_document();
  const size_t node = local.original.dom_node();
  std::optional<size_t> old_parent;
  {
    auto d = source->borrow_mut();
    // The fragment has no place in a tree to leave, so it gives up its children and the function
    // returns without running removing steps.
    if (kind_of(*d, node) == NodeKind::Fragment) {
      for (size_t child : d->children(node)) d->detach(child);
      return;
    }
    old_parent = d->parent(node);
    d->detach(node);
  }
  // Runs after the block above has given up its borrow, as the steps take the shared document
  // themselves.
  if (old_parent) run_node_insertion_steps(source, *old_parent, {}, {local.original});
}

// DOM §4.2.3 "insert" after the checks passed: the node (a fragment's
// children) goes before `reference`, or last without one. Wrappers of the
// nodes placed are appended to `added`.
void insert_checked(const dom::SharedDocument& doc, dom::Document& d, size_t parent, size_t node,
                    std::optional<size_t> reference, std::vector<Value>& added) {
  // The list must be a copy: inserting a fragment's child takes it out of the fragment and so
  // changes the list it came from.
  std::vector<size_t> moving{node};
  if (kind_of(d, node) == NodeKind::Fragment) moving = d.children(node);
  // Every node goes before the same reference, which keeps their order: a then b before r gives a,
  // b, r.
  for (size_t m : moving) {
    // Both were checked: the parent is no descendant of the node.
    (void)(reference ? d.insert_before(parent, m, *reference) : d.append_child(parent, m));
    added.push_back(wrap(doc, m));
  }
}

// DOM "pre-insert" or, with `replacing`, "replace" `child` by the node.
Completion place_node(const dom::SharedDocument& doc, size_t parent, const Value& given, std::optional<size_t> child,
                      bool replacing) {
  // Id 0 is the document node. localize would refuse it as well, but without looking at the parent
  // and the reference child first, and the script would see another exception.
  if (given.dom_document() != doc && given.dom_node() == 0) {
    // Another document: the checks before the node's kind come first.
    auto d = doc->borrow();
    const NodeKind pk = kind_of(*d, parent);
    if (pk != NodeKind::Document && pk != NodeKind::Fragment && pk != NodeKind::Element)
      return hierarchy_error("the parent cannot have children");
    if (child && d->parent(*child) != std::optional<size_t>(parent))
      return Completion::thrown_value(new_dom_exception("NotFoundError", "the reference node is not a child of this node"));
    return hierarchy_error("the node cannot be inserted");
  }
  LocalNode local;
  if (Completion c = localize(doc, given, local); c.thrown) return c;
  std::vector<Value> added;
  std::vector<Value> removed;
  {
    // Checks and changes happen under one mutable borrow, so nothing can alter the tree between
    // them.
    auto d = doc->borrow_mut();
    if (std::optional<Value> error = insertion_error(*d, parent, local.id, child, replacing))
      return Completion::thrown_value(std::move(*error));
    // The reference is settled before anything is detached, since a detached child has no next
    // sibling to ask for.
    std::optional<size_t> reference = child;
    if (replacing) reference = next_sibling(*d, *child);
    // The node cannot be its own reference, as it leaves its place first. With children a, b, c,
    // replacing a by b gives b as the reference, which moves on to c; the result is b, c.
    if (reference == local.id) reference = next_sibling(*d, local.id);
    // Replacing a node by itself removes nothing: it is put back before its next sibling and is
    // not reported as removed.
    if (replacing && *child != local.id) {
      d->detach(*child);
      removed.push_back(wrap(doc, *child));
    }
    insert_checked(doc, *d, parent, local.id, reference, added);
  }
  // From here the insertion is valid and the borrow has ended, so a foreign original may leave its
  // tree. Its old document's steps run before those of this one.
  release_original(local);
  run_node_insertion_steps(doc, parent, std::move(added), std::move(removed));
  // A foreign node is answered with a wrapper of its copy, which is the node now in the tree; the
  // script's old wrapper still names the original.
  return Completion::normal(local.original.is_undefined() ? given : wrap(doc, local.id));
}

// ---- ChildNode and ParentNode (DOM §4.2.6, §4.2.8) ----

// DOM "convert nodes into a node": strings become Text nodes; one node
// stands for itself, several are gathered into a new fragment.
Completion convert_nodes(const dom::SharedDocument& doc, const Value* args, size_t argc, Value& out) {
  std::vector<Value> items;
  items.reserve(argc);
  // The mutable borrow lasts for one string at a time and is taken after the conversion to text.
  for (size_t i = 0; i < argc; ++i) {
    if (is_node_wrapper(args[i])) {
      items.push_back(args[i]);
      continue;
    }
    const std::string text = args[i].to_string();
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    items.push_back(wrap(doc, d->create_text(text)));
  }
  // A single node is passed on without moving it. With no arguments the code goes on to an empty
  // fragment, which is how replaceChildren() with no arguments just clears the children.
  if (items.size() == 1) {
    out = items[0];
    return Completion::normal(Value());
  }
  size_t fragment = 0;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    fragment = d->create_fragment();
  }
  // Gathering goes through place_node, so the nodes leave their present parents here, with the
  // removing steps. Positions that depend on the old siblings must therefore be worked out before
  // this call.
  for (const Value& item : items)
    if (Completion c = place_node(doc, fragment, item, std::nullopt, false); c.thrown) return c;
  out = wrap(doc, fragment);
  return Completion::normal(Value());
}

// Both document and id are compared, as the same id names different nodes in different documents.
bool among_arguments(const dom::SharedDocument& doc, size_t node, const Value* args, size_t argc) {
  for (size_t i = 0; i < argc; ++i)
    if (is_node_wrapper(args[i]) && args[i].dom_document() == doc && args[i].dom_node() == node) return true;
  return false;
}

// The first sibling of `node` in a direction that is not among the arguments.
std::optional<size_t> viable_sibling(const dom::SharedDocument& doc, size_t node, bool next, const Value* args,
                                     size_t argc) {
  // The arguments are about to move, so none of them can mark a position. With children a, b, c,
  // d, the call b.after(c, x) gets d as its anchor. Empty when the node has no parent or when no
  // sibling on that side is left over.
  auto d = doc->borrow();
  const std::optional<size_t> parent = d->parent(node);
  if (!parent) return std::nullopt;
  const std::vector<size_t> list = kids(*d, *parent);
  auto at = std::find(list.begin(), list.end(), node);
  if (at == list.end()) return std::nullopt;
  if (next) {
    for (auto it = at + 1; it != list.end(); ++it)
      if (!among_arguments(doc, *it, args, argc)) return *it;
  } else {
    // Steps back before it looks, so the node itself is passed over and the nearest earlier
    // sibling is tried first.
    for (auto it = at; it != list.begin();)
      if (!among_arguments(doc, *--it, args, argc)) return *it;
  }
  return std::nullopt;
}

// The first three place nodes beside the receiver, in its parent; the last three work on the
// receiver's own children.
enum class ChildMethod { Before, After, ReplaceWith, Append, Prepend, ReplaceChildren };

// Empty for a node without visible children, which place_node takes as "append".
std::optional<size_t> first_child(const dom::SharedDocument& doc, size_t node) {
  auto d = doc->borrow();
  const std::vector<size_t> list = kids(*d, node);
  return list.empty() ? std::nullopt : std::optional<size_t>(list.front());
}

// The check comes before any child is detached, so a refused node leaves the old children in
// place. It runs against the present children, so a document that has an element refuses another
// one here too, as the DOM standard has it.
Completion replace_all_children(const dom::SharedDocument& doc, size_t parent, const Value& node) {
  LocalNode local;
  if (Completion c = localize(doc, node, local); c.thrown) return c;
  std::vector<Value> added;
  std::vector<Value> removed;
  {
    auto d = doc->borrow_mut();
    if (std::optional<Value> error = insertion_error(*d, parent, local.id, std::nullopt, false))
      return Completion::thrown_value(std::move(*error));
    for (size_t child : kids(*d, parent)) {
      // A lone argument that is already a child is not reported as removed; insert_checked moves
      // it to its final place. With children a, b, c, replacing them by b detaches a and c.
      // Several arguments have left the parent earlier, inside convert_nodes.
      if (child == local.id) continue;
      d->detach(child);
      removed.push_back(wrap(doc, child));
    }
    insert_checked(doc, *d, parent, local.id, std::nullopt, added);
  }
  release_original(local);
  run_node_insertion_steps(doc, parent, std::move(added), std::move(removed));
  return Completion::normal(Value());
}

Completion apply_child_method(ChildMethod method, const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const dom::SharedDocument& doc = self.dom_document();
  const size_t me = self.dom_node();
  std::optional<size_t> parent = me;
  if (method == ChildMethod::Before || method == ChildMethod::After || method == ChildMethod::ReplaceWith) {
    auto d = doc->borrow();
    parent = parent_node_of(*d, me);
    // Without a parent there is no place beside the receiver, so the call ends before any string
    // is made into a node.
    if (!parent) return Completion::normal(Value());
  }
  // Found before convert_nodes, which may move arguments into a fragment and with them the
  // siblings that mark the place.
  std::optional<size_t> viable;
  if (method == ChildMethod::Before) viable = viable_sibling(doc, me, false, args, argc);
  if (method == ChildMethod::After || method == ChildMethod::ReplaceWith) viable = viable_sibling(doc, me, true, args, argc);
  Value node;
  if (Completion c = convert_nodes(doc, args, argc, node); c.thrown) return c;
  Completion done;
  switch (method) {
    case ChildMethod::Before: {
      std::optional<size_t> reference;
      {
        // The anchor is the earlier sibling, so the reference is whatever follows it now, after
        // the conversion. For children a, b, c and c.before(b) the anchor is a, the reference is
        // b, and place_node moves on to c; the order stays a, b, c.
        auto d = doc->borrow();
        reference = viable ? next_sibling(*d, *viable) : std::nullopt;
      }
      // With no earlier sibling to hold on to, the nodes go to the very front of the parent.
      if (!viable) reference = first_child(doc, *parent);
      done = place_node(doc, *parent, node, reference, false);
      break;
    }
    case ChildMethod::After: done = place_node(doc, *parent, node, viable, false); break;
    case ChildMethod::ReplaceWith: {
      // The receiver may be one of several arguments, as in b.replaceWith(x, b). It has then moved
      // into the fragment and cannot be replaced, so the fragment is inserted before the sibling
      // found earlier.
      bool still_child = false;
      {
        auto d = doc->borrow();
        still_child = d->parent(me) == parent;
      }
      done = still_child ? place_node(doc, *parent, node, me, true) : place_node(doc, *parent, node, viable, false);
      break;
    }
    case ChildMethod::Append: done = place_node(doc, me, node, std::nullopt, false); break;
    // The first child is looked up after the conversion, so an argument that was first and went
    // into the fragment is not used as the reference.
    case ChildMethod::Prepend: done = place_node(doc, me, node, first_child(doc, me), false); break;
    case ChildMethod::ReplaceChildren: done = replace_all_children(doc, me, node); break;
  }
  // The node that place_node returns is dropped, as these six methods return undefined.
  if (done.thrown) return done;
  return Completion::normal(Value());
}

Completion before_native(const Value& s, const Value* a, size_t n) { return apply_child_method(ChildMethod::Before, s, a, n); }
Completion after_native(const Value& s, const Value* a, size_t n) { return apply_child_method(ChildMethod::After, s, a, n); }
Completion replace_with_native(const Value& s, const Value* a, size_t n) {
  return apply_child_method(ChildMethod::ReplaceWith, s, a, n);
}
Completion append_native(const Value& s, const Value* a, size_t n) { return apply_child_method(ChildMethod::Append, s, a, n); }
Completion prepend_native(const Value& s, const Value* a, size_t n) { return apply_child_method(ChildMethod::Prepend, s, a, n); }
Completion replace_children_native(const Value& s, const Value* a, size_t n) {
  return apply_child_method(ChildMethod::ReplaceChildren, s, a, n);
}

// ---- Node methods ----

Completion insert_before_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: insertBefore: the receiver is not a Node");
  // The reference must be passed, even when it is null; null or undefined then means "append".
  if (argc < 2) return throw_error("TypeError: insertBefore: 2 arguments required");
  if (!is_node_wrapper(args[0])) return not_a_node("insertBefore");
  if (!args[1].is_nullish() && !is_node_wrapper(args[1])) return not_a_node("insertBefore");
  const dom::SharedDocument& doc = self.dom_document();
  std::optional<size_t> child;
  if (is_node_wrapper(args[1])) {
    // Compared by document before the id is used, since the foreign id might happen to match a
    // child of this receiver.
    if (args[1].dom_document() != doc) {
      // A reference node of another document is never a child here; the
      // earlier checks still come first.
      auto d = doc->borrow();
      const NodeKind pk = kind_of(*d, self.dom_node());
      if (pk != NodeKind::Document && pk != NodeKind::Fragment && pk != NodeKind::Element)
        return hierarchy_error("the parent cannot have children");
      return Completion::thrown_value(new_dom_exception("NotFoundError", "the reference node is not a child of this node"));
    }
    child = args[1].dom_node();
  }
  return place_node(doc, self.dom_node(), args[0], child, false);
}

Completion replace_child_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: replaceChild: the receiver is not a Node");
  if (argc < 2) return throw_error("TypeError: replaceChild: 2 arguments required");
  if (!is_node_wrapper(args[0]) || !is_node_wrapper(args[1])) return not_a_node("replaceChild");
  const dom::SharedDocument& doc = self.dom_document();
  // An id is valid in its own document alone, so a foreign child is refused here, after the check
  // of the parent's kind, and does not reach place_node.
  if (args[1].dom_document() != doc) {
    auto d = doc->borrow();
    const NodeKind pk = kind_of(*d, self.dom_node());
    if (pk != NodeKind::Document && pk != NodeKind::Fragment && pk != NodeKind::Element)
      return hierarchy_error("the parent cannot have children");
    return Completion::thrown_value(new_dom_exception("NotFoundError", "the node to be replaced is not a child of this node"));
  }
  Completion c = place_node(doc, self.dom_node(), args[0], args[1].dom_node(), true);
  if (c.thrown) return c;
  // The result is the child that was replaced, not the new node that place_node returns.
  return Completion::normal(args[1]);
}

Completion remove_child_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: removeChild: the receiver is not a Node");
  if (argc == 0 || !is_node_wrapper(args[0])) return not_a_node("removeChild");
  const dom::SharedDocument& doc = self.dom_document();
  const Value& child = args[0];
  {
    auto d = doc->borrow_mut();
    // The document is compared first because the id means nothing in another one. The Fragment
    // test keeps stored fragments, which scripts do not see as children, from being removed this
    // way.
    const bool is_child = child.dom_document() == doc && d->parent(child.dom_node()) == std::optional<size_t>(self.dom_node()) &&
                          kind_of(*d, child.dom_node()) != NodeKind::Fragment;
    if (!is_child)
      return Completion::thrown_value(
          new_dom_exception("NotFoundError", "the node to be removed is not a child of this node"));
    d->detach(child.dom_node());
  }
  // The mutable borrow is over by now, and the steps get the child as the single node removed.
  run_node_insertion_steps(doc, self.dom_node(), {}, {child});
  return Completion::normal(child);
}

// DOM §4.5 cloneNode: a copy of a document is a new document.
Completion clone_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: cloneNode: the receiver is not a Node");
  // A missing argument is undefined and so false: the default is a shallow copy.
  const bool deep = arg_at(args, argc, 0).to_boolean();
  const dom::SharedDocument& doc = self.dom_document();
  if (doc->borrow()->root() == self.dom_node()) {
    dom::SharedDocument copy = new_script_document();
    {
      auto source = doc->borrow();
      auto target = copy->borrow_mut();
      // The quirks flags belong to the document, not to a child, so a shallow clone carries them
      // too.
      target->set_quirks_mode(source->quirks_mode());
      target->set_limited_quirks_mode(source->limited_quirks_mode());
      if (deep)
        for (size_t child : source->children(source->root())) {
          std::optional<size_t> made = copy_node(*source, *target, child, true);
          if (!made) return node_limit_error();
          (void)target->append_child(target->root(), *made);
        }
    }
    return Completion::normal(wrap(copy, 0));
  }
  std::optional<size_t> made;
  {
    auto d = doc->borrow_mut();
    // The copy has no parent and no insertion steps are run, since nothing enters a tree.
    made = clone_in_place(*d, self.dom_node(), deep);
  }
  if (!made) return node_limit_error();
  return Completion::normal(wrap(doc, *made));
}

Completion not_supported(std::string_view message) {
  return Completion::thrown_value(new_dom_exception("NotSupportedError", message));
}

// DOM §4.5 importNode: a copy of the node made in the receiver document,
// with its subtree only when `deep` (false when not given). Documents and
// shadow roots cannot be copied across.
Completion import_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self) || self.dom_node() != self.dom_document()->borrow()->root())
    return throw_error("TypeError: importNode: the receiver is not a Document");
  const Value node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node("importNode");
  const bool deep = arg_at(args, argc, 1).to_boolean();
  const dom::SharedDocument& doc = self.dom_document();
  {
    auto source = node.dom_document()->borrow();
    if (node.dom_node() == source->root() || source->is_shadow_root(node.dom_node()))
      return not_supported("importNode: documents and shadow roots cannot be imported");
  }
  std::optional<size_t> made;
  // Within one document a single mutable borrow serves as both source and target. Across documents
  // the source is borrowed for reading and the receiver for writing.
  if (node.dom_document() == doc) {
    auto d = doc->borrow_mut();
    made = clone_in_place(*d, node.dom_node(), deep);
  } else {
    auto source = node.dom_document()->borrow();
    auto target = doc->borrow_mut();
    made = copy_node(*source, *target, node.dom_node(), deep);
  }
  if (!made) return node_limit_error();
  return Completion::normal(wrap(doc, *made));
}

// DOM §4.5 adoptNode: the node leaves its parent and belongs to the
// receiver document from then on. A node of another document moves the way
// an insertion moves it in: its copy here stands for it (and is returned)
// and the original leaves its tree.
Completion adopt_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self) || self.dom_node() != self.dom_document()->borrow()->root())
    return throw_error("TypeError: adoptNode: the receiver is not a Document");
  const Value node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node("adoptNode");
  const dom::SharedDocument& doc = self.dom_document();
  const dom::SharedDocument& source = node.dom_document();
  // Read before the move, because afterwards the node no longer knows its parent, and the removing
  // steps need it.
  std::optional<size_t> old_parent;
  {
    auto s = source->borrow();
    if (node.dom_node() == s->root()) return not_supported("adoptNode: a document cannot be adopted");
    if (s->is_shadow_root(node.dom_node())) return hierarchy_error("adoptNode: a shadow root cannot be adopted");
    old_parent = s->parent(node.dom_node());
  }
  LocalNode local;
  // The node keeps its id and just leaves its parent; one without a parent is returned as it is,
  // with no steps run.
  if (source == doc) {
    local.id = node.dom_node();
    // The borrow is a temporary that ends with this statement, before the steps run on the next
    // line.
    if (old_parent) doc->borrow_mut()->detach(node.dom_node());
    if (old_parent) run_node_insertion_steps(source, *old_parent, {}, {node});
  } else {
    // No insertion follows that could fail, so the original is released as soon as the copy
    // exists.
    if (Completion c = localize(doc, node, local); c.thrown) return c;
    release_original(local);
  }
  return Completion::normal(local.original.is_undefined() ? node : wrap(doc, local.id));
}

// DOM §4.4 contains: `other` is the receiver or below it.
Completion contains_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: contains: the receiver is not a Node");
  if (argc == 0) return throw_error("TypeError: contains: 1 argument required, but only 0 present");
  const Value other = arg_at(args, argc, 0);
  // Null and undefined are allowed and contained in nothing, whereas another value that is not a
  // node throws.
  if (other.is_nullish()) return Completion::normal(Value::boolean(false));
  if (!is_node_wrapper(other)) return not_a_node("contains");
  if (other.dom_document() != self.dom_document()) return Completion::normal(Value::boolean(false));
  auto d = self.dom_document()->borrow();
  // Climbs from `other` instead of searching below the receiver, so the cost is the depth of
  // `other` and not the size of the subtree. Starting at `other` itself makes a node contain
  // itself.
  std::optional<size_t> n = other.dom_node();
  for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps, n = parent_node_of(*d, *n))
    if (*n == self.dom_node()) return Completion::normal(Value::boolean(true));
  return Completion::normal(Value::boolean(false));
}

Completion compare_document_position_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: compareDocumentPosition: the receiver is not a Node");
  const Value other = arg_at(args, argc, 0);
  if (!is_node_wrapper(other)) return not_a_node("compareDocumentPosition");
  return Completion::normal(Value::number(
      document_position(self.dom_document(), self.dom_node(), other.dom_document(), other.dom_node())));
}

// DOM §4.4 "equals", pairwise over both subtrees on an explicit stack.
bool nodes_equal(const dom::Document& da, size_t a, const dom::Document& db, size_t b) {
  std::vector<std::pair<size_t, size_t>> work{{a, b}};
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    const dom::Node& nx = da.node(x);
    const dom::Node& ny = db.node(y);
    if (nx.kind() != ny.kind()) return false;
    switch (nx.kind()) {
      case NodeKind::Doctype: {
        const dom::DoctypeData& p = *nx.doctype();
        const dom::DoctypeData& q = *ny.doctype();
        // An absent identifier equals an empty one here, so a doctype without a public id matches
        // one whose public id is "".
        if (p.name != q.name || p.public_id.value_or("") != q.public_id.value_or("") ||
            p.system_id.value_or("") != q.system_id.value_or(""))
          return false;
        break;
      }
      case NodeKind::Element: {
        const dom::ElementData& p = *nx.element();
        const dom::ElementData& q = *ny.element();
        // Namespaces are compared by URI because the bytes of interned ones are particular to each
        // document.
        if (p.tag != q.tag || da.namespace_uri(p.ns) != db.namespace_uri(q.ns) ||
            da.element_prefix(x) != db.element_prefix(y) || p.attrs.size() != q.attrs.size())
          return false;
        // The order of attributes does not matter: a="1" b="2" equals b="2" a="1". One direction
        // is enough, since the counts are equal and an element holds an attribute name once per
        // namespace.
        for (const dom::Attribute& pa : p.attrs) {
          const auto match = [&](const dom::Attribute& qa) {
            return dom::Document::attribute_local_name(pa) == dom::Document::attribute_local_name(qa) &&
                   da.namespace_uri(dom::Document::attribute_namespace(p, pa)) ==
                       db.namespace_uri(dom::Document::attribute_namespace(q, qa)) &&
                   pa.value == qa.value;
          };
          if (std::none_of(q.attrs.begin(), q.attrs.end(), match)) return false;
        }
        break;
      }
      case NodeKind::Text:
      case NodeKind::Comment:
        if (*nx.text() != *ny.text()) return false;
        break;
      default: break;
    }
    const std::vector<size_t> kx = kids(da, x);
    const std::vector<size_t> ky = kids(db, y);
    // Equal lengths are required before pairing, which also keeps the index below valid for both
    // lists.
    if (kx.size() != ky.size()) return false;
    for (size_t i = 0; i < kx.size(); ++i) work.emplace_back(kx[i], ky[i]);
  }
  return true;
}

Completion is_equal_node_native(const Value& self, const Value* args, size_t argc) {
  const Value other = arg_at(args, argc, 0);
  // Null, undefined and other values that are not nodes are unequal to the receiver rather than an
  // error.
  if (!is_node_wrapper(self) || !is_node_wrapper(other)) return Completion::normal(Value::boolean(false));
  auto da = self.dom_document()->borrow();
  auto db = other.dom_document()->borrow();
  return Completion::normal(Value::boolean(nodes_equal(*da, self.dom_node(), *db, other.dom_node())));
}

Completion is_same_node_native(const Value& self, const Value* args, size_t argc) {
  const Value other = arg_at(args, argc, 0);
  // Identity is the pair of document and id, not the wrapper, since wrap makes a new wrapper value
  // for a node whenever it is called.
  return Completion::normal(Value::boolean(is_node_wrapper(self) && is_node_wrapper(other) &&
                                           self.dom_document() == other.dom_document() &&
                                           self.dom_node() == other.dom_node()));
}

// DOM §4.4 getRootNode: the top of the receiver's tree.
Completion get_root_node_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: getRootNode: the receiver is not a Node");
  auto d = self.dom_document()->borrow();
  size_t top = self.dom_node();
  // Stops at the first node without a parent, so a detached node is its own root; the step count
  // bounds the climb.
  for (size_t steps = 0; steps <= kMaxDocumentNodes; ++steps) {
    std::optional<size_t> up = parent_node_of(*d, top);
    if (!up) break;
    top = *up;
  }
  return Completion::normal(wrap(self.dom_document(), top));
}

// DOM §4.9 "insert adjacent": the four positions, ASCII case-insensitive;
// a position outside the receiver's parent gives null.
Completion insert_adjacent(const Value& self, const Value& where, const Value& node) {
  const std::string position = base::to_ascii_lower(where.to_string());
  const dom::SharedDocument& doc = self.dom_document();
  const size_t me = self.dom_node();
  std::optional<size_t> parent;
  std::optional<size_t> reference;
  {
    auto d = doc->borrow();
    if (position == "beforebegin" || position == "afterend") {
      parent = parent_node_of(*d, me);
      // Null, not an exception: there is no place beside a node without a parent, and the given
      // node stays where it was.
      if (!parent) return Completion::normal(Value::null());
      // For "afterend" on the last child the reference is empty, and the node is appended to the
      // parent.
      reference = position == "beforebegin" ? std::optional<size_t>(me) : next_sibling(*d, me);
    } else if (position == "afterbegin" || position == "beforeend") {
      parent = me;
      if (position == "afterbegin") {
        const std::vector<size_t> list = kids(*d, me);
        // With no children "afterbegin" leaves the reference empty, which makes it the same as
        // "beforeend".
        if (!list.empty()) reference = list.front();
      }
    } else {
      // Thrown before place_node is reached, so a misspelt position moves nothing.
      return Completion::thrown_value(new_dom_exception("SyntaxError", "the position is not one of the four"));
    }
  }
  return place_node(doc, *parent, node, reference, false);
}

Completion insert_adjacent_element_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: insertAdjacentElement: the receiver is not an Element");
  const Value element = arg_at(args, argc, 1);
  bool is_element = is_node_wrapper(element);
  if (is_element) {
    // The element is looked up in its own document, which need not be the receiver's.
    auto d = element.dom_document()->borrow();
    is_element = d->node(element.dom_node()).is_element();
  }
  if (!is_element) return throw_error("TypeError: insertAdjacentElement: the argument is not an Element");
  return insert_adjacent(self, arg_at(args, argc, 0), element);
}

Completion insert_adjacent_text_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: insertAdjacentText: the receiver is not an Element");
  const std::string data = arg_at(args, argc, 1).to_string();
  Value text;
  {
    auto d = self.dom_document()->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    text = wrap(self.dom_document(), d->create_text(data));
  }
  // The new text node takes the same path as an element, with the same positions and errors.
  Completion c = insert_adjacent(self, arg_at(args, argc, 0), text);
  if (c.thrown) return c;
  // A null for a missing parent and the inserted node alike are turned into undefined.
  return Completion::normal(Value());
}

// ---- the member table ----

// DOM §4.4 the document-position bits, on Node, its prototype and nodes.
constexpr std::pair<std::string_view, int> kPositionConstants[] = {
    {"DOCUMENT_POSITION_DISCONNECTED", 1}, {"DOCUMENT_POSITION_PRECEDING", 2},
    {"DOCUMENT_POSITION_FOLLOWING", 4},    {"DOCUMENT_POSITION_CONTAINS", 8},
    {"DOCUMENT_POSITION_CONTAINED_BY", 16}, {"DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC", 32}};

// These two decide which nodes show the methods of ParentNode and ChildNode: read_tree_method
// gives undefined for "append" on a Text node, so scripts can test for the method.
bool is_parent_kind(NodeKind k) { return k == NodeKind::Document || k == NodeKind::Fragment || k == NodeKind::Element; }
bool is_child_kind(NodeKind k) { return k == NodeKind::Element || k == NodeKind::Doctype || is_character_data(k); }

}  // namespace

// The first half of an adoption, for callers that place the node themselves. `copy` receives the
// node's own id if it is already in `doc`. When it throws, `copy` is left untouched.
Completion copy_in_for_adoption(const dom::SharedDocument& doc, const Value& node, size_t& copy) {
  LocalNode local;
  if (Completion c = localize(doc, node, local); c.thrown) return c;
  copy = local.id;
  return Completion::normal(Value());
}

// The second half, to be called once the copy is in place, and just for a node that came from
// another document: one of the same document would be detached from where it was put. The id 0 is
// not used by release_original.
void release_adopted_original(const Value& original) { release_original({0, original}); }

Value read_text_content(const dom::Document& doc, size_t node) {
  const dom::Node& n = doc.node(node);
  // Null is kept apart from the empty string: a document and a doctype have no text content, while
  // an empty element has "".
  if (node == doc.root() || n.kind() == NodeKind::Doctype) return Value::null();
  if (is_character_data(n.kind())) return Value::from_str(*n.text());
  return Value::from_string(text_content_of(doc, node));
}

Completion write_text_content(const dom::SharedDocument& doc, size_t node, const std::string& text, bool all) {
  // Character data is written by set_character_data, which answers with a result when it has
  // handled the node; an empty answer leads on to the cases below.
  if (std::optional<Completion> done = set_character_data(doc, node, Value::from_string(text))) return *done;
  {
    auto d = doc->borrow();
    const NodeKind kind = kind_of(*d, node);
    // Without `all`, nodes that hold no character data are left alone. With it, elements and
    // fragments go on, while the document and other kinds still ignore the write.
    if (!all || node == d->root() || (kind != NodeKind::Element && kind != NodeKind::Fragment))
      return Completion::normal(Value());
  }
  // DOM "string replace all": the children go, one Text node comes.
  std::vector<Value> added, removed;
  {
    auto d = doc->borrow_mut();
    // The limit is checked before the children go, so the error leaves the tree as it was. An
    // empty text makes no node and is allowed even at the limit.
    if (!text.empty() && node_limit_reached(*d)) return node_limit_error();
    for (size_t child : kids(*d, node)) {
      d->detach(child);
      removed.push_back(wrap(doc, child));
    }
    // An empty string leaves the node without children instead of giving it an empty Text node.
    if (!text.empty()) {
      const size_t t = d->create_text(text);
      (void)d->append_child(node, t);
      added.push_back(wrap(doc, t));
    }
  }
  // Called once for the whole change, after the borrow has ended, with the old children and the
  // new text together.
  run_node_insertion_steps(doc, node, std::move(added), std::move(removed));
  return Completion::normal(Value());
}

std::optional<Value> pre_insertion_error(const dom::Document& doc, size_t parent, size_t node,
                                         std::optional<size_t> child) {
  return insertion_error(doc, parent, node, child, false);
}

// The result is the node as placed, which for a node of another document is a wrapper of its copy
// and not the one passed in.
Completion pre_insert(const dom::SharedDocument& doc, size_t parent, const Value& node, std::optional<size_t> child) {
  return place_node(doc, parent, node, child, false);
}

// The returned copy has no parent. If the node limit is reached at any point the result is empty,
// so callers are not handed half a subtree.
std::optional<size_t> copy_node(const dom::Document& source, dom::Document& target, size_t node, bool deep) {
  std::optional<size_t> top = copy_one(source, target, node);
  if (!top || !deep) return top;
  // (source node, its copy's parent), children pushed last-first so that
  // they are appended in order.
  std::vector<std::pair<size_t, size_t>> work;
  auto push_children = [&](size_t from, size_t to) {
    // The list is copied because making nodes can move the store when source and target are one
    // document. It is the stored list, not the one scripts see, so Fragment entries are carried
    // over too.
    const std::vector<size_t> list = source.node(from).children;
    // Children 1, 2, 3 are pushed as 3, 2, 1, so 1 comes off first and its subtree is done before
    // 2 is appended to the same parent.
    for (auto it = list.rbegin(); it != list.rend(); ++it) work.emplace_back(*it, to);
  };
  push_children(node, *top);
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    std::optional<size_t> made = copy_one(source, target, from);
    if (!made) return std::nullopt;
    (void)target.append_child(to, *made);
    push_children(from, *made);
  }
  return top;
}

std::optional<size_t> clone_in_place(dom::Document& doc, size_t node, bool deep) {
  return copy_node(doc, doc, node, deep);
}

// The bits say where `other` lies as seen from `self`: "preceding" means that `other` comes first
// in tree order.
int document_position(const dom::SharedDocument& self_doc, size_t self, const dom::SharedDocument& other_doc,
                      size_t other) {
  constexpr int kDisconnected = 1, kPreceding = 2, kFollowing = 4, kContains = 8, kContainedBy = 16,
                kImplementationSpecific = 32;
  if (self_doc == other_doc && self == other) return 0;
  // The path from the tree's top down to the node, top first, so that two paths in one tree share
  // a common beginning. Its length is bounded by the node limit.
  auto chain = [](const dom::Document& d, size_t n) {
    std::vector<size_t> up{n};
    for (std::optional<size_t> p = parent_node_of(d, n); p && up.size() <= kMaxDocumentNodes; p = parent_node_of(d, *p))
      up.push_back(*p);
    std::reverse(up.begin(), up.end());
    return up;
  };
  std::vector<size_t> a, b;
  {
    auto da = self_doc->borrow();
    a = chain(*da, self);
  }
  {
    auto db = other_doc->borrow();
    b = chain(*db, other);
  }
  // The document test must come first, as ids from different documents may be equal by chance.
  if (self_doc != other_doc || a.front() != b.front()) {
    // DOM: disconnected nodes are ordered consistently, here by document
    // and then by the id of the tree's top.
    const bool other_first = self_doc != other_doc ? std::less<const void*>()(other_doc.get(), self_doc.get())
                                                   : b.front() < a.front();
    // Gives 1 + 32 + 2 = 35 or 1 + 32 + 4 = 37. Swapping the two nodes swaps the answers, which
    // keeps a sort built on them consistent.
    return kDisconnected | kImplementationSpecific | (other_first ? kPreceding : kFollowing);
  }
  // The first index at which the paths part. It ends at 1 or more, since the tops are equal, which
  // makes a[i - 1] below valid. Both paths cannot run out together, because equal nodes have
  // returned 0 already.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // The other node's path is used up, so it is an ancestor: paths 0, 1, 4 and 0, 1 stop at i = 2
  // and give 8 + 2 = 10. Asked the other way round, the answer is 16 + 4 = 20.
  if (i == b.size()) return kContains | kPreceding;
  if (i == a.size()) return kContainedBy | kFollowing;
  auto d = self_doc->borrow();
  // a[i - 1] is the deepest common ancestor, and a[i] and b[i] are the children of it that lead to
  // the two nodes. Their order in its list is the order of the nodes.
  const std::vector<size_t>& list = d->node(a[i - 1]).children;
  const auto pos_a = std::find(list.begin(), list.end(), a[i]);
  const auto pos_b = std::find(list.begin(), list.end(), b[i]);
  return pos_b < pos_a ? kPreceding : kFollowing;
}

// Names are sorted by length so that a lookup compares against a few strings at most. A new method
// has to go under the case of its exact length, or it is not found. Names that `kind` does not
// offer fall through to undefined.
Value read_tree_method(NodeKind kind, std::string_view name) {
  // A name with this prefix that is not in the table goes on to the switch, matches nothing there
  // and ends as undefined.
  if (name.starts_with("DOCUMENT_POSITION_"))
    for (const auto& [key, number] : kPositionConstants)
      if (key == name) return Value::number(number);
  switch (name.size()) {
    case 5:
      if (name == "after" && is_child_kind(kind)) return shared_native(after_native);
      break;
    case 6:
      if (name == "before" && is_child_kind(kind)) return shared_native(before_native);
      if (name == "append" && is_parent_kind(kind)) return shared_native(append_native);
      break;
    case 7:
      if (name == "prepend" && is_parent_kind(kind)) return shared_native(prepend_native);
      break;
    case 8:
      if (name == "contains") return shared_native(contains_native);
      break;
    case 9:
      if (name == "cloneNode") return shared_native(clone_node_native);
      // Offered on documents alone, and the native tests its receiver again, since a script can
      // call it on another node.
      if (name == "adoptNode" && kind == NodeKind::Document) return shared_native(adopt_node_native);
      break;
    case 10:
      if (name == "isSameNode") return shared_native(is_same_node_native);
      if (name == "importNode" && kind == NodeKind::Document) return shared_native(import_node_native);
      break;
    case 11:
      if (name == "replaceWith" && is_child_kind(kind)) return shared_native(replace_with_native);
      if (name == "removeChild") return shared_native(remove_child_native);
      if (name == "isEqualNode") return shared_native(is_equal_node_native);
      if (name == "getRootNode") return shared_native(get_root_node_native);
      break;
    case 12:
      if (name == "insertBefore") return shared_native(insert_before_native);
      if (name == "replaceChild") return shared_native(replace_child_native);
      if (name == "lookupPrefix") return shared_native(lookup_prefix_native);
      break;
    case 15:
      if (name == "replaceChildren" && is_parent_kind(kind)) return shared_native(replace_children_native);
      break;
    case 18:
      if (name == "lookupNamespaceURI") return shared_native(lookup_namespace_uri_native);
      if (name == "isDefaultNamespace") return shared_native(is_default_namespace_native);
      if (name == "insertAdjacentText" && kind == NodeKind::Element) return shared_native(insert_adjacent_text_native);
      break;
    case 21:
      if (name == "insertAdjacentElement" && kind == NodeKind::Element)
        return shared_native(insert_adjacent_element_native);
      break;
    case 23:
      if (name == "compareDocumentPosition") return shared_native(compare_document_position_native);
      break;
    default: break;
  }
  return Value();
}

std::vector<std::pair<std::string, Value>> interface_prototype_members(std::string_view iface) {
  std::vector<std::pair<std::string, Value>> out;
  // Members come from read_tree_method, so a prototype and a node share one table. A name that the
  // table does not offer for the given kind would be listed with an undefined value.
  auto add = [&](std::string_view name, NodeKind kind) { out.emplace_back(std::string(name), read_tree_method(kind, name)); };
  if (iface == "EventTarget") {
    out.emplace_back("addEventListener", shared_native(native_add_event_listener));
    out.emplace_back("removeEventListener", shared_native(native_remove_event_listener));
    out.emplace_back("dispatchEvent", shared_intrinsic(IntrinsicId::DispatchEvent));
  } else if (iface == "Node") {
    // appendChild is an intrinsic, not a native: its arm needs the Vm to run the scripts it
    // inserts, and natives do not receive one.
    out.emplace_back("appendChild", shared_intrinsic(IntrinsicId::AppendChild));
    // None of these names depends on the kind, so passing Element just satisfies the signature.
    for (std::string_view name : {"insertBefore", "replaceChild", "removeChild", "cloneNode", "contains",
                                  "compareDocumentPosition", "isEqualNode", "isSameNode", "getRootNode",
                                  "lookupPrefix", "lookupNamespaceURI", "isDefaultNamespace"})
      add(name, NodeKind::Element);
    for (const auto& [key, number] : kNodeTypeConstants) out.emplace_back(std::string(key), Value::number(number));
    for (const auto& [key, number] : kPositionConstants) out.emplace_back(std::string(key), Value::number(number));
  } else if (iface == "Element" || iface == "CharacterData" || iface == "DocumentType") {
    // Element stands in for the other two interfaces as well: it passes the child-kind test, and
    // the functions returned are the same for all three.
    for (std::string_view name : {"before", "after", "replaceWith"}) add(name, NodeKind::Element);
    out.emplace_back("remove", shared_intrinsic(IntrinsicId::RemoveNode));
  }
  // Separate tests, not further else branches, because an interface can take part in several
  // groups: Element gets before and append, Document gets importNode and append.
  if (iface == "Document")
    for (std::string_view name : {"importNode", "adoptNode"}) add(name, NodeKind::Document);
  if (iface == "Element" || iface == "Document" || iface == "DocumentFragment")
    for (std::string_view name : {"append", "prepend", "replaceChildren"}) add(name, NodeKind::Element);
  // An interface that matches none of the groups gives an empty list.
  return out;
}

}  // namespace js
