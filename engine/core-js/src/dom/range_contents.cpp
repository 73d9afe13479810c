// The content operations of ranges (DOM §5.5): deleteContents,
// extractContents, cloneContents, insertNode and surroundContents. The
// partially contained ancestors of each boundary are walked down with loops,
// never recursion, so a deep tree costs no stack.
#include <algorithm>

#include "base/utf8.h"
#include "dom/binding_records.h"
#include "dom/node_limits.h"
#include "dom/query_natives.h"
#include "dom/range.h"
#include "dom/range_natives.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"

namespace js {

namespace {

// Returns a snapshot, so callers can move or remove the children while they loop over it. Its
// indices match boundary offsets, which also count listed children.
std::vector<size_t> listed(const dom::Document& doc, size_t node) {
  std::vector<size_t> out;
  for (size_t child : doc.node(node).children)
    if (range_detail::listed_child(doc, child)) out.push_back(child);
  return out;
}

std::string characters(std::string_view text, uint64_t from, uint64_t to) {
  // The end is raised to at least the start, so a reversed pair gives an empty string instead of a
  // wrapped length. Offsets past the end stop at the end, so UINT64_MAX means the rest of the
  // text.
  const size_t a = utf16_byte_at(text, from), b = utf16_byte_at(text, std::max(from, to));
  return std::string(text.substr(a, b - a));
}

// The tree changes every operation here is made of, each with its live
// range upkeep.
struct Editor {
  // The handle identifies the document to the range functions that compare handles, while doc is
  // the same document already borrowed mutably. An Editor must therefore not outlive the caller's
  // borrow.
  const dom::SharedDocument& handle;
  dom::Document& doc;

