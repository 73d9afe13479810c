// The Range interface (DOM §5.5): the constructor, createRange, the
// boundary members as accessors on Range.prototype and the methods that set,
// compare and read boundaries. The content operations are in
// range_contents.cpp.
#include <algorithm>
#include <cmath>

#include "dom/node_limits.h"
#include "dom/query_natives.h"
#include "dom/range.h"
#include "dom/range_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/observers.h"
#include "js/object.h"
#include "js/child_frames.h"
#include "js/range_globals.h"
#include "js/vm.h"

namespace js {

namespace {

// Serves as a tag: range_state_of compares a native's function pointer with this one to recognise
// a range's slot, so the address matters and not the body.
Completion range_marker(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

Completion illegal_invocation() { return throw_error("TypeError: Illegal invocation"); }

Completion not_a_node(size_t position) {
  return throw_error("TypeError: parameter " + std::to_string(position) + " is not of type 'Node'");
}

// Looks the prototype up at the time a range is made, through the running realm's Range global.
// Without a VM, or when Range or its prototype is not an object, the result is null and the new
// range gets that as its prototype override.
Value range_prototype() {
  if (Vm* vm = current_vm())
    if (std::optional<Value> range = running_realm_global(*vm, "Range"); range && range->is_object())
      if (auto proto = get_own(*range, "prototype"); proto && proto->is_object()) return *proto;
  return Value::null();
}

Value wrap(const RangeState& r, size_t node) { return Value::new_dom_node(r.doc, node); }

// Here doc must be the borrowed document behind handle. Node ids mean something only within one
// document, so the handles are compared before r.start.node is looked up in doc. Testing the start
// is enough, because the setters keep both ends of a range in one tree.
bool same_root(const RangeState& r, const dom::SharedDocument& handle, const dom::Document& doc, size_t node) {
  return r.doc == handle && node_root(doc, r.start.node) == node_root(doc, node);
}

// ---- accessors ----

#define RANGE_SELF()                          \
  RangeState* r = range_state_of(self);       \
  if (!r) return illegal_invocation();

// RANGE_SELF declares r in the enclosing function and returns the thrown error when self is not a
// range, so it has to come before any use of r.
Completion get_start_container(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(wrap(*r, r->start.node));
}
Completion get_start_offset(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(Value::number(static_cast<double>(r->start.offset)));
}
Completion get_end_container(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(wrap(*r, r->end.node));
}
Completion get_end_offset(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(Value::number(static_cast<double>(r->end.offset)));
}
Completion get_collapsed(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(Value::boolean(r->collapsed()));
}
Completion get_common_ancestor(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  // Walks both ancestor chains from the front while they agree and keeps the last shared node.
  // Chains 0, 2, 5 and 0, 2, 7, 9 give 2. The loop relies on ancestor_chain listing the outermost
  // node first.
  size_t common = r->start.node;
  {
    auto d = r->doc->borrow();
    const std::vector<size_t> a = ancestor_chain(*d, r->start.node), b = ancestor_chain(*d, r->end.node);
    for (size_t k = 0; k < a.size() && k < b.size() && a[k] == b[k]; ++k) common = a[k];
  }
  return Completion::normal(wrap(*r, common));
}

// ---- setting boundaries ----

Completion set_start_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  // argc is passed along so that range_set_boundary can reject a call with fewer than two
  // arguments; the values from arg_at do not carry that count.
  return range_set_boundary(*r, arg_at(args, argc, 0), arg_at(args, argc, 1), true, argc);
}
Completion set_end_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  return range_set_boundary(*r, arg_at(args, argc, 0), arg_at(args, argc, 1), false, argc);
}

// setStartBefore and its kin: the boundary at the node's index in its
// parent, plus one for the "After" forms.
Completion set_by_node(const Value& self, const Value* args, size_t argc, bool start, uint64_t after) {
  // For a node at index 2 of its parent, the "before" forms give offset 2 and the "after" forms
  // offset 3. The range is untouched if the node has no parent, since range_set_point runs last.
  RANGE_SELF();
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node(1);
  std::optional<size_t> parent;
  uint64_t index = 0;
  {
    auto d = node.dom_document()->borrow();
    // A Fragment counts as parentless without asking parent(), so it ends in the
    // InvalidNodeTypeError below.
    parent = d->node(node.dom_node()).kind() == dom::NodeKind::Fragment ? std::nullopt : d->parent(node.dom_node());
    if (parent) index = child_position(*d, node.dom_node());
  }
  if (!parent) return range_error("InvalidNodeTypeError", "the node has no parent");
  return range_set_point(*r, node.dom_document(), {*parent, index + after}, start);
}
Completion set_start_before(const Value& self, const Value* args, size_t argc) {
  return set_by_node(self, args, argc, true, 0);
}
Completion set_start_after(const Value& self, const Value* args, size_t argc) {
  return set_by_node(self, args, argc, true, 1);
}
Completion set_end_before(const Value& self, const Value* args, size_t argc) {
  return set_by_node(self, args, argc, false, 0);
}
Completion set_end_after(const Value& self, const Value* args, size_t argc) {
  return set_by_node(self, args, argc, false, 1);
}

Completion collapse_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  // Copies one whole boundary point over the other, so the container moves along with the offset.
  // A falsy argument keeps the end.
  if (arg_at(args, argc, 0).to_boolean()) r->end = r->start;
  else r->start = r->end;
  return Completion::normal(Value());
}

