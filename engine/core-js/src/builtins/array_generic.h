#pragma once
// The array methods over any receiver, as ECMA-262 §23.1.3 writes them
// (array_generic.cpp), and the pieces the element-list paths share with them.
#include <string_view>
#include <vector>

#include "js/builtins.h"
#include "js/value.h"

namespace js {

struct Vm;

// An Array whose elements all live in its element list (no named property
// object that could hold an accessor or a marker on an index).
inline bool is_plain_array(const Value& v) { return v.is_array() && !v.array_data()->named.is_object(); }

// The callback methods (map … findLastIndex, sort, toSorted, flatMap, join).
Completion generic_array_arm(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc);
// The natives by name: indexOf, includes, lastIndexOf, at, push, pop, shift,
// unshift, slice, splice, toSpliced, reverse, toReversed, with, fill,
// copyWithin, flat.
Completion generic_array_native(std::string_view name, const Value& self, const Value* args, size_t argc);
Completion generic_array_concat(const Value& self, const Value* args, size_t argc);
// FlattenIntoArray: `source` itself when `depth` is 0 or it is no array, else
// its elements opened `depth` levels deep, onto `out`. An explicit stack; past
// 2^27 elements and opened arrays, or 2^20 levels of nesting, a RangeError
// "Invalid array length".
Completion flatten_into(Vm& vm, const Value& source, double depth, std::vector<Value>& out);
// The sort of a snapshot: undefined last, the comparator's answer (or the
// texts without one) for the rest; a merge sort, stable. False with `error`
// set when the comparator threw.
bool sort_array_values(Vm& vm, std::vector<Value>& items, const Value& cmp, Completion& error);

// Object.groupBy (keyed_collections.cpp, beside Map.groupBy).
Completion object_group_by(Vm& vm, const Value* args, size_t argc);

}  // namespace js
