// The document's selection (Selection API §2): one per thread, holding at
// most one Range (the very object addRange was given). getSelection answers
// the same Selection object each time; its members read the current range
// when asked, so they follow every change of it, live range updates
// included. Direction is always forwards: anchor is the start, focus the end.
#include "dom/binding_records.h"
#include "dom/query_natives.h"
#include "dom/range.h"
#include "dom/range_natives.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"
#include "js/range_globals.h"
#include "js/vm.h"

namespace js {

namespace {

// The selection's range (a Range object), none when empty.
Value& selection_slot() { return vm_thread_state().SELECTION_RANGE; }

// A copy of the stored range, so no slot is held while its members run.
Value stored_range() { return selection_slot(); }

// Every write to the slot in this code goes through here. Passing a plain Value() empties the
// selection, since range_state_of then finds no range state in it.
void store_range(Value range) { selection_slot() = std::move(range); }

Completion selection_answer(Value v) { return Completion::normal(std::move(v)); }

// A null result from range_state_of is the test for an empty selection, here and in the members
// below, so the count is 0 or 1.
Completion get_range_count(const Value&, const Value*, size_t) {
  return selection_answer(Value::number(range_state_of(stored_range()) ? 1 : 0));
}

// Shared by the four anchor and focus getters: `start` picks the boundary, `node` picks its node
// or its offset. For a range from offset 2 to offset 5 the anchor offset is 2 and the focus offset
// 5; an empty selection answers null for a node and 0 for an offset.
Completion boundary_member(bool start, bool node) {
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  if (!r) return selection_answer(node ? Value::null() : Value::number(0));
  const BoundaryPoint bp = start ? r->start : r->end;
  return selection_answer(node ? Value::new_dom_node(r->doc, bp.node) : Value::number(static_cast<double>(bp.offset)));
}
Completion get_anchor_node(const Value&, const Value*, size_t) { return boundary_member(true, true); }
Completion get_anchor_offset(const Value&, const Value*, size_t) { return boundary_member(true, false); }
Completion get_focus_node(const Value&, const Value*, size_t) { return boundary_member(false, true); }
Completion get_focus_offset(const Value&, const Value*, size_t) { return boundary_member(false, false); }

// An empty selection counts as collapsed too, so true does not prove that there is a range.
Completion get_is_collapsed(const Value&, const Value*, size_t) {
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  return selection_answer(Value::boolean(!r || r->collapsed()));
}

Completion get_type(const Value&, const Value*, size_t) {
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  return selection_answer(Value::from_str(!r ? "None" : r->collapsed() ? "Caret" : "Range"));
}

Completion selection_to_string(const Value&, const Value*, size_t) {
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  if (!r) return selection_answer(Value::from_str(""));
  // The guard stays alive until the return, as range_text reads the borrowed tree.
  auto d = r->doc->borrow();
  return selection_answer(Value::from_string(range_text(*d, r->start, r->end)));
}

// Index 0 is the one index that can succeed, and only while a range is stored. On an empty
// selection the test stops before the argument is converted.
Completion get_range_at(const Value&, const Value* args, size_t argc) {
  Value range = stored_range();
  if (!range_state_of(range) || webidl_unsigned_long(arg_at(args, argc, 0)) != 0)
    return range_error("IndexSizeError", "there is no range at that index");
  return selection_answer(std::move(range));
}

Completion add_range(const Value&, const Value* args, size_t argc) {
  const Value& range = arg_at(args, argc, 0);
  if (!range_state_of(range)) return throw_error("TypeError: parameter 1 is not of type 'Range'");
  // A selection that already holds a range keeps it (Selection API §2, addRange step 3).
  if (!range_state_of(stored_range())) store_range(range);
  return selection_answer(Value());
}

// Ranges are compared by the address of their state, so another Range with equal boundaries is not
// found. On an empty selection the stored side is null while the argument's is not, which gives
// NotFoundError as well.
Completion remove_range(const Value&, const Value* args, size_t argc) {
  const Value& range = arg_at(args, argc, 0);
  if (!range_state_of(range)) return throw_error("TypeError: parameter 1 is not of type 'Range'");
  if (range_state_of(range) != range_state_of(stored_range()))
    return range_error("NotFoundError", "the range is not in the selection");
  store_range(Value());
  return selection_answer(Value());
}

// Reads none of its parameters, which lets selection_collapse call it with dummy ones. Emptying an
// empty selection is no error.
Completion remove_all_ranges(const Value&, const Value*, size_t) {
  store_range(Value());
  return selection_answer(Value());
}

// collapse(node, offset) and setPosition: a new range at the point; null
// empties the selection.
Completion selection_collapse(const Value&, const Value* args, size_t argc) {
  const Value& node = arg_at(args, argc, 0);
  // Null has to be handled before the wrapper test, which would otherwise turn it into a
  // TypeError.
  if (node.is_null()) return remove_all_ranges(Value(), nullptr, 0);
  if (!is_node_wrapper(node)) return throw_error("TypeError: parameter 1 is not of type 'Node'");
  const uint64_t offset = webidl_unsigned_long(arg_at(args, argc, 1));
  {
    // The inner block ends the borrow before make_range_object is handed the same document.
    auto d = node.dom_document()->borrow();
    if (d->node(node.dom_node()).kind() == dom::NodeKind::Doctype)
      return range_error("InvalidNodeTypeError", "the node is a doctype");
    // An offset equal to the length is valid and means the point after the last item: with a
    // length of 3, offsets 0 to 3 pass and 4 throws.
    if (offset > node_length(*d, node.dom_node()))
      return range_error("IndexSizeError", "the offset is past the node's length");
  }
  // The old range is replaced, not moved, so a Range that script still holds keeps its boundaries.
  store_range(make_range_object(node.dom_document(), {node.dom_node(), offset}));
  return selection_answer(Value());
}

// Stores a new collapsed range and leaves the old Range object as it was: from a selection of
// offsets 2 to 5, the start variant gives 2 to 2 and the end variant 5 to 5. Unlike
// removeAllRanges, it throws on an empty selection.
Completion collapse_to(bool start) {
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  if (!r) return range_error("InvalidStateError", "the selection is empty");
  store_range(make_range_object(r->doc, start ? r->start : r->end));
  return selection_answer(Value());
}
Completion collapse_to_start(const Value&, const Value*, size_t) { return collapse_to(true); }
Completion collapse_to_end(const Value&, const Value*, size_t) { return collapse_to(false); }

Completion select_all_children(const Value&, const Value* args, size_t argc) {
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return throw_error("TypeError: parameter 1 is not of type 'Node'");
  uint64_t length = 0;
  {
    auto d = node.dom_document()->borrow();
    if (d->node(node.dom_node()).kind() == dom::NodeKind::Doctype)
      return range_error("InvalidNodeTypeError", "the node is a doctype");
    length = node_length(*d, node.dom_node());
  }
  // The new range begins with both ends at offset 0, then its end is set directly. That needs no
  // bounds check, because the length was just taken from the same node. A length of 3 gives 0 to
  // 3, a length of 0 a collapsed range.
  Value range = make_range_object(node.dom_document(), {node.dom_node(), 0});
  range_state_of(range)->end = {node.dom_node(), length};
  store_range(std::move(range));
  return selection_answer(Value());
}

Completion delete_from_document(const Value&, const Value*, size_t) {
  Value range = stored_range();
  if (!range_state_of(range)) return selection_answer(Value());
  // The range is passed as the receiver, as if script had called deleteContents on it, and that
  // call's completion is passed on, a thrown one included. The range stays in the selection.
  return range_delete_contents_native(range, nullptr, 0);
}

// containsNode(node, allowPartial): whether the node is wholly inside the
// range, or with allowPartial whether the two meet at all.
Completion contains_node(const Value&, const Value* args, size_t argc) {
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return throw_error("TypeError: parameter 1 is not of type 'Node'");
  Value range = stored_range();
  RangeState* r = range_state_of(range);
  // Node numbers belong to one document, so a node of another document must be turned away before
  // its number is used in this one.
  if (!r || node.dom_document() != r->doc) return selection_answer(Value::boolean(false));
  const bool partial = arg_at(args, argc, 1).to_boolean();
  auto d = r->doc->borrow();
  const size_t n = node.dom_node();
  // Boundary points have an order only within one tree; a node in a detached subtree is simply not
  // contained.
  if (node_root(*d, n) != node_root(*d, r->start.node)) return selection_answer(Value::boolean(false));
  // These points lie inside the node, at its first and last offset. Take a text of length 5 and a
  // range from 2 to 4 in it: the full test fails as 0 is before 2, while the partial one holds as
  // 0 <= 4 and 5 >= 2. Touching is enough for the partial test: a range collapsed at 5 still meets
  // the text.
  const BoundaryPoint first{n, 0}, last{n, node_length(*d, n)};
  if (partial)
    return selection_answer(Value::boolean(compare_boundary_points(*d, first, r->end) <= 0 &&
                                 compare_boundary_points(*d, last, r->start) >= 0));
  return selection_answer(Value::boolean(compare_boundary_points(*d, first, r->start) >= 0 &&
                               compare_boundary_points(*d, last, r->end) <= 0));
}

// Arguments are anchor, anchor offset, focus, focus offset. The range is built aside and stored
// only after both boundaries were accepted, so a throw leaves the previous selection in place.
Completion set_base_and_extent(const Value&, const Value* args, size_t argc) {
  const Value& anchor = arg_at(args, argc, 0);
  const Value& focus = arg_at(args, argc, 2);
  if (!is_node_wrapper(anchor) || !is_node_wrapper(focus))
    return throw_error("TypeError: parameters 1 and 3 are not of type 'Node'");
  Value range = make_range_object(anchor.dom_document(), {anchor.dom_node(), 0});
  RangeState* r = range_state_of(range);
  Completion c = range_set_boundary(*r, anchor, arg_at(args, argc, 1), true, 2);
  if (c.thrown) return c;
  c = range_set_boundary(*r, focus, arg_at(args, argc, 3), false, 2);
  if (c.thrown) return c;
  store_range(std::move(range));
  return selection_answer(Value());
}

// The natives ignore their receiver and work on the thread's slot. `empty` and `setPosition` are
// second names for removeAllRanges and collapse, so a change to either native shows under both
// names.
Value make_selection_prototype() {
  return Value::object_from_pairs({
        {"__get_rangeCount", Value::new_native(get_range_count)},
        {"__get_anchorNode", Value::new_native(get_anchor_node)},
        {"__get_anchorOffset", Value::new_native(get_anchor_offset)},
        {"__get_focusNode", Value::new_native(get_focus_node)},
        {"__get_focusOffset", Value::new_native(get_focus_offset)},
        {"__get_isCollapsed", Value::new_native(get_is_collapsed)},
        {"__get_type", Value::new_native(get_type)},
        {"toString", Value::new_native(selection_to_string)},
        {"getRangeAt", Value::new_native(get_range_at)},
        {"addRange", Value::new_native(add_range)},
        {"removeRange", Value::new_native(remove_range)},
        {"removeAllRanges", Value::new_native(remove_all_ranges)},
        {"empty", Value::new_native(remove_all_ranges)},
        {"collapse", Value::new_native(selection_collapse)},
        {"setPosition", Value::new_native(selection_collapse)},
        {"collapseToStart", Value::new_native(collapse_to_start)},
        {"collapseToEnd", Value::new_native(collapse_to_end)},
        {"selectAllChildren", Value::new_native(select_all_children)},
        {"deleteFromDocument", Value::new_native(delete_from_document)},
        {"containsNode", Value::new_native(contains_node)},
        {"setBaseAndExtent", Value::new_native(set_base_and_extent)},
        {"@@toStringTag", Value::from_str("Selection")},
  });
}

// One prototype a thread, a record of its VmThreadState.
Value selection_prototype() {
  // Held by reference, so the assignment fills the thread's record; undefined means not built yet.
  // The selection object and the Selection global both take their prototype from here.
  Value& proto = vm_thread_state().SELECTION_PROTOTYPE;
  if (proto.is_undefined()) proto = make_selection_prototype();
  return proto;
}

}  // namespace

// The object itself holds no range, so it can be made once and kept while the range slot changes.
Completion get_selection_native(const Value&, const Value*, size_t) {
  Value& selection = vm_thread_state().SELECTION_OBJECT;
  if (selection.is_undefined())
    selection = Value::object_from_pairs(
        {{"__class__", Value::from_str("Selection")}, {"__proto_override__", selection_prototype()}});
  return Completion::normal(selection);
}

// Clears the range only. The selection object and its prototype stay in place, so a reference that
// script kept goes on working and reports type "None".
void reset_selection() { store_range(Value()); }

Value make_selection_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"prototype", selection_prototype()},
                                   {"name", Value::from_str("Selection")},
                                   {"__brand__", Value::from_str("Selection")},
                                   {"__construct__", Value::new_native(+[](const Value&, const Value*, size_t) {
                                      // Script cannot make a Selection with `new`; getSelection
                                      // builds its object directly and does not pass through here.
                                      return throw_error("TypeError: Illegal constructor");
                                    })}});
}

}  // namespace js