Completion select_node_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node(1);
  // The parent and index are worked out before the range is touched, so a failed call leaves the
  // old boundaries and document in place.
  std::optional<size_t> parent;
  uint64_t index = 0;
  {
    auto d = node.dom_document()->borrow();
    parent = d->node(node.dom_node()).kind() == dom::NodeKind::Fragment ? std::nullopt : d->parent(node.dom_node());
    if (parent) index = child_position(*d, node.dom_node());
  }
  if (!parent) return range_error("InvalidNodeTypeError", "the node has no parent");
  // The node may belong to another document than the range did. Both boundaries are then replaced,
  // so no node id from the old document remains.
  r->set_document(node.dom_document());
  // Offsets lie between children, so index to index + 1 encloses exactly this node: the child at
  // index 2 gives 2 to 3.
  r->start = {*parent, index};
  r->end = {*parent, index + 1};
  return Completion::normal(Value());
}

Completion select_node_contents_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node(1);
  uint64_t length = 0;
  {
    auto d = node.dom_document()->borrow();
    if (d->node(node.dom_node()).kind() == dom::NodeKind::Doctype)
      return range_error("InvalidNodeTypeError", "the node is a doctype");
    // node_length is also the largest valid offset, so the end lands after the last of the node's
    // contents; a node of length 0 gives a collapsed range.
    length = node_length(*d, node.dom_node());
  }
  r->set_document(node.dom_document());
  r->start = {node.dom_node(), 0};
  r->end = {node.dom_node(), length};
  return Completion::normal(Value());
}

// ---- comparing ----

// WebIDL unsigned short (§3.2.4.3): ToNumber, truncated, modulo 2^16.
uint32_t to_uint16(const Value& v) {
  // 65537 becomes 1 and -1 becomes 65535; NaN and the infinities become 0. fmod keeps the sign of
  // its first operand, hence the correction for negative results.
  const double d = v.to_number();
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 65536.0);
  if (m < 0) m += 65536.0;
  return static_cast<uint32_t>(m);
}

