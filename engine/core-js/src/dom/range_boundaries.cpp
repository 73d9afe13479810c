// Boundary points in tree order, the thread's list of live ranges with the
// DOM §4.2.3 / §4.10 / §4.11 upkeep tree changes call, the range text
// (DOM §5.5 stringifier) and the deep copy the content operations use.
#include <algorithm>
#include <unordered_map>

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "dom/range.h"

namespace js {

namespace {

// Head of an intrusive doubly linked list threaded through the prev and next fields of the
// RangeState objects. The constructor pushes at the front and the destructor unlinks, so the list
// owns nothing. The ranges_* functions below walk it from here to move boundary points when a tree
// or text change would leave them stale.
thread_local RangeState* t_first_range = nullptr;
// How many live ranges each document holds, so that a tree change in a
// document without ranges costs one lookup.
std::unordered_map<const dom::Document*, size_t>& range_counts() {
  // Built on the first call in each thread. An entry exists exactly while its count is above zero,
  // which lets has_ranges_in test for presence alone.
  thread_local std::unordered_map<const dom::Document*, size_t> counts;
  return counts;
}

// A null arena is ignored, which covers the first set_document call, made while the range has no
// document yet. The pointer serves as a map key and is not dereferenced. A count that falls to
// zero is erased: two ranges on one document leave 2, then 1, then no entry.
void count_range(const dom::Document* arena, int delta) {
  if (!arena) return;
  auto& counts = range_counts();
  if (delta > 0) ++counts[arena];
  else if (auto it = counts.find(arena); it != counts.end() && --it->second == 0) counts.erase(it);
}

// The data of `text` from `from`, at most `count` of them (UTF-16 units).
std::string_view character_slice(std::string_view text, uint64_t from, uint64_t count) {
  // Both ends are byte positions found from UTF-16 offsets, the second one relative to the first.
  // A count of UINT64_MAX therefore means up to the end of the text, with no addition that could
  // overflow.
  const size_t pos = utf16_byte_at(text, from);
  const size_t stop = pos + utf16_byte_at(text.substr(pos), count);
  return text.substr(pos, stop - pos);
}

// The limit is on bytes, not characters. The first test also keeps the subtraction in the next
// step from wrapping around.
void append_bounded(std::string& out, std::string_view piece) {
  if (out.size() >= kMaxRangeTextBytes) return;
  out.append(piece.substr(0, kMaxRangeTextBytes - out.size()));
}

}  // namespace

// Declared ahead of their definitions because the RangeState constructor hands them to the arena
// as hooks.
void ranges_before_remove(const dom::Document& doc, size_t node);
void ranges_after_insert(const dom::Document& doc, size_t node);

RangeState::RangeState(dom::SharedDocument d, BoundaryPoint s, BoundaryPoint e)
    : Record(TraceKind::Leaf), start(s), end(e) {
  // Goes through set_document rather than setting doc directly, so that arena and the per-document
  // count are filled in together.
  set_document(d);
  thread_local bool hooked = false;
  if (!hooked) {
    // Installed once per thread, by the first range made there. Until a range exists there is no
    // boundary point to keep in step.
    dom::set_tree_change_hooks({ranges_before_remove, ranges_after_insert});
    hooked = true;
  }
  // Pushed at the front, so prev stays null for the newest range; the destructor relies on that to
  // know when the head must move.
  next = t_first_range;
  if (next) next->prev = this;
  t_first_range = this;
}

// Gives back the document's count and unlinks the range, so later tree changes do not reach a dead
// state. Without a predecessor the range is the head, and the head moves on to next.
RangeState::~RangeState() {
  count_range(arena, -1);
  if (prev) prev->next = next;
  else if (t_first_range == this) t_first_range = next;
  if (next) next->prev = prev;
}

void RangeState::set_document(const dom::SharedDocument& d) {
  // The same handle means the same arena, so the counts stay as they are.
  if (d == doc) return;
  doc = d;
  // The old arena loses its count before the pointer is replaced; the reverse order would take the
  // count from the new document. Boundary points are left alone and still index the old arena
  // until the caller sets them.
  count_range(arena, -1);
  arena = &*d->borrow();
  count_range(arena, 1);
}

RangeState* first_live_range() { return t_first_range; }

// Thread-local objects are destroyed in the reverse order of their construction. Building the map
// first means it is still there when a holder made later drops its ranges, whose destructors call
// count_range.
void touch_range_tables() { (void)range_counts(); }

// The climbs below all go through this, so a fragment counts as a root even where the arena
// records a parent for it.
std::optional<size_t> range_parent(const dom::Document& doc, size_t node) {
  if (doc.node(node).kind() == dom::NodeKind::Fragment) return std::nullopt;
  return doc.parent(node);
}

Completion range_error(std::string_view name, std::string_view message) {
  return Completion::thrown_value(new_dom_exception(name, message));
}

// Holds for text, comments and processing instructions alike, so callers that need a Text node
// test is_text() instead.
bool is_character_data(const dom::Document& doc, size_t node) { return doc.node(node).text() != nullptr; }

// Code points above 0xFFFF take a surrogate pair, hence two units; utf8_next moves pos past the
// character it reads.
uint64_t utf16_length(std::string_view text) {
  uint64_t units = 0;
  for (size_t pos = 0; pos < text.size();) units += base::utf8_next(text, pos) > 0xFFFF ? 2 : 1;
  return units;
}

// For an "a", a character above 0xFFFF and a "b", index 1 gives byte 1 and index 3 gives byte 5.
// Index 2 falls inside the pair: 1 + 2 exceeds 2, so the loop stops at byte 1.
size_t utf16_byte_at(std::string_view text, uint64_t index) {
  size_t pos = 0;
  uint64_t units = 0;
  while (units < index && pos < text.size()) {
    size_t next = pos;
    const uint64_t width = base::utf8_next(text, next) > 0xFFFF ? 2 : 1;
    if (units + width > index) break;
    units += width;
    pos = next;
  }
  return pos;
}

uint64_t node_length(const dom::Document& doc, size_t node) {
  const dom::Node& n = doc.node(node);
  if (n.kind() == dom::NodeKind::Doctype) return 0;
  if (const std::string* text = n.text()) return utf16_length(*text);
  uint64_t count = 0;
  // listed_child counts as 0 or 1, so children that are not listed add nothing to the length.
  for (size_t child : n.children) count += range_detail::listed_child(doc, child);
  return count;
}

// Counts the listed siblings before the node, so the result can be compared with boundary offsets
// directly. An index into the raw children vector could be larger.
size_t child_position(const dom::Document& doc, size_t node) {
  const std::optional<size_t> parent = range_parent(doc, node);
  if (!parent) return 0;
  size_t index = 0;
  for (size_t child : doc.node(*parent).children) {
    if (child == node) return index;
    index += range_detail::listed_child(doc, child);
  }
  return 0;
}

// Climbs from the node and then reverses, so that two chains from one tree share a prefix.
// Comparing them from the front finds the deepest common ancestor.
std::vector<size_t> ancestor_chain(const dom::Document& doc, size_t node) {
  std::vector<size_t> chain{node};
  // Tree moves refuse cycles, so the climb ends; the bound is the arena's.
  for (std::optional<size_t> p = range_parent(doc, node); p && chain.size() <= kMaxDocumentNodes;
       p = range_parent(doc, *p))
    chain.push_back(*p);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

size_t node_root(const dom::Document& doc, size_t node) {
  size_t at = node;
  for (size_t steps = 0; steps <= kMaxDocumentNodes; ++steps) {
    const std::optional<size_t> p = range_parent(doc, at);
    if (!p) break;
    at = *p;
  }
  return at;
}

// A node counts as its own ancestor here, so passing the same index twice gives true.
bool is_inclusive_ancestor(const dom::Document& doc, size_t ancestor, size_t node) {
  std::optional<size_t> at = node;
  for (size_t steps = 0; at && steps <= kMaxDocumentNodes; ++steps) {
    if (*at == ancestor) return true;
    at = range_parent(doc, *at);
  }
  return false;
}

// The first index where the root-first chains differ decides. If one chain ends there, its node is
// an ancestor of the other, and the child leading to the other point is compared with the
// ancestor's offset. With a = (P, 1) and b inside P's child 0, 0 < 1 puts a after b and gives 1;
// with a = (P, 0) the result is -1.
int compare_boundary_points(const dom::Document& doc, BoundaryPoint a, BoundaryPoint b) {
  if (a.node == b.node) return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
  const std::vector<size_t> ca = ancestor_chain(doc, a.node), cb = ancestor_chain(doc, b.node);
  size_t k = 0;
  while (k < ca.size() && k < cb.size() && ca[k] == cb[k]) ++k;
  if (k == ca.size()) {
    // a's node is an ancestor of b's: compare a's offset with the child that holds b.
    return child_position(doc, cb[k]) < a.offset ? 1 : -1;
  }
  if (k == cb.size()) return child_position(doc, ca[k]) < b.offset ? -1 : 1;
  if (k == 0) return 0;  // different roots: callers check first
  // Neither node contains the other, so the order of the two sibling branches settles it and the
  // offsets play no part.
  return child_position(doc, ca[k]) < child_position(doc, cb[k]) ? -1 : 1;
}

// Joins three pieces in tree order: the tail of a Text start container, the text under each
// contained node, and the head of a Text end container. Both points inside one Text node is a
// separate case, because the first and last pieces would then overlap.
std::string range_text(const dom::Document& doc, BoundaryPoint start, BoundaryPoint end) {
  std::string out;
  const dom::Node& s = doc.node(start.node);
  if (start.node == end.node && s.is_text()) {
    if (end.offset > start.offset) append_bounded(out, character_slice(*s.text(), start.offset, end.offset - start.offset));
    return out;
  }
  if (s.is_text()) append_bounded(out, character_slice(*s.text(), start.offset, UINT64_MAX));
  // Contained nodes give all their Text descendants; those are walked here
  // with a stack of their own.
  std::vector<size_t> stack;
  walk_range(doc, start, end, [&](size_t node, bool partial) {
    // A partial node holds the end point, so its text is not taken whole. Its contained
    // descendants get visits of their own, and a Text end container is clipped after the walk.
    if (partial) return true;
    stack.push_back(node);
    while (!stack.empty()) {
      const size_t n = stack.back();
      stack.pop_back();
      const dom::Node& rec = doc.node(n);
      if (rec.is_text()) append_bounded(out, *rec.text());
      // Pushed in reverse so that the first child is popped first, which keeps the text in tree
      // order.
      for (auto it = rec.children.rbegin(); it != rec.children.rend(); ++it)
        if (range_detail::listed_child(doc, *it)) stack.push_back(*it);
    }
    // Once the cap is reached further pieces would be dropped anyway, so the visitor returns
    // false.
    return out.size() < kMaxRangeTextBytes;
  });
  const dom::Node& e = doc.node(end.node);
  if (e.is_text()) append_bounded(out, character_slice(*e.text(), 0, end.offset));
  return out;
}

bool has_ranges_in(const dom::Document& doc) {
  return range_counts().contains(&doc);
}

// Runs while the node is still in place, since its parent and index are needed. Points inside the
// node's subtree move to where it stood, and later points in the parent drop by one. Removing
// child 2 turns (parent, 5) into (parent, 4), while (parent, 2) stays.
void ranges_before_remove(const dom::Document& doc, size_t node) {
  if (!t_first_range || !has_ranges_in(doc)) return;
  const std::optional<size_t> parent = range_parent(doc, node);
  if (!parent) return;
  const uint64_t index = child_position(doc, node);
  for (RangeState* r = t_first_range; r; r = r->next) {
    if (r->arena != &doc) continue;
    for (BoundaryPoint* bp : {&r->start, &r->end}) {
      if (is_inclusive_ancestor(doc, node, bp->node)) *bp = {*parent, index};
      else if (bp->node == *parent && bp->offset > index) --bp->offset;
    }
  }
}

// Runs with the node already in place. A point right at the insertion index stays before the new
// node and later ones shift: for an insert at index 1, offset 1 stays and offset 2 becomes 3.
void ranges_after_insert(const dom::Document& doc, size_t node) {
  if (!t_first_range || !has_ranges_in(doc)) return;
  const std::optional<size_t> parent = range_parent(doc, node);
  if (!parent) return;
  const uint64_t index = child_position(doc, node);
  for (RangeState* r = t_first_range; r; r = r->next) {
    if (r->arena != &doc) continue;
    for (BoundaryPoint* bp : {&r->start, &r->end})
      if (bp->node == *parent && bp->offset > index) ++bp->offset;
  }
}

void ranges_after_replace_data(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, uint64_t offset, uint64_t count,
                               uint64_t added) {
  for (RangeState* r = t_first_range; r; r = r->next) {
    if (r->doc != handle) continue;
    for (BoundaryPoint* bp : {&r->start, &r->end}) {
      if (bp->node != node) continue;
      // Points within the replaced characters fall back to its start, and points beyond shift by
      // the change in length. With offset 2, count 3 and added 1, a point at 4 goes to 2 and a
      // point at 9 goes to 7. Adding before subtracting keeps the unsigned value from wrapping.
      if (bp->offset > offset && bp->offset <= offset + count) bp->offset = offset;
      else if (bp->offset > offset + count) bp->offset = bp->offset + added - count;
    }
  }
}

// Expects new_node to be in the tree already. Its insertion moved the parent's points beyond index
// + 1, but a point exactly between the two halves stayed, so it is moved here to follow the second
// half. With the node at index 1, (parent, 2) becomes (parent, 3).
void ranges_after_split(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, size_t new_node, uint64_t offset) {
  const std::optional<size_t> parent = range_parent(doc, node);
  const uint64_t index = parent ? child_position(doc, node) : 0;
  for (RangeState* r = t_first_range; r; r = r->next) {
    if (r->doc != handle) continue;
    for (BoundaryPoint* bp : {&r->start, &r->end}) {
      if (bp->node == node && bp->offset > offset) *bp = {new_node, bp->offset - offset};
      else if (parent && bp->node == *parent && bp->offset == index + 1) ++bp->offset;
    }
  }
}

// Copies the top node, then works through (original, copy) pairs on an explicit stack, so depth
// costs no recursion. The order in which pairs are popped does not matter, because a node's
// children are appended in one pass when its pair is handled.
size_t clone_subtree(dom::Document& doc, size_t node) {
  auto copy_one = [&](size_t n) -> size_t {
    // Taken by value, so what is read from it does not depend on the arena staying put while new
    // nodes are created.
    const dom::Node rec = doc.node(n);
    switch (rec.kind()) {
      case dom::NodeKind::Element: {
        const dom::ElementData& e = *rec.element();
        const size_t out = doc.create_element_ns(e.tag, e.ns);
        for (const dom::Attribute& a : e.attrs) {
          if (a.ns == dom::kNoNamespace) doc.set_attribute_exact(out, a.name, a.value);
          else
            doc.set_attribute_ns(out, a.ns, dom::Document::attribute_prefix(a), dom::Document::attribute_local_name(a),
                                 a.value);
        }
        if (std::optional<std::string_view> prefix = doc.element_prefix(n)) {
          // The prefix is a view, so it is turned into an owned string before the document is
          // changed.
          const std::string kept(*prefix);
          doc.set_element_prefix(out, kept);
        }
        return out;
      }
      case dom::NodeKind::Text: return doc.create_text(*rec.text());
      case dom::NodeKind::Comment: return doc.create_comment(*rec.text());
      case dom::NodeKind::ProcessingInstruction:
        return doc.create_processing_instruction(std::get<dom::ProcessingInstructionData>(rec.data).target,
                                                 *rec.text());
      case dom::NodeKind::Doctype: {
        const dom::DoctypeData& d = *rec.doctype();
        return doc.create_doctype(d.name, d.public_id, d.system_id);
      }
      // A copied document becomes a plain fragment that holds the copied children.
      case dom::NodeKind::Document:
      case dom::NodeKind::Fragment: return doc.create_fragment();
    }
    return doc.create_fragment();
  };
  const size_t top = copy_one(node);
  std::vector<std::pair<size_t, size_t>> stack{{node, top}};  // (original, copy)
  // Copying stops at the node limit, and the copy then holds what was made up to that point.
  while (!stack.empty() && doc.size() < kMaxDocumentNodes) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    // A copy of the child list, since creating and appending nodes changes the arena during the
    // loop.
    const std::vector<size_t> kids = doc.node(from).children;
    for (size_t child : kids) {
      if (doc.size() >= kMaxDocumentNodes) break;
      if (!range_detail::listed_child(doc, child)) continue;
      const size_t made = copy_one(child);
      (void)doc.append_child(to, made);
      stack.push_back({child, made});
    }
  }
  return top;
}

}  // namespace js
