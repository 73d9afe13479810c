#pragma once
// The arguments object of a call (ECMA-262 §10.4.4): an ordinary property
// list laid out as the elements, "length", "callee" and @@iterator, tagged
// "Arguments". A sloppy function with a plain parameter list maps each
// index below both counts to its parameter: the list then carries the
// activation's scope (as a hidden function cell, so the cycle collector
// follows it) and a mask of the indices still mapped. The parameter binding
// holds the value; the index property is brought up to date before the
// slow paths read it, and a write or define of it goes on to the binding.
// Such a list is marked as holding write marks, so writes take the full
// path; reads of an index name bring the list up to date first.
#include <string_view>
#include <vector>

#include "js/env.h"
#include "js/value.h"

namespace js {

// A new arguments object for a call of `callee` whose activation is `env`.
Value make_arguments_object(const Value& callee, const Rc<Env>& env, const Value* args, size_t argc);
// The plain list a body that only reads the count and the elements binds
// (FnDef::arguments_as_list): an Array marked apart, holding the callee
// where an Array keeps its named properties.
Value make_arguments_list(const Value& callee, const Value* args, size_t argc);
bool is_arguments_list(const Value& v);
// The arguments object such a list stands for, made now (a read of a key
// the list does not answer as the object would).
Value arguments_object_of_list(const Value& list);
// Whether an own list maps some of its indices to parameters.
bool maps_parameters(const PropList& p);
// Copies each mapped parameter's current value into its index property.
void refresh_mapped_arguments(const Value& object);
// After a data write of `key` on such an object: its parameter takes `v`.
void write_mapped_argument(const Value& object, std::string_view key, const Value& v);
// Ends the mapping of `key` (a delete, an accessor define, a read-only
// define); an empty key ends every mapping (a freeze).
void unmap_argument(const Value& object, std::string_view key);
// The own value of index `i` when the list holds it at position `i` as a
// plain data property (no accessor or proxy key in the list), else null.
const Value* own_index_in_place(const PropList& p, size_t i);
// The elements of an object laid out as an unmapped arguments object whose
// "length" still counts them: copied in one pass; false for every other
// object (the caller takes the generic path).
bool copy_arguments_in_place(const Value& v, std::vector<Value>& out);

}  // namespace js