Completion compare_boundary_points_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  if (argc < 2) return throw_error("TypeError: 2 arguments required");
  const uint32_t how = to_uint16(args[0]);
  RangeState* source = range_state_of(args[1]);
  if (!source) return throw_error("TypeError: parameter 2 is not of type 'Range'");
  // This test follows the type check on the second argument and precedes the root check, so the
  // first failure in that order decides which error the script sees.
  if (how > 3) return range_error("NotSupportedError", "the comparison type is not one of the four");
  auto d = r->doc->borrow();
  // The document comparison must come first: the second test looks up the source's node id in this
  // range's document.
  if (source->doc != r->doc || node_root(*d, source->start.node) != node_root(*d, r->start.node))
    return range_error("WrongDocumentError", "the ranges have different roots");
  // START_TO_START 0, START_TO_END 1, END_TO_END 2, END_TO_START 3.
  const BoundaryPoint mine = how == 0 || how == 3 ? r->start : r->end;
  const BoundaryPoint theirs = how == 0 || how == 1 ? source->start : source->end;
  return Completion::normal(Value::number(compare_boundary_points(*d, mine, theirs)));
}

// The checks comparePoint and isPointInRange share: -2 stands for "false"
// (another root), otherwise the point's position against the range.
Completion point_position(const RangeState& r, const Value* args, size_t argc, int& position) {
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node(1);
  const uint64_t offset = webidl_unsigned_long(arg_at(args, argc, 1));
  // Set before the root checks so that their early, non-throwing returns report another root.
  // Callers must test thrown first, because the error paths below leave -2 as well.
  position = -2;
  const dom::SharedDocument& handle = node.dom_document();
  if (handle != r.doc) return Completion::normal(Value());
  auto d = handle->borrow();
  // The root test precedes the doctype and offset checks, so a node in another tree gives -2 even
  // when its offset is too large.
  if (node_root(*d, node.dom_node()) != node_root(*d, r.start.node)) return Completion::normal(Value());
  if (d->node(node.dom_node()).kind() == dom::NodeKind::Doctype)
    return range_error("InvalidNodeTypeError", "the node is a doctype");
  if (offset > node_length(*d, node.dom_node()))
    return range_error("IndexSizeError", "the offset is past the node's length");
  const BoundaryPoint bp{node.dom_node(), offset};
  // Both boundaries count as inside: with a range from offset 1 to 3 of one node, offset 0 gives
  // -1, offsets 1 to 3 give 0 and offset 4 gives 1.
  if (compare_boundary_points(*d, bp, r.start) < 0) position = -1;
  else if (compare_boundary_points(*d, bp, r.end) > 0) position = 1;
  else position = 0;
  return Completion::normal(Value());
}

Completion is_point_in_range_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  if (argc < 2) return throw_error("TypeError: 2 arguments required");
  int position = 0;
  Completion c = point_position(*r, args, argc, position);
  if (c.thrown) return c;
  // Another root arrives here as -2 and so yields false, where comparePoint throws
  // WrongDocumentError for the same case.
  return Completion::normal(Value::boolean(position == 0));
}

Completion compare_point_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  if (argc < 2) return throw_error("TypeError: 2 arguments required");
  int position = 0;
  Completion c = point_position(*r, args, argc, position);
  if (c.thrown) return c;
  if (position == -2) return range_error("WrongDocumentError", "the node is not in the range's tree");
  return Completion::normal(Value::number(position));
}

Completion intersects_node_native(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return not_a_node(1);
  if (node.dom_document() != r->doc) return Completion::normal(Value::boolean(false));
  auto d = r->doc->borrow();
  const size_t n = node.dom_node();
  if (node_root(*d, n) != node_root(*d, r->start.node)) return Completion::normal(Value::boolean(false));
  const std::optional<size_t> parent = d->node(n).kind() == dom::NodeKind::Fragment ? std::nullopt : d->parent(n);
  // The node shares the range's root and has no parent, so it is the root itself and contains the
  // whole range.
  if (!parent) return Completion::normal(Value::boolean(true));
  const uint64_t index = child_position(*d, n);
  // The node spans index to index + 1 in its parent, and both comparisons are strict, so touching
  // is not enough. For a range from 1 to 3 in the same parent, the child at index 2 intersects,
  // while those at 0 and 3 do not.
  const bool hit = compare_boundary_points(*d, {*parent, index}, r->end) < 0 &&
                   compare_boundary_points(*d, {*parent, index + 1}, r->start) > 0;
  return Completion::normal(Value::boolean(hit));
}

