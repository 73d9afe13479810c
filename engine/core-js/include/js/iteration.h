#pragma once
// Iteration from native code: the values of an iterable, the iterator of a
// value, and the enumerable entries of an object, running script where the
// protocol asks for it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// A list of values, or the value a script step threw.
struct CollectedValues {
  std::vector<Value> values;
  bool thrown = false;
  Value error;
};

// Script iterators give at most this many values; a native "next" at most
// kNativeNextLimit.
inline constexpr size_t kScriptIterationLimit = 1'000'000;
inline constexpr size_t kNativeNextLimit = 100'000;

// The values of a value without running script: an Array's elements, a
// string's characters (one per Unicode scalar value), a list iterator's
// remaining values, what a native "next" gives, an array-like's elements;
// nothing for anything else. Never fails.
std::vector<Value> iterate_to_vec(const Value& v);
// Whether `v` is a list iterator, Map, Set or spread list whose values the
// engine reads from its hidden store (no script runs to iterate it).
bool owns_native_collection(const Value& v);
// One step of a Map or Set iterator, without a result object: false when
// `it` is not one; else `done`, or the value given in `value`.
bool step_collection_iterator(const Value& it, Value& value, bool& done);
// Whether the "next" a Map or Set iterator inherits is still the built-in one.
bool builtin_collection_next(const Value& it);
// What a list iterator iterates, which names the prototype it inherits
// from: the Iterator prototype itself, or %ArrayIteratorPrototype% or
// %StringIteratorPrototype% above it.
enum class ListIteratorKind : uint8_t { Plain, Array, String };
// An iterator over `values`: "__genarr__" and "__gi__", a native "next" and
// "@@iterator", the prototype of its kind.
Value make_list_iterator(std::vector<Value> values, ListIteratorKind kind = ListIteratorKind::Plain);
// The same over an Array read as it is at each step (ECMA-262 §23.1.5.1
// CreateArrayIterator: elements pushed while it runs are met, a shortened
// array ends it); once it has reported done it stays done.
Value make_live_list_iterator(const Value& array, ListIteratorKind kind);
// The list "next" that refuses a receiver that is not a list iterator.
Completion list_iterator_next_checked(const Value& self, const Value* args, size_t argc);
// A step of an Array's keys or entries iterator ("__arrit__", "__gi__").
Completion array_pair_iterator_next(const Value& self, const Value* args, size_t argc);
// A plainer iterator over `values` ("__it_items", "__it_i", a native
// "next" and "@@iterator"), without the Iterator prototype's methods.
Value make_items_iterator(std::vector<Value> values);
// Iterator.concat, and the Iterator prototype's natives by name
// ("includes", "join", "chunks", "windows", the accessors' "get @@toStringTag",
// "set @@toStringTag", "get constructor", "set constructor"; null for any other).
Completion iterator_concat_native(const Value& self, const Value* args, size_t argc);
// Iterator.zip and Iterator.zipKeyed.
Completion iterator_zip_native(const Value& self, const Value* args, size_t argc);
Completion iterator_zip_keyed_native(const Value& self, const Value* args, size_t argc);
NativeFn iterator_prototype_native(std::string_view name);
// The Iterator prototype's methods, a helper's "next" and Iterator.from.
Completion call_iterator_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc);

// The "@@iterator" a script put on an array or on Array.prototype in place
// of the built-in one; none while the array iterates as built.
std::optional<Value> replaced_array_iteration(Vm& vm, const Value& array);
// The iteration protocol run to its end (at most kScriptIterationLimit values).
CollectedValues collect_iterable(Vm& vm, const Value& v);
// The same for the operand of a spread (`[...v]`, `f(...v)`): a script
// object without an "@@iterator" method is refused with TypeError, where
// `collect_iterable` falls back to its array-like reading.
CollectedValues collect_spread_operand(Vm& vm, const Value& v);
// The loop of ECMA-262 §24.1.1.2 AddEntriesFromIterable: `add` takes each
// value as the iterator gives it, before the next step; a failure it returns
// closes a script iterator and propagates. Arrays, strings, Maps and Sets
// iterating as built are read in place.
Completion add_each_iterated(Vm& vm, const Value& iterable,
                             const std::function<std::optional<Completion>(const Value& item)>& add);
// Whether a Yield of generator `generator_id`'s own body goes to the Vm's
// yield sink (appending is then the caller's).
bool yield_sink_takes(const Vm& vm, size_t generator_id);
// The argument list with each generator object replaced by an Array of its values.
CollectedValues iterable_to_array(Vm& vm, const Value* args, size_t argc);
// The value's "@@iterator" result, the value itself when it has a callable
// "next", else a list iterator over what `iterate_to_vec` gives.
Completion open_iterator(Vm& vm, const Value& v);

// Enumerable own entries, an enumerable getter giving what it returns.
struct EnumerableEntries {
  std::vector<std::pair<std::string, Value>> entries;
  bool thrown = false;
  Value error;
};
EnumerableEntries enumerable_keys(Vm& vm, const Value& v);

// The steps of the iteration instructions.
// An array pattern's values: every value of the iterator, or with `reads`
// (a pattern without a rest element) at most that many, then the iterator is
// closed if it is not done (ECMA-262 §8.6.2 IteratorBindingInitialization,
// §7.4.11 IteratorClose).
inline constexpr uint64_t kAllIteratorValues = ~uint64_t{0};
Completion iter_arr_step(Vm& vm, Value v, uint64_t reads = kAllIteratorValues);
// What a lowered array assignment pattern does with its open iterator, by
// IterArr's small operand (kIterRestValues, kIterCloseNormal, kIterCloseAfterThrow).
Completion open_iterator_step(Vm& vm, const Value& iterator, uint8_t mode);
// IteratorClose after a normal completion: calls the iterator's "return"
// when it has one; its result must be an object.
std::optional<Completion> close_iterator(Vm& vm, const Value& iterator);
Completion iter_next_send_step(Vm& vm, const Value& iterator, const Value& sent);
// One step of a for-of: true when the iterator is done, else false with its
// value in `value`.
Completion iter_step(Vm& vm, const Value& iterator, Value& value);

}  // namespace js