  void remove(size_t node) {
    // A node without a range parent is left as it is, so new and already detached nodes can be
    // passed freely.
    if (range_parent(doc, node)) doc.detach(node);
  }
  // Inserts before the listed child `reference` (none: at the end).
  void insert(size_t parent, size_t node, std::optional<size_t> reference) {
    // Detached first, so live ranges see a removal at the old place and then an insertion at the
    // new one. The reference must not be the node itself, which would no longer be a child of the
    // parent by then.
    remove(node);
    if (reference) (void)doc.insert_before(parent, node, *reference);
    else (void)doc.append_child(parent, node);
  }
  void append(size_t parent, size_t node) { insert(parent, node, std::nullopt); }
  // DOM §4.10 "replace data" with empty data: `from` to `to` removed.
  void cut_data(size_t node, uint64_t from, uint64_t to) {
    // With "hello", from 1 and to 3, the kept text is "hlo" and two units are removed, so a range
    // point at 4 moves to 2.
    const std::string& text = *doc.node(node).text();
    const size_t a = utf16_byte_at(text, from), b = utf16_byte_at(text, std::max(from, to));
    std::string kept = text.substr(0, a) + text.substr(b);
    // May be far larger than the data when to is UINT64_MAX. The sum from + removed then equals
    // UINT64_MAX exactly, so it does not overflow, and points past from fall back to it.
    const uint64_t removed = std::max(from, to) - from;
    doc.replace_text(node, std::move(kept));
    ranges_after_replace_data(handle, doc, node, from, removed, 0);
  }
  // A shallow copy; character data keeps only the characters from..to.
  size_t copy_of(size_t node, uint64_t from = 0, uint64_t to = UINT64_MAX) {
    // Held by value because creating the copy changes the arena that this record came from.
    const dom::Node rec = doc.node(node);
    switch (rec.kind()) {
      case dom::NodeKind::Text: return doc.create_text(characters(*rec.text(), from, to));
      case dom::NodeKind::Comment: return doc.create_comment(characters(*rec.text(), from, to));
      case dom::NodeKind::ProcessingInstruction:
        return doc.create_processing_instruction(std::get<dom::ProcessingInstructionData>(rec.data).target,
                                                 characters(*rec.text(), from, to));
      case dom::NodeKind::Element: {
        const dom::ElementData& e = *rec.element();
        const size_t out = doc.create_element_ns(e.tag, e.ns);
        for (const dom::Attribute& a : e.attrs) {
          if (a.ns == dom::kNoNamespace) doc.set_attribute_exact(out, a.name, a.value);
          else
            doc.set_attribute_ns(out, a.ns, dom::Document::attribute_prefix(a), dom::Document::attribute_local_name(a),
                                 a.value);
        }
        return out;
      }
      default: return doc.create_fragment();
    }
  }
};

// The child of `ancestor` on the way down to `node`.
size_t child_towards(const dom::Document& doc, size_t ancestor, size_t node) {
  // In the chain root, A, B, C, going from A towards C gives B. If ancestor is the node itself or
  // is not on the chain, the node comes back unchanged.
  const std::vector<size_t> chain = ancestor_chain(doc, node);
  for (size_t i = 0; i + 1 < chain.size(); ++i)
    if (chain[i] == ancestor) return chain[i + 1];
  return node;
}

// Where a range collapses after its contents leave (DOM §5.5 extract, step 12).
BoundaryPoint collapse_point(const dom::Document& doc, BoundaryPoint start, size_t end_node) {
  // A start container that also holds the end keeps its place: what gets removed lies after the
  // start offset.
  if (is_inclusive_ancestor(doc, start.node, end_node)) return start;
  size_t ref = start.node;
  for (size_t steps = 0; steps <= kMaxDocumentNodes; ++steps) {
    const std::optional<size_t> p = range_parent(doc, ref);
    if (!p || is_inclusive_ancestor(doc, *p, end_node)) break;
    ref = *p;
  }
  // The climb stopped at the highest ancestor of the start that does not hold the end, and the
  // point goes right after it. With the start in a first paragraph and the end in the second, both
  // under one body, the result is (body, 1). The tree must still be unchanged when this is
  // computed.
  const std::optional<size_t> p = range_parent(doc, ref);
  return p ? BoundaryPoint{*p, child_position(doc, ref) + 1} : start;
}

enum class Mode { Extract, Clone };

// DOM §5.5 "extract" and "clone the contents", into a new fragment. The
// caller holds the document; `fragment` receives the result.
Completion copy_out(RangeState& r, dom::Document& doc, Mode mode, size_t& fragment) {
  Editor ed{r.doc, doc};
  fragment = doc.create_fragment();
  // The fragment is already assigned, so a collapsed range gives an empty one rather than none.
  if (r.collapsed()) return Completion::normal(Value());
  // Work from copies of the boundaries: moving nodes and cutting data updates r.start and r.end
  // along the way.
  const BoundaryPoint s = r.start, e = r.end;
  const bool extract = mode == Mode::Extract;
  // The characters are copied before they are cut, since the cut replaces the node's data.
  if (s.node == e.node && is_character_data(doc, s.node)) {
    ed.append(fragment, ed.copy_of(s.node, s.offset, e.offset));
    if (extract) ed.cut_data(s.node, s.offset, e.offset);
    return Completion::normal(Value());
  }
  const std::vector<size_t> a = ancestor_chain(doc, s.node), b = ancestor_chain(doc, e.node);
  size_t common = a[0];
  // The last match along the two root-first chains is the deepest node that holds both boundaries.
  for (size_t k = 0; k < a.size() && k < b.size() && a[k] == b[k]; ++k) common = a[k];
  const bool start_inside = is_inclusive_ancestor(doc, s.node, e.node);
  const bool end_inside = is_inclusive_ancestor(doc, e.node, s.node);
  // A start container that holds the end is itself the common ancestor, so there is no branch to
  // split on the start side. The end side follows the same rule.
  const std::optional<size_t> first_partial =
      start_inside ? std::nullopt : std::optional<size_t>(child_towards(doc, common, s.node));
  const std::optional<size_t> last_partial =
      end_inside ? std::nullopt : std::optional<size_t>(child_towards(doc, common, e.node));
  std::vector<size_t> contained;
  walk_range(doc, s, e, [&](size_t node, bool partial) {
    // Covered nodes deeper down belong to one of the partial branches and are handled by the loops
    // below, so just the direct children of the common ancestor are gathered.
    if (!partial && range_parent(doc, node) == common) contained.push_back(node);
    return true;
  });
  // Checked before the first move, so a refusal leaves the tree and the range as they were.
  for (size_t n : contained)
    if (doc.node(n).kind() == dom::NodeKind::Doctype)
      return range_error("HierarchyRequestError", "the range holds a doctype");
  // Computed now because it depends on ancestor links and positions that the moves below change.
  const BoundaryPoint after = collapse_point(doc, s, e.node);
  // Moves (extract) or deep-copies (clone) a child into `parent`.
  auto take = [&](size_t parent, size_t child) {
    if (extract) ed.append(parent, child);
    else ed.append(parent, clone_subtree(doc, child));
  };
  if (first_partial) {
    // Character data has no children, so a partial node of this kind is the start container
    // itself.
    if (is_character_data(doc, *first_partial)) {
      ed.append(fragment, ed.copy_of(s.node, s.offset));
      if (extract) ed.cut_data(s.node, s.offset, UINT64_MAX);
    } else {
      // Goes down from the partial child to the start container, with node in the original tree
      // and copy as its counterpart in the fragment. Each level copies the child on the path, then
      // takes the siblings after it.
      size_t node = *first_partial, copy = ed.copy_of(node);
      ed.append(fragment, copy);
      while (true) {
        if (node == s.node) {
          const std::vector<size_t> kids = listed(doc, node);
          // At the start container the path ends, and its children from the start offset on are
          // covered whole.
          for (size_t i = s.offset; i < kids.size(); ++i) take(copy, kids[i]);
          break;
        }
        const size_t child = child_towards(doc, node, s.node);
        // Listed before anything moves, so the iterators stay valid while take pulls siblings out
        // of the tree.
        const std::vector<size_t> kids = listed(doc, node);
        const auto at = std::find(kids.begin(), kids.end(), child);
        if (is_character_data(doc, child)) {
          ed.append(copy, ed.copy_of(child, s.offset));
          if (extract) ed.cut_data(child, s.offset, UINT64_MAX);
          for (auto it = at + 1; it < kids.end(); ++it) take(copy, *it);
          break;
        }
        const size_t child_copy = ed.copy_of(child);
        // The path child's copy goes in before the later siblings, which keeps the document order
        // in the fragment.
        ed.append(copy, child_copy);
        for (auto it = at + 1; it < kids.end(); ++it) take(copy, *it);
        node = child;
        copy = child_copy;
      }
    }
  }
  // Placed between the two partial branches to match document order.
  for (size_t child : contained) take(fragment, child);
  if (last_partial) {
    if (is_character_data(doc, *last_partial)) {
      ed.append(fragment, ed.copy_of(e.node, 0, e.offset));
      if (extract) ed.cut_data(e.node, 0, e.offset);
    } else {
      // The mirror of the start side: at each level the siblings before the path child are taken
      // first, then the child's own copy is appended.
      size_t node = *last_partial, copy = ed.copy_of(node);
      ed.append(fragment, copy);
      while (true) {
        if (node == e.node) {
          const std::vector<size_t> kids = listed(doc, node);
          // Children before the end offset are covered. The second bound stops the loop if the
          // offset exceeds the list.
          for (size_t i = 0; i < e.offset && i < kids.size(); ++i) take(copy, kids[i]);
          break;
        }
        const size_t child = child_towards(doc, node, e.node);
        const std::vector<size_t> kids = listed(doc, node);
        const auto at = std::find(kids.begin(), kids.end(), child);
        for (auto it = kids.begin(); it < at; ++it) take(copy, *it);
        if (is_character_data(doc, child)) {
          ed.append(copy, ed.copy_of(child, 0, e.offset));
          // Removes the covered head of the text, and the part after the end offset stays in the
          // tree.
          if (extract) ed.cut_data(child, 0, e.offset);
          break;
        }
        const size_t child_copy = ed.copy_of(child);
        ed.append(copy, child_copy);
        node = child;
        copy = child_copy;
      }
    }
  }
  // Set last, replacing whatever the live range upkeep left in the boundaries during the moves.
  if (extract) r.start = r.end = after;
  return Completion::normal(Value());
}

// Shared by cloneContents, extractContents and surroundContents. The mutable borrow is confined to
// the inner block, so it is released before the change is counted and the wrapper is made.
Completion contents_of(const Value& self, Mode mode) {
  RangeState* r = range_state_of(self);
  if (!r) return throw_error("TypeError: Illegal invocation");
  size_t fragment = 0;
  {
    auto d = r->doc->borrow_mut();
    // Checked before the fragment is created, so a full document is refused with nothing changed.
    if (node_limit_reached(*d)) return node_limit_error();
    Completion c = copy_out(*r, *d, mode, fragment);
    if (c.thrown) return c;
  }
  // Cloning adds detached nodes and leaves the existing tree as it was, so it is not counted as a
  // change.
  if (mode == Mode::Extract) count_document_change();
  return Completion::normal(Value::new_dom_node(r->doc, fragment));
}

// DOM §4.2.3 "ensure pre-insertion validity", the checks that apply to a
// node and parent in one document.
std::optional<Completion> pre_insert_refusal(const dom::Document& doc, size_t node, size_t parent,
                                             std::optional<size_t> child) {
  const dom::NodeKind pk = doc.node(parent).kind();
  if (pk != dom::NodeKind::Document && pk != dom::NodeKind::Fragment && pk != dom::NodeKind::Element)
    return range_error("HierarchyRequestError", "the parent cannot have children");
  // The test is inclusive, so inserting a node into itself is refused as well.
  if (is_inclusive_ancestor(doc, node, parent))
    return range_error("HierarchyRequestError", "the node is an ancestor of the parent");
  // A reference child without any parent also fails here, because an empty optional differs from
  // every index.
  if (child && range_parent(doc, *child) != parent)
    return range_error("NotFoundError", "the reference child is not a child of the parent");
  const dom::NodeKind nk = doc.node(node).kind();
  if (nk == dom::NodeKind::Document) return range_error("HierarchyRequestError", "a document cannot be inserted");
  if (nk == dom::NodeKind::Text && pk == dom::NodeKind::Document)
    return range_error("HierarchyRequestError", "text cannot be a child of the document");
  if (nk == dom::NodeKind::Doctype && pk != dom::NodeKind::Document)
    return range_error("HierarchyRequestError", "a doctype can only be a child of the document");
  if (pk == dom::NodeKind::Document) {
    size_t elements = 0, doctypes = 0;
    for (size_t k : doc.node(parent).children) {
      elements += doc.node(k).is_element();
      doctypes += doc.node(k).kind() == dom::NodeKind::Doctype;
    }
    size_t adding = nk == dom::NodeKind::Element;
    // A fragment is judged by the children it would contribute, and a single Text child is enough
    // to refuse it.
    if (nk == dom::NodeKind::Fragment)
      for (size_t k : doc.node(node).children) {
        adding += doc.node(k).is_element();
        if (doc.node(k).is_text()) return range_error("HierarchyRequestError", "text cannot be a child of the document");
      }
    // A fragment with two elements is refused even for an empty document; a single element is
    // refused when the document already has one.
    if (adding > 1 || (adding && elements))
      return range_error("HierarchyRequestError", "a document has one element child");
    if (nk == dom::NodeKind::Doctype && doctypes) return range_error("HierarchyRequestError", "a document has one doctype");
  }
  return std::nullopt;
}

}  // namespace

Completion range_clone_contents_native(const Value& self, const Value*, size_t) {
  return contents_of(self, Mode::Clone);
}

Completion range_extract_contents_native(const Value& self, const Value*, size_t) {
  return contents_of(self, Mode::Extract);
}

Completion range_delete_contents_native(const Value& self, const Value*, size_t) {
  RangeState* r = range_state_of(self);
  if (!r) return throw_error("TypeError: Illegal invocation");
  // Returns before the borrow and the change count, since nothing would be removed.
  if (r->collapsed()) return Completion::normal(Value());
  {
    auto d = r->doc->borrow_mut();
    Editor ed{r->doc, *d};
    const BoundaryPoint s = r->start, e = r->end;
    // Both boundaries in one character data node means a single cut. Cutting the tail and then the
    // head, as in the general case, would lose the text outside the range.
    if (s.node == e.node && is_character_data(*d, s.node)) {
      ed.cut_data(s.node, s.offset, e.offset);
    } else {
      std::vector<size_t> doomed;
      walk_range(*d, s, e, [&](size_t node, bool partial) {
        // A contained node's subtree is not entered, so no entry lies inside another. Unlike in
        // copy_out, covered nodes within the partial branches are gathered here too, because
        // nothing has to be rebuilt around them.
        if (!partial) doomed.push_back(node);
        return true;
      });
      // Taken before the removals for the same reason as in copy_out: it reads the tree as it
      // still stands.
      const BoundaryPoint after = collapse_point(*d, s, e.node);
      if (is_character_data(*d, s.node)) ed.cut_data(s.node, s.offset, UINT64_MAX);
      // Removal waits until the walk is over, so the walk does not run over a tree that is
      // changing.
      for (size_t n : doomed) ed.remove(n);
      if (is_character_data(*d, e.node)) ed.cut_data(e.node, 0, e.offset);
      r->start = r->end = after;
    }
  }
  count_document_change();
  return Completion::normal(Value());
}

namespace {

// DOM §5.5 "insert": the node goes at the start, a Text start container
// split first. A node of another document is adopted: its copy here is
// what goes in (`placed` names the node inserted).
Completion insert_into_range(RangeState* r, const Value& node_value, size_t& placed) {
  Value original;  // the node of another document the copy stands for
  // An index in the value's own document. For a foreign node, copy_in_for_adoption replaces it
  // with the index of the copy in the range's document.
  size_t node = node_value.dom_node();
  if (node_value.dom_document() != r->doc) {
    if (Completion c = copy_in_for_adoption(r->doc, node_value, node); c.thrown) return c;
    original = node_value;
  }
  // Set after adoption, so the caller gets an index that is valid in the range's document.
  placed = node;
  {
    auto d = r->doc->borrow_mut();
    Editor ed{r->doc, *d};
    // A copy, since the split and the removal below may move the live start.
    const BoundaryPoint s = r->start;
    const dom::NodeKind sk = d->node(s.node).kind();
    // A Text start container needs a parent to receive the second half, and the lookup of the
    // reference's parent further down relies on that.
    if (sk == dom::NodeKind::ProcessingInstruction || sk == dom::NodeKind::Comment ||
        (sk == dom::NodeKind::Text && !range_parent(*d, s.node)) || s.node == node)
      return range_error("HierarchyRequestError", "cannot insert at this boundary");
    std::optional<size_t> reference;
    if (sk == dom::NodeKind::Text) reference = s.node;
    else {
      const std::vector<size_t> kids = listed(*d, s.node);
      // An offset at the end of the children leaves no reference, which means the node is
      // appended.
      if (s.offset < kids.size()) reference = kids[s.offset];
    }
    const size_t parent = reference ? *range_parent(*d, *reference) : s.node;
    // Validity and the node limit are both tested before the split, so a refusal does not leave a
    // Text node cut in two.
    if (auto refused = pre_insert_refusal(*d, node, parent, reference)) return *refused;
    if (node_limit_reached(*d)) return node_limit_error();
    if (sk == dom::NodeKind::Text) {
      // DOM §4.11 split a Text node at the start offset.
      const std::string& text = *d->node(s.node).text();
      const uint64_t length = utf16_length(text);
      // Clamped to the data, so an offset past the end gives an empty second half.
      const uint64_t at = std::min<uint64_t>(s.offset, length);
      const size_t tail = d->create_text(characters(text, at, length));
      const std::vector<size_t> kids = listed(*d, parent);
      const auto it = std::find(kids.begin(), kids.end(), s.node);
      if (it + 1 < kids.end()) (void)d->insert_before(parent, tail, *(it + 1));
      else (void)d->append_child(parent, tail);
      // Has to come before the cut. Points beyond the split are first carried over to the tail;
      // cutting first would pull them back to the split offset. For "hello" split at 2, a point at
      // 4 becomes offset 2 in "llo".
      ranges_after_split(r->doc, *d, s.node, tail, at);
      ed.cut_data(s.node, at, length);
      // The new node goes in front of the second half, and so between the two.
      reference = tail;
    }
    // The node being inserted may already stand at the start position. It is about to be detached
    // and cannot mark the place, so its next sibling does, or the end of the parent if there is
    // none.
    if (reference == node) {
      const std::vector<size_t> kids = listed(*d, parent);
      const auto it = std::find(kids.begin(), kids.end(), node);
      reference = it + 1 < kids.end() ? std::optional<size_t>(*(it + 1)) : std::nullopt;
    }
    // Removed before the offset is computed, since taking it out can shift the reference. With
    // children X, A, B, node X and reference B, B is at index 1 after the removal and new_offset
    // ends as 2.
    ed.remove(node);
    uint64_t new_offset = reference ? child_position(*d, *reference) : node_length(*d, parent);
    const bool collapsed = r->collapsed();
    if (d->node(node).kind() == dom::NodeKind::Fragment) {
      // The fragment's children go in, not the fragment. Each one is inserted before the same
      // reference, so their order is kept.
      const std::vector<size_t> moving = listed(*d, node);
      new_offset += moving.size();
      for (size_t child : moving) ed.insert(parent, child, reference);
    } else {
      new_offset += 1;
      ed.insert(parent, node, reference);
    }
    // A collapsed range grows to cover what was inserted. Otherwise the end is left to the live
    // range upkeep.
    if (collapsed) r->end = {parent, new_offset};
  }
  // Set only when the node came from another document; this runs after the borrow of the range's
  // document has ended.
  if (!original.is_undefined()) release_adopted_original(original);
  count_document_change();
  return Completion::normal(Value());
}

}  // namespace

Completion range_insert_node_native(const Value& self, const Value* args, size_t argc) {
  RangeState* r = range_state_of(self);
  if (!r) return throw_error("TypeError: Illegal invocation");
  const Value& node_value = arg_at(args, argc, 0);
  if (!is_node_wrapper(node_value)) return throw_error("TypeError: parameter 1 is not of type 'Node'");
  size_t placed = 0;
  return insert_into_range(r, node_value, placed);
}

// DOM §5.5 surroundContents: the contents extracted into the new parent,
// which then takes their place and becomes the range's node.
Completion range_surround_contents_native(const Value& self, const Value* args, size_t argc) {
  // Works in stages: check the range and the new parent, extract the contents, empty the parent,
  // insert it at the collapsed range, append the fragment to it and select it. The checks in the
  // first two blocks come before extraction, so their refusals leave the document untouched.
  RangeState* r = range_state_of(self);
  if (!r) return throw_error("TypeError: Illegal invocation");
  const Value& parent_value = arg_at(args, argc, 0);
  if (!is_node_wrapper(parent_value)) return throw_error("TypeError: parameter 1 is not of type 'Node'");
  const dom::SharedDocument& parent_doc = parent_value.dom_document();
  {
    auto d = r->doc->borrow();
    // A non-Text node partially contained refuses: only the boundaries'
    // ancestors below the common ancestor can be.
    const std::vector<size_t> a = ancestor_chain(*d, r->start.node), b = ancestor_chain(*d, r->end.node);
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    // Entries from k on lie below the common ancestor and so hold just one of the boundaries. A
    // start in the text of a bold element with the end outside it puts that element in this
    // stretch and is refused, while a Text container may be split.
    for (size_t i = k; i < a.size(); ++i)
      if (!d->node(a[i]).is_text()) return range_error("InvalidStateError", "the range partially holds a node");
    for (size_t i = k; i < b.size(); ++i)
      if (!d->node(b[i]).is_text()) return range_error("InvalidStateError", "the range partially holds a node");
  }
  {
    // Borrowed through the parent's own handle, because it may belong to a different document than
    // the range.
    auto p = parent_doc->borrow();
    const dom::NodeKind kind = p->node(parent_value.dom_node()).kind();
    if (kind == dom::NodeKind::Document || kind == dom::NodeKind::Doctype || kind == dom::NodeKind::Fragment)
      return range_error("InvalidNodeTypeError", "the new parent cannot wrap the contents");
  }
  // Leaves the range collapsed where the contents were, which is where the new parent is inserted
  // below.
  Completion extracted = contents_of(self, Mode::Extract);
  if (extracted.thrown) return extracted;
  {
    auto p = parent_doc->borrow_mut();
    // The parent has not been adopted yet, so its old children are removed in the document it
    // still belongs to.
    Editor ed{parent_doc, *p};
    for (size_t child : listed(*p, parent_value.dom_node())) ed.remove(child);
  }
  // Receives the parent's index in the range's document, which can differ from
  // parent_value.dom_node() after adoption. The steps below must use this one.
  size_t new_parent = 0;
  Completion inserted = insert_into_range(r, parent_value, new_parent);
  if (inserted.thrown) return inserted;
  // The fragment appended to the new parent (with the checks of any
  // insertion: a Text or comment parent refuses), then selectNode.
  if (Completion appended = pre_insert(r->doc, new_parent, extracted.value, std::nullopt); appended.thrown)
    return appended;
  {
    // A fresh borrow, taken once the insertion above has finished with the document.
    auto d = r->doc->borrow();
    const std::optional<size_t> parent = range_parent(*d, new_parent);
    if (!parent) return range_error("InvalidNodeTypeError", "the new parent has no parent");
    const uint64_t index = child_position(*d, new_parent);
    // Selects the new parent as a whole: at index 2 the range runs from (parent, 2) to (parent,
    // 3).
    r->start = {*parent, index};
    r->end = {*parent, index + 1};
  }
  count_document_change();
  return Completion::normal(Value());
}

}  // namespace js