// ---- the rest ----

Completion clone_range_native(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  Value copy = make_range_object(r->doc, r->start);
  // make_range_object puts both ends at the start, so the end is set separately. The lookup finds
  // the state because the object was just built with its slot.
  range_state_of(copy)->end = r->end;
  return Completion::normal(std::move(copy));
}

// Changes nothing on the range; the receiver check still applies, so a wrong receiver throws.
Completion detach_native(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  return Completion::normal(Value());
}

Completion to_string_native(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  auto d = r->doc->borrow();
  return Completion::normal(Value::from_string(range_text(*d, r->start, r->end)));
}

// DOM Parsing §7.1 createContextualFragment: the markup parsed as a
// fragment of the range's document (its scripts are marked already started).
Completion create_contextual_fragment(const Value& self, const Value* args, size_t argc) {
  RANGE_SELF();
  if (argc < 1) return throw_error("TypeError: 1 argument required");
  const std::string markup = args[0].to_string();
  size_t fragment = 0;
  {
    // The mutable borrow lasts for this block alone and is released before set_inner_html works on
    // the same document. The limit is tested before the fragment is created, so a refused call
    // adds no node.
    auto d = r->doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    fragment = d->create_fragment();
  }
  Completion parsed = set_inner_html(r->doc, fragment, markup);
  if (parsed.thrown) return parsed;
  return Completion::normal(Value::new_dom_node(r->doc, fragment));
}

// CSSOM View §6.1: the border boxes of the elements the range selects whose
// parent it does not (text boxes are not kept by layout, so Text gives none).
// Ranges outside the page document have no boxes.
std::vector<NodeBox> client_boxes(const RangeState& r) {
  // Node ids are gathered first and laid out after the document borrow has ended. ensure_layout
  // takes a bare id with no document, which is why the range's document must match that of the
  // "document" global.
  std::vector<size_t> elements;
  if (Vm* vm = current_vm())
    if (auto it = vm->globals.find("document"); it != vm->globals.end() && is_node_wrapper(it->second) &&
                                                it->second.dom_document() == r.doc) {
      auto d = r.doc->borrow();
      walk_range(*d, r.start, r.end, [&](size_t node, bool partial) {
        if (!partial && d->node(node).is_element()) elements.push_back(node);
        return true;
      });
    }
  std::vector<NodeBox> boxes;
  for (size_t n : elements) boxes.push_back(ensure_layout(n));
  return boxes;
}

Completion get_client_rects(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  std::vector<Value> rects;
  for (const NodeBox& b : client_boxes(*r)) rects.push_back(make_dom_rect(b.x, b.y, b.width, b.height));
  return Completion::normal(Value::new_array(std::move(rects)));
}

Completion get_bounding_client_rect(const Value& self, const Value*, size_t) {
  RANGE_SELF();
  const std::vector<NodeBox> boxes = client_boxes(*r);
  if (boxes.empty()) return Completion::normal(make_dom_rect(0, 0, 0, 0));
  // Builds the smallest rectangle around all boxes by tracking edges, then turns them back into a
  // size. Boxes at (10, 10) sized 20 by 5 and at (5, 12) sized 10 by 10 give (5, 10) sized 25 by
  // 12. The explicit double lets the box fields have another numeric type.
  double left = boxes[0].x, top = boxes[0].y, right = left + boxes[0].width, bottom = top + boxes[0].height;
  for (const NodeBox& b : boxes) {
    left = std::min<double>(left, b.x);
    top = std::min<double>(top, b.y);
    right = std::max<double>(right, b.x + b.width);
    bottom = std::max<double>(bottom, b.y + b.height);
  }
  return Completion::normal(make_dom_rect(left, top, right - left, bottom - top));
}

