#pragma once
// Steps the typed-array objects (typed_array.cpp) and the methods of
// %TypedArray% (typed_array_methods.cpp) share.
#include <cstdint>
#include <optional>

#include "js/buffers.h"
#include "js/value.h"

namespace js {

// IsTypedArrayOutOfBounds (ECMA-262 §10.4.5.12): the buffer is detached, or
// a window over a resizable buffer no longer fits it.
bool typed_array_out_of_bounds(const Value& v);

// A typed array's [[ByteOffset]] (kept while the buffer shrinks below it)
// and whether its [[ArrayLength]] is auto, following its buffer.
struct TypedArraySlots {
  uint64_t byte_offset = 0;
  bool tracks_length = false;
};
TypedArraySlots typed_array_slots(const Value& v);

// The realm's constructor of a kind (the global binding made at install),
// undefined when no script is running.
Value realm_typed_array_constructor(TypedArrayKind kind);

// A new typed array of `kind` over a fresh zeroed buffer of `length`
// elements (TypedArrayCreateSameType, ECMA-262 §23.2.4.3); the RangeError
// "Array buffer allocation failed" past the buffer bounds.
Completion new_typed_array_of_length(TypedArrayKind kind, uint64_t length);

// The value a write into an array of `kind` stores (ECMA-262 §10.4.5.16
// TypedArraySetElement steps 1-2): ToBigInt or ToNumber, running valueOf.
Completion typed_array_element_value(TypedArrayKind kind, const Value& v);

// %TypedArray% (ECMA-262 §23.2.1) with its statics and prototype; each of
// `constructors` (in kind order) then inherits from it, and its prototype
// object from %TypedArray%.prototype.
void link_typed_array_constructors(const Value* constructors, size_t count);

// Uint8Array's base64 and hex members: fromBase64 and fromHex on the
// constructor, toBase64, toHex, setFromBase64 and setFromHex on its
// prototype.
void install_uint8_array_base64(const Value& constructor, const Value& prototype);

}  // namespace js
