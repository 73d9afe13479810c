#pragma once
// The natives behind Range objects and the boundary setters the Selection
// natives share with them.
#include <cstddef>
#include <cstdint>

#include "dom/range.h"
#include "js/value.h"

namespace js {

// WebIDL unsigned long (§3.2.4.7): ToNumber, truncated, modulo 2^32.
uint64_t webidl_unsigned_long(const Value& v);

// DOM §5.5 "set the start or end": a doctype throws InvalidNodeTypeError,
// an offset past the node's length IndexSizeError; a point in another root
// or on the wrong side of the other boundary moves both.
Completion range_set_boundary(RangeState& r, const Value& node, const Value& offset, bool start, size_t argc);
// The same with the checks already made.
Completion range_set_point(RangeState& r, const dom::SharedDocument& handle, BoundaryPoint bp, bool start);

// document.createRange: a range collapsed at (document, 0).
Completion create_range_native(const Value& self, const Value* args, size_t argc);

// DOM §5.5 content operations (range_contents.cpp).
Completion range_clone_contents_native(const Value& self, const Value* args, size_t argc);
Completion range_extract_contents_native(const Value& self, const Value* args, size_t argc);
Completion range_delete_contents_native(const Value& self, const Value* args, size_t argc);
Completion range_insert_node_native(const Value& self, const Value* args, size_t argc);
Completion range_surround_contents_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