// The new range belongs to the document of the "document" global, with both ends at node 0, offset
// 0. Without a VM or a node in that global it throws.
Completion range_construct(const Value&, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: Illegal constructor");
  auto it = vm->globals.find("document");
  if (it == vm->globals.end() || !is_node_wrapper(it->second)) return throw_error("TypeError: Illegal constructor");
  const dom::SharedDocument& handle = it->second.dom_document();
  return Completion::normal(make_range_object(handle, {0, 0}));
}

// These numbers must agree with the cases in compare_boundary_points_native; both the prototype
// and the constructor are filled from this table.
constexpr std::pair<std::string_view, int> kHowConstants[] = {
    {"START_TO_START", 0}, {"START_TO_END", 1}, {"END_TO_END", 2}, {"END_TO_START", 3}};

}  // namespace

// Truncates, then wraps modulo 2^32: 1.9 becomes 1, 4294967297 becomes 1 and -1 becomes
// 4294967295, which then fails the length check on any shorter node. NaN and the infinities become
// 0.
uint64_t webidl_unsigned_long(const Value& v) {
  const double d = v.to_number();
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint64_t>(m);
}

// Keeps the start at or before the end, and both in one tree, by moving the opposite boundary when
// needed. With a range from 1 to 3 in one node, a start at 5 collapses it to 5, while a start at 2
// leaves the end at 3. The caller must already have checked the offset.
Completion range_set_point(RangeState& r, const dom::SharedDocument& handle, BoundaryPoint bp, bool start) {
  auto d = handle->borrow();
  // Worked out before set_document below, since same_root compares the new handle with the range's
  // old document.
  const bool other_root = !same_root(r, handle, *d, bp.node);
  if (start) {
    // The root test guards the comparison: points in different trees have no order, and the old
    // end's id may belong to another document.
    if (other_root || compare_boundary_points(*d, bp, r.end) > 0) r.end = bp;
    r.start = bp;
  } else {
    if (other_root || compare_boundary_points(*d, bp, r.start) < 0) r.start = bp;
    r.end = bp;
  }
  r.set_document(handle);
  return Completion::normal(Value());
}

// All checks come before range_set_point, so a call that throws leaves the range as it was. An
// offset equal to the node's length is accepted, as it is the point after the last of its
// contents.
Completion range_set_boundary(RangeState& r, const Value& node, const Value& offset_value, bool start, size_t argc) {
  if (argc < 2) return throw_error("TypeError: 2 arguments required");
  if (!is_node_wrapper(node)) return not_a_node(1);
  const uint64_t offset = webidl_unsigned_long(offset_value);
  {
    auto d = node.dom_document()->borrow();
    if (d->node(node.dom_node()).kind() == dom::NodeKind::Doctype)
      return range_error("InvalidNodeTypeError", "the node is a doctype");
    if (offset > node_length(*d, node.dom_node()))
      return range_error("IndexSizeError", "the offset is past the node's length");
  }
  return range_set_point(r, node.dom_document(), {node.dom_node(), offset}, start);
}

// Returns null unless v has its own "__range__" slot holding a native made with range_marker and a
// RangeState record. Callers turn null into a TypeError, so the methods work on objects from
// make_range_object and reject Range.prototype itself.
RangeState* range_state_of(const Value& v) {
  if (!v.is_object()) return nullptr;
  std::optional<Value> slot = get_own(v, "__range__");
  if (!slot || !slot->is_heap_kind(HeapKind::Native) || slot->native_fn() != range_marker) return nullptr;
  return dynamic_cast<RangeState*>(slot->native_record());
}

// Makes a collapsed range with both ends at the given point. The state travels as the record of a
// native value in "__range__", the slot that range_state_of reads back; the two must change
// together.
Value make_range_object(const dom::SharedDocument& doc, BoundaryPoint at) {
  auto* state = new RangeState(doc, at, at);
  return Value::object_from_pairs({{"__class__", Value::from_str("Range")},
                                   {"__range__", Value::new_native_with_record(range_marker, state, 0)},
                                   {"__proto_override__", range_prototype()}});
}

Completion create_range_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return illegal_invocation();
  // The root id is read under a borrow that ends before the range object is made.
  size_t root = 0;
  {
    auto d = self.dom_document()->borrow();
    root = d->root();
  }
  return Completion::normal(make_range_object(self.dom_document(), {root, 0}));
}

// Builds the prototype first and the constructor second, then links them both ways. Names starting
// with "__get_" hold the getters for the boundary members, while the other natives are plain
// methods.
Value make_range_constructor() {
  std::vector<std::pair<std::string, Value>> members = {
      {"__get_startContainer", Value::new_native(get_start_container)},
      {"__get_startOffset", Value::new_native(get_start_offset)},
      {"__get_endContainer", Value::new_native(get_end_container)},
      {"__get_endOffset", Value::new_native(get_end_offset)},
      {"__get_collapsed", Value::new_native(get_collapsed)},
      {"__get_commonAncestorContainer", Value::new_native(get_common_ancestor)},
      {"setStart", Value::new_native(set_start_native)},
      {"setEnd", Value::new_native(set_end_native)},
      {"setStartBefore", Value::new_native(set_start_before)},
      {"setStartAfter", Value::new_native(set_start_after)},
      {"setEndBefore", Value::new_native(set_end_before)},
      {"setEndAfter", Value::new_native(set_end_after)},
      {"collapse", Value::new_native(collapse_native)},
      {"selectNode", Value::new_native(select_node_native)},
      {"selectNodeContents", Value::new_native(select_node_contents_native)},
      {"compareBoundaryPoints", Value::new_native(compare_boundary_points_native)},
      {"comparePoint", Value::new_native(compare_point_native)},
      {"isPointInRange", Value::new_native(is_point_in_range_native)},
      {"intersectsNode", Value::new_native(intersects_node_native)},
      {"cloneRange", Value::new_native(clone_range_native)},
      {"detach", Value::new_native(detach_native)},
      {"toString", Value::new_native(to_string_native)},
      {"cloneContents", Value::new_native(range_clone_contents_native)},
      {"extractContents", Value::new_native(range_extract_contents_native)},
      {"deleteContents", Value::new_native(range_delete_contents_native)},
      {"insertNode", Value::new_native(range_insert_node_native)},
      {"surroundContents", Value::new_native(range_surround_contents_native)},
      {"createContextualFragment", Value::new_native(create_contextual_fragment)},
      {"getClientRects", Value::new_native(get_client_rects)},
      {"getBoundingClientRect", Value::new_native(get_bounding_client_rect)},
      {"@@toStringTag", Value::from_str("Range")},
  };
  for (const auto& [name, value] : kHowConstants) members.emplace_back(std::string(name), Value::number(value));
  Value proto = Value::object_from_pairs(std::move(members));
  std::vector<std::pair<std::string, Value>> ctor_members = {{"prototype", proto},
                                                             {"name", Value::from_str("Range")},
                                                             {"__brand__", Value::from_str("Range")},
                                                             {"__construct__", Value::new_native(range_construct)}};
  for (const auto& [name, value] : kHowConstants) ctor_members.emplace_back(std::string(name), Value::number(value));
  Value ctor = Value::object_from_pairs(std::move(ctor_members));
  // This link has to wait until ctor exists, and ctor itself needs proto for its "prototype"
  // member.
  set_property(proto, "constructor", ctor);
  return ctor;
}

// The bindings argument is unused: the constructor is built without anything from it.
Value make_range_global(const GlobalBindings&) { return make_range_constructor(); }

}  // namespace js
