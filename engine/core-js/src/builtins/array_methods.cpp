// Array methods: the callback arms of the executor and the plain natives.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_set>

#include "builtins/array_generic.h"
#include "builtins/native_names.h"
#include "builtins/dom_hooks.h"
#include "builtins/property_attributes.h"
#include "interp/arguments_object.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "builtins/regex_methods.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "method_table.h"
#include "js/interp_ops.h"
#include "js/json.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/wasm_api.h"

namespace js {

// A step of an Array's keys or entries iterator: the index, or the index and
// the element, of the array as it is now (ECMA-262 §23.1.5.1); once past the
// end it stays done.
Completion array_pair_iterator_next(const Value& self, const Value*, size_t) {
  // The iterator keeps its state in its own slots: "__arrit__" is the array, "__gi__" the next
  // index, and the mere presence of "__arrentries__" selects pairs over bare indices.
  // array_iterator_of_list sets them up. A receiver without the array slot was not made there and
  // gets a TypeError.
  std::optional<Value> array = self.is_object() ? get_own(self, "__arrit__") : std::nullopt;
  if (!array) return throw_error("TypeError: next method called on incompatible receiver " + self.to_string());
  // The array slot holds undefined once the end was reached, so a finished iterator stops here
  // without looking at an index.
  if (!array->is_array()) return Completion::normal(iter_result_of(Value(), true));
  // A missing, negative or NaN position counts as 0, so the conversion to size_t below sees no
  // negative number.
  const double position = get_own(self, "__gi__").value_or(Value::number(0)).to_number();
  const size_t at = position > 0 ? static_cast<size_t>(position) : 0;
  const std::vector<Value>& items = array->array_data()->items;
  if (at >= items.size()) {
    // Dropping the array is what makes the end final. With two elements the call at position 2
    // lands here, and a later push that makes the length 3 does not bring the iterator back to
    // life.
    set_property(self, "__arrit__", Value());
    return Completion::normal(iter_result_of(Value(), true));
  }
  Value index = Value::number(static_cast<double>(at));
  // The element is read at this step, so a change made to the array between two steps shows up in
  // the pair.
  Value result = has_own(self, "__arrentries__") ? Value::new_array({index, items[at]}) : index;
  set_property(self, "__gi__", Value::number(static_cast<double>(at + 1)));
  return Completion::normal(iter_result_of(std::move(result), false));
}

namespace {

// The arguments of one callback call sit in the caller's frame: no list is
// allocated per element.
Completion call_back(Vm& vm, const Value& fn, std::initializer_list<Value> args, const Value& this_arg = Value()) {
  // The list behind args lives until the end of the full expression that contains the call, so it
  // outlasts the callback. Callers can therefore pass a braced list directly, as in {v, num(i),
  // self}.
  return call_function(vm, fn, this_arg, args.begin(), args.size());
}

// Relative index as the array methods read it (negative counts from the end).
size_t relative_index(const Value& v, size_t len, size_t fallback) {
  // The fallback answers for undefined alone; NaN gives 0. With len 5, -2 becomes 3, -9 becomes 0,
  // 1.9 becomes 1 and 7 becomes 5. The clamping is done on doubles, infinities included, because
  // converting a double that does not fit to size_t is undefined behaviour in C++. The result is
  // in 0..len, so it can serve as a start or as an exclusive end.
  if (v.is_undefined()) return fallback;
  double d = v.to_number();
  if (d != d) return 0;
  d = std::trunc(d);
  if (d < 0) d = std::max(0.0, static_cast<double>(len) + d);
  return static_cast<size_t>(std::min(d, static_cast<double>(len)));
}

// The receiver must be an array. The reference goes straight to the array's own list, so writing
// through it changes the array, and script that runs while it is held may resize the list. Code
// that calls back must check indices again after the call and must not keep iterators across it.
std::vector<Value>& items_of(const Value& self) { return self.array_data()->items; }

// Anything but a plain Array takes the standard's generic algorithm.
#define JS_ARRAY_SELF(name)                                                      \
  if (!is_plain_array(self)) return generic_array_native(name, self, args, argc); \
  auto& items = items_of(self)

// The elements a method that only reads takes: an array's own list, or a
// snapshot of an array-like's (a live collection's members as they are
// now), since those algorithms are generic (ECMA-262 §23.1.3).
#define JS_ARRAY_LIKE_SELF(name)                                                                     \
  if (!is_plain_array(self) && !(self.is_object() && is_html_collection(*self.props())))               \
    return generic_array_native(name, self, args, argc);                                             \
  JS_ARRAY_SNAPSHOT_SELF()
// This has to be a macro: it declares names in the method's scope and returns from the method.
// like_items is declared there so that it outlives the items reference. Both arms of the last
// conditional are lvalues of the same type, so an array's list is bound without a copy. Strings
// are refused although array_like_to_vec can open them.
#define JS_ARRAY_SNAPSHOT_SELF()                                                                     \
  std::vector<Value> like_items;                                                                     \
  if (!self.is_array()) {                                                                            \
    const ArrayLike shape = array_like_to_vec(self, like_items);                                     \
    if (shape == ArrayLike::No || self.is_str()) return throw_error("array method called on non-array"); \
    if (shape == ArrayLike::TooLong) return throw_error("RangeError: Invalid array length");         \
  }                                                                                                  \
  const std::vector<Value>& items = self.is_array() ? items_of(self) : like_items

// The methods that change an array write its elements and "length" with
// Set(O, P, V, true) (ECMA-262 §23.1.3): on a frozen, sealed or
// non-extensible array, or one whose length is read-only, the write fails
// and the method throws a TypeError before changing anything.
#define JS_ARRAY_REFUSE_GROWTH(at)                                                          \
  if (array_write_refused(*self.array_data(), (at)))                                        \
    return throw_error("TypeError: Cannot add property " + std::to_string(at) + ", object is not extensible")
// Like the growth check above, this expands to a bare if with a return. It may follow a condition
// of its own, as the callers write it, but an else placed after it would attach to the if inside
// the macro.
#define JS_ARRAY_REFUSE_LENGTH_CHANGE()                                                     \
  if (array_write_refused(*self.array_data(), 0, true))                                     \
    return throw_error("TypeError: Cannot assign to read only property 'length' of object '[object Array]'")

// The whole range is tested before the caller writes its first element, so a refusal in the middle
// leaves no half-changed array. An empty range, with from at or beyond to, tests nothing and
// passes.
#define JS_ARRAY_REFUSE_ELEMENT_WRITES(from, to)                                            \
  for (size_t at_ = (from); at_ < (to); ++at_)                                              \
    if (array_write_refused(*self.array_data(), at_))                                       \
      return throw_error("TypeError: Cannot assign to read only property '" + std::to_string(at_) + "' of object '[object Array]'")

// Whether every argument is a primitive: the element-list paths convert
// positions with ToNumber that runs no script; an object argument (whose
// valueOf may run and change the array) takes the generic algorithm.
bool primitive_args(const Value* args, size_t argc) {
  // Strings and BigInts live on the heap but still count as primitives here; another heap value,
  // such as an object or a Symbol, makes the answer false. No arguments at all gives true.
  for (size_t i = 0; i < argc; ++i)
    if (args[i].is_heap() && !args[i].is_str() && !args[i].is_heap_kind(HeapKind::BigInt)) return false;
  return true;
}
// This stands first in the methods that use it, so the hand-over happens before a position is
// converted and the generic algorithm starts with untouched arguments.
#define JS_PRIMITIVE_ARGS_OR_GENERIC(name) \
  if (!primitive_args(args, argc)) return generic_array_native(name, self, args, argc)

// The growth check is given items.size(), the first index that would be created. Both checks come
// before the loop, so either all the arguments are appended or none. The answer is the new length:
// pushing two values onto three elements gives 5.
Completion array_push(const Value& self, const Value* args, size_t argc) {
  JS_ARRAY_SELF("push");
  if (argc) JS_ARRAY_REFUSE_GROWTH(items.size());
  if (items.size() + argc > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  for (size_t i = 0; i < argc; ++i) items.push_back(args[i]);
  return Completion::normal(Value::number(static_cast<double>(items.size())));
}
Completion array_pop(const Value& self, const Value* args, size_t argc) {
  JS_ARRAY_SELF("pop");
  if (!items.empty()) JS_ARRAY_REFUSE_LENGTH_CHANGE();
  if (items.empty()) return Completion::normal(Value());
  // The value is moved out before pop_back destroys its place in the list, and then handed to the
  // caller.
  Value v = std::move(items.back());
  items.pop_back();
  return Completion::normal(std::move(v));
}
Completion array_shift(const Value& self, const Value* args, size_t argc) {
  JS_ARRAY_SELF("shift");
  if (!items.empty()) JS_ARRAY_REFUSE_LENGTH_CHANGE();
  if (items.empty()) return Completion::normal(Value());
  Value v = std::move(items.front());
  // Erasing the front moves the later elements down by one, so the cost grows with the length of
  // the array.
  items.erase(items.begin());
  return Completion::normal(std::move(v));
}
Completion array_unshift(const Value& self, const Value* args, size_t argc) {
  JS_ARRAY_SELF("unshift");
  if (argc) JS_ARRAY_REFUSE_GROWTH(items.size());
  if (items.size() + argc > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  // One insert of the whole argument range keeps the arguments in their order: [3].unshift(1, 2)
  // gives [1, 2, 3]. Inserting them one at a time at the front would reverse them.
  items.insert(items.begin(), args, args + argc);
  return Completion::normal(Value::number(static_cast<double>(items.size())));
}
Completion array_slice(const Value& self, const Value* args, size_t argc) {
  JS_PRIMITIVE_ARGS_OR_GENERIC("slice");
  JS_ARRAY_LIKE_SELF("slice");
  // Both ends are resolved against the same length. On five elements, slice(-2) gives start 3 and
  // end 5, which copies two elements. A start at or after the end, as in slice(3, 1), skips the
  // loop and gives an empty array.
  size_t start = relative_index(arg_at(args, argc, 0), items.size(), 0);
  size_t end = relative_index(arg_at(args, argc, 1), items.size(), items.size());
  std::vector<Value> out;
  for (size_t i = start; i < end; ++i) out.push_back(items[i]);
  return Completion::normal(Value::new_array(std::move(out)));
}
// Replaces a run of elements in place and returns the removed ones. For [1, 2, 3, 4, 5].splice(1,
// 2, 9), start is 1 and count is 2; 2 and 3 are removed, 9 goes in at index 1, and the array ends
// as [1, 9, 4, 5].
Completion array_splice(const Value& self, const Value* args, size_t argc) {
  JS_PRIMITIVE_ARGS_OR_GENERIC("splice");
  JS_ARRAY_SELF("splice");
  size_t start = relative_index(arg_at(args, argc, 0), items.size(), 0);
  // With a start and no count argument, this value stands: the rest of the array goes. Since start
  // is at most the length, the subtraction cannot wrap.
  size_t count = items.size() - start;
  if (argc >= 2) {
    double d = args[1].to_number();
    // A NaN or negative count removes nothing. Otherwise the count is cut to what is left after
    // start while it is still a double, so Infinity means the rest and the conversion stays in
    // range.
    count = d != d || d < 0 ? 0 : static_cast<size_t>(std::min(std::trunc(d), static_cast<double>(count)));
  } else if (argc == 0) {
    count = 0;
  }
  if (count || argc > 2) JS_ARRAY_REFUSE_LENGTH_CHANGE();
  // argc - 2 values come in and count go out, so the array grows when argc > 2 + count. Written
  // this way round, the comparison needs no subtraction that could wrap when argc is below 2.
  if (argc > 2 + count) JS_ARRAY_REFUSE_GROWTH(items.size());
  // The removed elements are subtracted before the new ones are added, so replacing elements in an
  // array already at the limit passes as long as the final length fits.
  if (argc > 2 && items.size() - count + (argc - 2) > kMaxArrayLength)
    return throw_error("RangeError: Invalid array length");
  // The removed elements are copied before the erase, which would destroy them. An empty run gives
  // an empty array as the answer.
  std::vector<Value> removed(items.begin() + static_cast<std::ptrdiff_t>(start),
                             items.begin() + static_cast<std::ptrdiff_t>(start + count));
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(start),
              items.begin() + static_cast<std::ptrdiff_t>(start + count));
  if (argc > 2) items.insert(items.begin() + static_cast<std::ptrdiff_t>(start), args + 2, args + argc);
  return Completion::normal(Value::new_array(std::move(removed)));
}
// indexOf, lastIndexOf and includes with a start position take the generic
// algorithm, which reads it as the standard does.
Completion array_index_of(const Value& self, const Value* args, size_t argc) {
  if (argc > 1) return generic_array_native("indexOf", self, args, argc);
  JS_ARRAY_LIKE_SELF("indexOf");
  // The comparison is strict equality, so indexOf(NaN) finds nothing and gives -1, while includes
  // has a test of its own for NaN.
  for (size_t i = 0; i < items.size(); ++i)
    if (strict_equals(items[i], arg_at(args, argc, 0))) return Completion::normal(Value::number(static_cast<double>(i)));
  return Completion::normal(Value::number(-1));
}
Completion array_last_index_of(const Value& self, const Value* args, size_t argc) {
  if (argc > 1) return generic_array_native("lastIndexOf", self, args, argc);
  JS_ARRAY_LIKE_SELF("lastIndexOf");
  // The index is tested and then lowered, so three elements are visited as 2, 1, 0. An empty list
  // ends at once, before the unsigned index could be used after wrapping.
  for (size_t i = items.size(); i-- > 0;)
    if (strict_equals(items[i], arg_at(args, argc, 0))) return Completion::normal(Value::number(static_cast<double>(i)));
  return Completion::normal(Value::number(-1));
}
Completion array_includes(const Value& self, const Value* args, size_t argc) {
  if (argc > 1) return generic_array_native("includes", self, args, argc);
  JS_ARRAY_LIKE_SELF("includes");
  const Value& want = arg_at(args, argc, 0);
  for (const Value& v : items) {
    if (strict_equals(v, want)) return Completion::normal(Value::boolean(true));
    // NaN is the one number that is not equal to itself, so comparing each side with itself asks
    // whether both are NaN. strict_equals denies that match, but includes must report it.
    if (v.is_number() && want.is_number() && v.as_number() != v.as_number() && want.as_number() != want.as_number())
      return Completion::normal(Value::boolean(true));
  }
  return Completion::normal(Value::boolean(false));
}
// Only plain Arrays and primitives concatenate on the element lists; any
// object may carry @@isConcatSpreadable (ECMA-262 §23.1.3.2.1).
Completion array_concat(const Value& self, const Value* args, size_t argc) {
  // One flag is worked out over the receiver and the arguments before anything is copied: a single
  // argument that does not qualify sends the whole call to the generic algorithm, so the two paths
  // do not mix.
  bool plain = is_plain_array(self);
  for (size_t i = 0; plain && i < argc; ++i)
    plain = is_plain_array(args[i]) || (!args[i].is_object() && !args[i].is_array() && !args[i].is_function());
  if (!plain) return generic_array_concat(self, args, argc);
  // The receiver's list is copied and the arguments are added to the copy, so neither the receiver
  // nor an array argument changes. This also makes a.concat(a) work, as the list being read is not
  // the one that grows. [1].concat([2, 3], 4) gives [1, 2, 3, 4].
  std::vector<Value> out = items_of(self);
  for (size_t i = 0; i < argc; ++i) {
    if (args[i].is_array()) {
      const auto& more = args[i].array_data()->items;
      if (out.size() + more.size() > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
      out.insert(out.end(), more.begin(), more.end());
    } else {
      out.push_back(args[i]);
    }
  }
  return Completion::normal(Value::new_array(std::move(out)));
}
Completion array_reverse(const Value& self, const Value* args, size_t argc) {
  JS_ARRAY_SELF("reverse");
  // With no element or a single one, nothing would move, so such an array is not tested for
  // refused writes.
  if (items.size() > 1) JS_ARRAY_REFUSE_ELEMENT_WRITES(0, items.size());
  std::reverse(items.begin(), items.end());
  return Completion::normal(self);
}
Completion array_at(const Value& self, const Value* args, size_t argc) {
  JS_PRIMITIVE_ARGS_OR_GENERIC("at");
  JS_ARRAY_LIKE_SELF("at");
  // NaN, which includes a missing argument, means index 0. With three elements, at(-1) becomes 2,
  // while at(-4) becomes -1 and gives undefined. The range test is made on the double, so an
  // infinite index is turned away before the conversion to size_t.
  double d = std::trunc(arg_at(args, argc, 0).to_number());
  if (d != d) d = 0;
  if (d < 0) d += static_cast<double>(items.size());
  if (d < 0 || d >= static_cast<double>(items.size())) return Completion::normal(Value());
  return Completion::normal(items[static_cast<size_t>(d)]);
}
Completion array_fill(const Value& self, const Value* args, size_t argc) {
  // Argument 0 is the value to store and is not converted, so an object there may stay on this
  // path. What matters is whether the start and end positions are primitives.
  if (argc > 1 && !primitive_args(args + 1, argc - 1)) return generic_array_native("fill", self, args, argc);
  JS_ARRAY_SELF("fill");
  size_t start = relative_index(arg_at(args, argc, 1), items.size(), 0);
  size_t end = relative_index(arg_at(args, argc, 2), items.size(), items.size());
  JS_ARRAY_REFUSE_ELEMENT_WRITES(start, end);
  // The same value goes into each place, so filling with an object makes the elements share that
  // one object.
  for (size_t i = start; i < end; ++i) items[i] = arg_at(args, argc, 0);
  return Completion::normal(self);
}
// The methods that need no element-list path of their own.
Completion array_flat(const Value& self, const Value* args, size_t argc) {
  return generic_array_native("flat", self, args, argc);
}
Completion array_copy_within(const Value& self, const Value* args, size_t argc) {
  return generic_array_native("copyWithin", self, args, argc);
}
Completion array_to_reversed(const Value& self, const Value* args, size_t argc) {
  return generic_array_native("toReversed", self, args, argc);
}
Completion array_to_spliced(const Value& self, const Value* args, size_t argc) {
  return generic_array_native("toSpliced", self, args, argc);
}
Completion array_with(const Value& self, const Value* args, size_t argc) {
  return generic_array_native("with", self, args, argc);
}
// The arrays whose toLocaleString is running on this thread: one met again
// inside itself gives "", as engines do for a cycle.
thread_local std::vector<const void*> t_locale_strings_running;

// Array.prototype.toLocaleString (ECMA-262 §23.1.3.32, ECMA-402 §19.5.1):
// each element but undefined and null answers its own
// toLocaleString(locales, options), joined by ",".
Completion array_to_locale_string(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: Array.prototype.toLocaleString called on null or undefined");
  Vm* vm = current_vm();
  // Without a running Vm there is nothing to call the elements' methods with, so the answer is the
  // empty text.
  if (!vm) return Completion::normal(Value::from_str(""));
  const Value o = self.is_object_type() ? self : box_primitive(self);
  // The cell address identifies the receiver for the cycle check. A primitive receiver was boxed
  // just above, and o keeps that box alive for as long as its address is in the list.
  const void* identity = o.cell();
  if (std::find(t_locale_strings_running.begin(), t_locale_strings_running.end(), identity) !=
      t_locale_strings_running.end())
    return Completion::normal(Value::from_str(""));
  uint64_t len = 0;
  // The length is read before the receiver is entered in the running list. If reading it throws,
  // the return leaves nothing behind to remove.
  if (Completion c = length_of_any_array_like(*vm, o, len); c.thrown) return c;
  t_locale_strings_running.push_back(identity);
  // The destructor removes the entry on the many early returns below as well as at the normal end.
  // Without it, an element that throws would leave the array marked as running, and later calls on
  // it would give the empty text. Nested calls leave in reverse order, so the last entry is this
  // call's own.
  struct Leave {
    ~Leave() { t_locale_strings_running.pop_back(); }
  } leave;
  std::string out;
  for (uint64_t k = 0; k < len; ++k) {
    if (k > 0) out += ',';
    Completion element = read_index(*vm, o, Value::number(static_cast<double>(k)));
    if (element.thrown) return element;
    // The comma was already written, so a skipped element leaves an empty place: [1, null, 2]
    // gives two commas in a row between the texts of 1 and 2.
    if (element.value.is_nullish()) continue;
    Completion method = read_member(*vm, element.value, "toLocaleString");
    if (method.thrown) return method;
    if (!is_callable(method.value)) return throw_error("TypeError: toLocaleString is not a function");
    // Both arguments are passed on even when the caller gave none; a missing one arrives as
    // undefined.
    const Value locale_args[2] = {arg_at(args, argc, 0), arg_at(args, argc, 1)};
    Completion text = call_function(*vm, method.value, element.value, locale_args, 2);
    if (text.thrown) return text;
    Completion shown = coerce_to_string(*vm, text.value);
    if (shown.thrown) return shown;
    out += shown.value.to_string();
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

// ECMA-262 §23.1.3.36: ToObject of the receiver answers with its "join"
// when that is callable, else as Object.prototype.toString.
Completion array_to_string(const Value& self, const Value*, size_t) {
  if (self.is_nullish()) return throw_error("TypeError: Array.prototype.toString called on null or undefined");
  Vm* vm = current_vm();
  // Without a Vm no property can be read as script would read it, so the value's own text form
  // stands in for the call of "join".
  if (!vm) return Completion::normal(Value::from_string(self.to_string()));
  const Value o = self.is_object_type() ? self : box_primitive(self);
  Completion join = read_member(*vm, o, "join");
  if (join.thrown) return join;
  if (is_callable(join.value)) return call_function(*vm, join.value, o, nullptr, 0);
  return object_prototype_to_string(o, nullptr, 0);
}

// keys, values, entries and "@@iterator" (ECMA-262 §23.1.3.4, .19, .36,
// .40): list iterators over the elements as they are at the call.
enum class ArrayIteration : uint8_t { Keys, Values, Entries };
Completion array_iterator_of_list(const Value& self, ArrayIteration kind) {
  constexpr ListIteratorKind array = ListIteratorKind::Array;
  // An Array is read at each step.
  if (kind == ArrayIteration::Values && self.is_array()) return Completion::normal(make_live_list_iterator(self, array));
  // Keys and entries of an Array get an iterator object whose slots array_pair_iterator_next
  // reads. It holds the array itself and not a copy, with position 0 as the next index. Values
  // went to the live list iterator above, and receivers other than Arrays continue below with a
  // snapshot.
  if (self.is_array()) {
    // Its "next" is %ArrayIteratorPrototype%'s, which steps it by its slots.
    std::vector<std::pair<std::string, Value>> slots = {{"__arrit__", self},
                                                        {"__gi__", Value::number(0)},
                                                        {"__proto_override__", list_iterator_prototype(false)}};
    if (kind == ArrayIteration::Entries) slots.emplace_back("__arrentries__", Value::boolean(true));
    return Completion::normal(Value::object_from_pairs(std::move(slots)));
  }
  JS_ARRAY_SNAPSHOT_SELF();
  // The snapshot was taken once, so these iterators walk a fixed list, and later changes to the
  // receiver do not reach them.
  if (kind == ArrayIteration::Entries) return Completion::normal(make_list_iterator(index_entry_pairs(items), array));
  if (kind == ArrayIteration::Values) return Completion::normal(make_list_iterator(std::move(items), array));
  std::vector<Value> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) out.push_back(Value::number(static_cast<double>(i)));
  return Completion::normal(make_list_iterator(std::move(out), array));
}

// A proxy's elements as script reads them, through its traps ("length",
// then each index), taken at the call.
Completion proxied_elements(const Value& self, std::vector<Value>& out) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  size_t n = 0;
  // Both the length and the element reads can run script and throw. In that case out may already
  // hold some elements, and array_iterator returns the error and drops them.
  if (Completion c = length_of_array_like(*vm, self, n); c.thrown) return c;
  for (size_t i = 0; i < n; ++i) {
    Completion v = read_index(*vm, self, Value::number(static_cast<double>(i)));
    if (v.thrown) return v;
    out.push_back(std::move(v.value));
  }
  return Completion::normal(Value());
}

// A proxy's elements are first copied into a fresh Array, and the iterator is built over that. The
// iterator then reads the copy at each step, so the proxy's traps run during this call and not
// again while the script iterates.
Completion array_iterator(const Value& self, ArrayIteration kind) {
  if (!is_proxy(self)) return array_iterator_of_list(self, kind);
  std::vector<Value> proxied;
  if (Completion c = proxied_elements(self, proxied); c.thrown) return c;
  return array_iterator_of_list(Value::new_array(std::move(proxied)), kind);
}
Completion array_keys(const Value& self, const Value*, size_t) { return array_iterator(self, ArrayIteration::Keys); }
Completion array_values(const Value& self, const Value*, size_t) { return array_iterator(self, ArrayIteration::Values); }
Completion array_entries(const Value& self, const Value*, size_t) {
  return array_iterator(self, ArrayIteration::Entries);
}

#undef JS_ARRAY_SELF
#undef JS_ARRAY_LIKE_SELF
#undef JS_ARRAY_SNAPSHOT_SELF
#undef JS_PRIMITIVE_ARGS_OR_GENERIC

}  // namespace

// Pairs each element with its index as entries() shows them: the elements "a" and "b" give [0,
// "a"] and [1, "b"]. Each pair is an Array of its own.
std::vector<Value> index_entry_pairs(const std::vector<Value>& items) {
  std::vector<Value> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    out.push_back(Value::new_array({Value::number(static_cast<double>(i)), items[i]}));
  return out;
}

// Turns the tokens into string values first and leaves the numbering to index_entry_pairs, so both
// kinds of entries have the same form.
std::vector<Value> token_entry_pairs(const std::vector<std::string>& tokens) {
  std::vector<Value> items;
  items.reserve(tokens.size());
  for (const std::string& token : tokens) items.push_back(Value::from_str(token));
  return index_entry_pairs(items);
}

// Yes means that out holds the elements, possibly none; No means that the value has no list form;
// TooLong means that its length is over the limit. Arrays and live collections replace the
// contents of out, while strings and objects with a "length" append to it, so callers should pass
// an empty vector.
ArrayLike array_like_to_vec(const Value& v, std::vector<Value>& out) {
  if (v.is_array()) {
    out = v.array_data()->items;
    return ArrayLike::Yes;
  }
  if (v.is_str()) {
    for (size_t i = 0; i < v.str_data()->chars; ++i) out.push_back(get_index(v, Value::number(static_cast<double>(i))));
    return ArrayLike::Yes;
  }
  // This comes after the array and string cases, which are not objects in this sense, and before
  // the first use of props(), which the tests below need.
  if (!v.is_object()) return ArrayLike::No;
  // A live collection's length is a getter: its members now, taken once.
  if (is_html_collection(*v.props())) {
    out = live_collection_members(v);
    return ArrayLike::Yes;
  }
  if (copy_arguments_in_place(v, out)) return ArrayLike::Yes;
  // The index slots are read directly further down, so this refresh has to come before those
  // reads.
  if (v.props()->write_marks) refresh_mapped_arguments(v);
  // An object without a "length" slot of its own is not taken as array-like here. This is the test
  // that separates No from an empty Yes.
  auto len = get_own_slot(v, "length");
  if (!len) return ArrayLike::No;
  double n = len->to_number();
  // A NaN, zero or negative length is a valid array-like without elements, so the answer is Yes
  // with nothing added. A fraction is cut below: 2.7 reads two elements.
  if (n != n || n <= 0) return ArrayLike::Yes;
  n = std::trunc(n);
  // A length no element list may have is refused before anything is read.
  if (n > static_cast<double>(kMaxArrayLength)) return ArrayLike::TooLong;
  // A typed array's elements are its bytes, not properties.
  bool typed = typed_array_info(v).kind != TypedArrayKind::None;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    if (typed) {
      if (std::optional<Value> element = typed_array_get_index(v, Value::number(static_cast<double>(i)))) {
        out.push_back(std::move(*element));
        continue;
      }
    }
    // An index without a slot becomes undefined, so positions are kept: an object with length 2
    // and only index 1 set to "b" gives [undefined, "b"]. A typed array also comes here for an
    // index that its own read did not answer.
    out.push_back(get_own_slot(v, std::to_string(i)).value_or(Value()));
  }
  return ArrayLike::Yes;
}

// Maps a method name to the intrinsic that array_arm runs. 255 says that the name is not in this
// table, so no method listed here may have that number as its id.
uint8_t array_method_intrinsic_id(std::string_view name) {
  static constexpr std::pair<std::string_view, IntrinsicId> kTable[] = {
      {"map", IntrinsicId::Map},         {"filter", IntrinsicId::Filter},
      {"forEach", IntrinsicId::ForEach}, {"reduce", IntrinsicId::Reduce},
      {"some", IntrinsicId::Some},       {"every", IntrinsicId::Every},
      {"find", IntrinsicId::Find},       {"findIndex", IntrinsicId::FindIndex},
      {"sort", IntrinsicId::Sort},       {"toSorted", IntrinsicId::ToSorted},
      {"flatMap", IntrinsicId::FlatMap}, {"reduceRight", IntrinsicId::ReduceRight},
      {"findLast", IntrinsicId::FindLast}, {"findLastIndex", IntrinsicId::FindLastIndex},
      {"join", IntrinsicId::ArrayJoin}};
  if (const IntrinsicId* id = find_method_entry(kTable, name)) return static_cast<uint8_t>(*id);
  return 255;
}

// Covers the array methods that are plain functions. Names such as "map", "sort" or "join" are not
// in the table and give undefined; they are found through array_method_intrinsic_id. A new method
// therefore belongs in one of the two tables, depending on whether array_arm carries it out.
Value array_method_native(std::string_view name) {
  // Each native with the name and length its Array.prototype function has
  // (ECMA-262 §23.1.3); @@iterator is the same function as "values".
  struct Entry {
    NativeFn fn;
    std::string_view name;
    uint8_t length;
  };
  static constexpr std::pair<std::string_view, Entry> kTable[] = {
      {"push", {array_push, "push", 1}},
      {"pop", {array_pop, "pop", 0}},
      {"shift", {array_shift, "shift", 0}},
      {"unshift", {array_unshift, "unshift", 1}},
      {"slice", {array_slice, "slice", 2}},
      {"splice", {array_splice, "splice", 2}},
      {"indexOf", {array_index_of, "indexOf", 1}},
      {"lastIndexOf", {array_last_index_of, "lastIndexOf", 1}},
      {"includes", {array_includes, "includes", 1}},
      {"concat", {array_concat, "concat", 1}},
      {"reverse", {array_reverse, "reverse", 0}},
      {"at", {array_at, "at", 1}},
      {"fill", {array_fill, "fill", 1}},
      {"toString", {array_to_string, "toString", 0}},
      {"toLocaleString", {array_to_locale_string, "toLocaleString", 0}},
      {"keys", {array_keys, "keys", 0}},
      {"values", {array_values, "values", 0}},
      {"entries", {array_entries, "entries", 0}},
      {"@@iterator", {array_values, "values", 0}},
      {"flat", {array_flat, "flat", 0}},
      {"copyWithin", {array_copy_within, "copyWithin", 2}},
      {"toReversed", {array_to_reversed, "toReversed", 0}},
      {"toSpliced", {array_to_spliced, "toSpliced", 2}},
      {"with", {array_with, "with", 2}}};
  if (const Entry* e = find_method_entry(kTable, name)) return shared_named_native(e->fn, e->name, e->length);
  return Value();
}


// Sorts a snapshot with a comparator callback (or by text form without one);
// merge sort so a throwing or inconsistent comparator cannot break the order.
bool sort_array_values(Vm& vm, std::vector<Value>& items, const Value& cmp, Completion& error) {
  // Set once a comparison has thrown. From then on less answers false without running script, so
  // the pass in progress finishes quickly, no second error replaces the first, and the outer loop
  // stops before the next width.
  bool failed = false;
  auto less = [&](const Value& a, const Value& b) -> bool {
    if (failed) return false;
    // These two tests put undefined last without calling the comparator on it. Their order
    // matters: two undefined values must compare as not less, or equal elements would change
    // places.
    if (a.is_undefined()) return false;
    if (b.is_undefined()) return true;
    if (cmp.is_undefined()) {
      // SortCompare (ECMA-262 §23.1.3.30.2): ToString of both, which may run script.
      Completion x = coerce_to_string(vm, a);
      // The second conversion is skipped when the first one threw, so no further script runs after
      // an error.
      Completion y = x.thrown ? x : coerce_to_string(vm, b);
      if (x.thrown || y.thrown) {
        failed = true;
        error = x.thrown ? std::move(x) : std::move(y);
        return false;
      }
      return x.value.to_string() < y.value.to_string();
    }
    Completion r = call_back(vm, cmp, {a, b});
    if (r.thrown) {
      failed = true;
      error = std::move(r);
      return false;
    }
    // The comparator's answer may be an object, whose conversion to a number can run script and
    // throw in its turn, so it is checked like the call itself.
    Completion n = to_primitive(vm, r.value, "number");
    if (n.thrown) {
      failed = true;
      error = std::move(n);
      return false;
    }
    double d = n.value.to_number();
    // Only a negative answer means less. Zero, a positive number and NaN, which is what a
    // comparator returning undefined gives, all leave the pair in its order.
    return d < 0;
  };
  // Bottom-up merge sort written out: a comparator that is inconsistent (or
  // that changed the array) can give any order, but never a bad access.
  std::vector<Value> buffer(items.size());
  // Each pass merges neighbouring sorted runs of width elements into runs twice as long: five
  // elements take passes with widths 1, 2 and 4. Lists of length 0 or 1 skip the loop.
  for (size_t width = 1; width < items.size() && !failed; width *= 2) {
    for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
      // Both bounds are cut to the length. With five elements and width 2, the run starting at 4
      // has mid and hi both 5, so its right half is empty and the element is simply copied over.
      size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
      // The merge asks whether the right element is less than the left one and takes the left one
      // otherwise. Equal elements thus keep their order, which is what makes the sort stable. The
      // index k runs from lo to hi, so a pass fills the whole buffer before the swap.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
  return !failed;
}

namespace {

// The arrays whose join is running on this thread, innermost last.
thread_local std::vector<const ArrayData*> t_arrays_joining;
// Marks an array as being joined for the lifetime of the object. When the array is already in the
// list, entered stays false and nothing is pushed, so the destructor leaves the outer join's entry
// alone. A receiver that is not an array is let in without an entry.
struct JoinInProgress {
  bool entered = false;
  explicit JoinInProgress(const Value& self) {
    const ArrayData* data = self.is_array() ? self.array_data() : nullptr;
    if (data && std::find(t_arrays_joining.begin(), t_arrays_joining.end(), data) != t_arrays_joining.end()) return;
    if (data) t_arrays_joining.push_back(data);
    entered = true;
    pushed = data != nullptr;
  }
  ~JoinInProgress() {
    // The scopes nest, so the last entry is the one this object pushed. Copying is ruled out
    // because a second destructor would remove another join's entry.
    if (pushed) t_arrays_joining.pop_back();
  }
  JoinInProgress(const JoinInProgress&) = delete;
  JoinInProgress& operator=(const JoinInProgress&) = delete;

 private:
  bool pushed = false;
};

// The callback methods on a plain Array: the element list read live, the
// length fixed at the start (ECMA-262 §23.1.3), an element the callback
// removed no longer visited; anything else takes the generic algorithm.
Completion array_arm(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  if (!is_plain_array(self) && !(self.is_object() && is_html_collection(*self.props())))
    return generic_array_arm(vm, id, self, args, argc);
  std::vector<Value> snap;
  if (!self.is_array()) array_like_to_vec(self, snap);
  // For an Array this refers to the list itself, so changes made by a callback are seen; for a
  // live collection it refers to the members copied a moment ago. The vector's storage may move
  // while a callback runs, which is why elements are fetched by index each time.
  const std::vector<Value>& live = self.is_array() ? items_of(self) : snap;
  // Fixing the count here means that elements a callback appends are not visited. A callback that
  // pushes on each call would otherwise keep the loop going.
  const size_t len = live.size();
  // The element at `i` now, when the list still reaches it. A callback
  // may delete an element: its hole is there when the prototype chain or
  // an accessor defined there answers for it (HasProperty, then Get).
  auto element = [&](size_t i, Value& out) {
    // False means that there is nothing at this index. The list may have become shorter since len
    // was taken, so the bound is checked against its present size. The value is copied into out,
    // so the caller's element stays valid when the callback then changes the list.
    if (i >= live.size()) return false;
    if (self.is_array() && array_hole_at(*self.array_data(), i)) [[unlikely]] {
      const Value key = Value::number(static_cast<double>(i));
      if (!in_operator(vm, key, self).value.to_boolean()) return false;
      out = read_index(vm, self, key).value;
      return true;
    }
    out = live[i];
    return true;
  };
  const Value& fn = arg_at(args, argc, 0);
  // The comparator of sort and toSorted may be left out, and join takes a separator, so these are
  // exempt from the check. For the callback methods it runs before the first element, so even an
  // empty array refuses something that is not callable.
  bool needs_callable = id != IntrinsicId::Sort && id != IntrinsicId::ToSorted && id != IntrinsicId::ArrayJoin &&
                        id != IntrinsicId::Eval;
  if (needs_callable && !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  // map, filter, flatMap, forEach, some, every and the find family call
  // their callback with the second argument as this (ECMA-262 §23.1.3).
  const Value& this_arg = arg_at(args, argc, 1);
  auto num = [](size_t i) { return Value::number(static_cast<double>(i)); };
  switch (id) {
    case IntrinsicId::Map:
    case IntrinsicId::Filter:
    case IntrinsicId::FlatMap: {
      std::vector<Value> out;
      std::vector<size_t> skipped;  // positions of map's result left holes
      // map's result has the length of the source from the start, and results are stored by index.
      // filter and flatMap begin empty and append.
      if (id == IntrinsicId::Map) out.resize(len);
      for (size_t i = 0; i < len; ++i) {
        Value v;
        if (!element(i, v)) {
          // The place in out stays undefined for now and its index is remembered. If the first
          // call on [1, 2, 3] deletes index 1, out holds two results around an undefined, and
          // skipped holds 1.
          if (id == IntrinsicId::Map) skipped.push_back(i);
          continue;
        }
        Completion r = call_back(vm, fn, {v, num(i), self}, this_arg);
        if (r.thrown) return r;
        if (id == IntrinsicId::Map) out[i] = std::move(r.value);
        else if (id == IntrinsicId::Filter) {
          // The element kept is the one passed to the callback, read before the call, even if the
          // callback has since put another value at that index.
          if (r.value.to_boolean()) out.push_back(std::move(v));
        } else if (is_plain_array(r.value)) {
          // A plain array is opened one level by copying its list. Other results go through
          // flatten_into with depth 1, which appends a value that is no array as it is.
          const auto& more = r.value.array_data()->items;
          if (out.size() + more.size() > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
          out.insert(out.end(), more.begin(), more.end());
        } else if (Completion c = flatten_into(vm, r.value, 1, out); c.thrown) {
          return c;
        }
      }
      Value made = Value::new_array(std::move(out));
      // Holes can be marked only now, because the marks belong to the finished array and not to
      // the vector. Each index is marked as the range from at up to, but not including, at + 1.
      for (size_t at : skipped) mark_array_holes(*made.array_data(), at, at + 1);
      return Completion::normal(std::move(made));
    }
    case IntrinsicId::ForEach:
    case IntrinsicId::Some:
    case IntrinsicId::Every:
    case IntrinsicId::Find:
    case IntrinsicId::FindIndex:
    case IntrinsicId::FindLast:
    case IntrinsicId::FindLastIndex: {
      bool backwards = id == IntrinsicId::FindLast || id == IntrinsicId::FindLastIndex;
      bool finds = id == IntrinsicId::Find || id == IntrinsicId::FindIndex || backwards;
      for (size_t k = 0; k < len; ++k) {
        // With len 3, findLast and findLastIndex visit 2, 1, 0 while k counts upwards, so a single
        // loop condition serves both directions.
        size_t i = backwards ? len - 1 - k : k;
        Value v;
        // The find family reads every index (a missing one as undefined).
        if (!element(i, v) && !finds) continue;
        Completion r = call_back(vm, fn, {v, num(i), self}, this_arg);
        if (r.thrown) return r;
        bool t = r.value.to_boolean();
        if (id == IntrinsicId::Some && t) return Completion::normal(Value::boolean(true));
        if (id == IntrinsicId::Every && !t) return Completion::normal(Value::boolean(false));
        // The answer is the element as it was handed to the callback, not a second read of the
        // array.
        if ((id == IntrinsicId::Find || id == IntrinsicId::FindLast) && t) return Completion::normal(std::move(v));
        if ((id == IntrinsicId::FindIndex || id == IntrinsicId::FindLastIndex) && t) return Completion::normal(num(i));
      }
      // Reaching this point means that no call ended the search early, which includes the empty
      // list: some gives false, every gives true, the index searches give -1, and forEach, find
      // and findLast give undefined.
      if (id == IntrinsicId::Some) return Completion::normal(Value::boolean(false));
      if (id == IntrinsicId::Every) return Completion::normal(Value::boolean(true));
      if (id == IntrinsicId::FindIndex || id == IntrinsicId::FindLastIndex) return Completion::normal(Value::number(-1));
      return Completion::normal(Value());
    }
    case IntrinsicId::Reduce:
    case IntrinsicId::ReduceRight: {
      bool right = id == IntrinsicId::ReduceRight;
      size_t k = 0;
      Value acc;
      // The argument count decides, not the value, so an explicit undefined is a real starting
      // value and the first element is then still visited.
      if (argc >= 2) {
        acc = args[1];
      } else {
        if (len == 0) return throw_error("TypeError: Reduce of empty array with no initial value");
        // Without a starting value the first element in visiting order takes that role, and k
        // starts at 1 to pass over it. For reduceRight on [1, 2, 3], acc starts as 3 and the calls
        // see 2 and then 1.
        acc = right ? live.back() : live.front();
        k = 1;
      }
      for (; k < len; ++k) {
        size_t i = right ? len - 1 - k : k;
        Value v;
        // An element that is gone leaves acc as it was; the callback is not called for it.
        if (!element(i, v)) continue;
        Completion r = call_back(vm, fn, {acc, v, num(i), self});
        if (r.thrown) return r;
        acc = std::move(r.value);
      }
      return Completion::normal(std::move(acc));
    }
    case IntrinsicId::Sort:
    case IntrinsicId::ToSorted: {
      if (!fn.is_undefined() && !is_callable(fn))
        return throw_error("TypeError: The comparison function must be either a function or undefined");
      // Sorting works on a copy because the comparator is script and may change the array in the
      // middle of a merge. The receiver's list is replaced in one step after the sort has
      // succeeded, so when the comparator throws, no half-sorted order is left in the array.
      std::vector<Value> sorted = live;
      Completion error;
      if (!sort_array_values(vm, sorted, fn, error)) return error;
      if (id == IntrinsicId::ToSorted || !self.is_array()) return Completion::normal(Value::new_array(std::move(sorted)));
      self.array_data()->items = std::move(sorted);
      return Completion::normal(self);
    }
    case IntrinsicId::ArrayJoin: {
      // An object as separator must have its own toString run, which this path does not do, so the
      // generic algorithm takes the call before the join is entered in the running list.
      if (!primitive_args(args, argc)) return generic_array_arm(vm, id, self, args, argc);
      // An array met again inside its own join gives the empty text, as in
      // node: an array that holds itself joins without unbounded recursion.
      JoinInProgress joining(self);
      if (!joining.entered) return Completion::normal(Value::from_str(""));
      std::string sep = argc && !args[0].is_undefined() ? args[0].to_string() : ",";
      std::string out;
      for (size_t i = 0; i < len; ++i) {
        if (i) out += sep;
        Value v;
        // A removed, null or undefined element adds nothing, but its separator was already
        // written: [1, null, 2] joins to "1,,2".
        if (!element(i, v) || v.is_nullish()) continue;
        // An element object converts as script would, its toString run.
        if (v.is_object() || v.is_array() || v.is_function()) {
          Completion s = coerce_to_string(vm, v);
          if (s.thrown) return s;
          s.value.to_string(out);
        } else if (v.is_heap_kind(HeapKind::Symbol)) {
          return throw_error("TypeError: Cannot convert a Symbol value to a string");
        } else {
          v.to_string(out);
        }
        // The limit is 2 to the power of 30, or 1073741824. It is tested as the texts are added
        // and not once at the end, so a huge result is given up early instead of being built in
        // full first.
        if (out.size() > (size_t{1} << 30)) return throw_error("RangeError: Invalid string length");
      }
      return Completion::normal(Value::from_string(std::move(out)));
    }
    case IntrinsicId::Eval: return Completion::normal(Value());
    default: return throw_error("array method called on non-array");
  }
}

}  // namespace

namespace {

// A generator method's answer: the step itself, or for an async generator a
// promise settled with it (ECMA-262 §27.6.3: its results and throws reach the
// caller through a promise).
Completion answer_generator(const Vm& vm, const Value& generator, Completion step) {
  // An ordinary generator gets its step back unchanged. The "__gen_async__" slot on the generator
  // object is what marks the async kind.
  if (!generator.is_object() || !get_own(generator, "__gen_async__")) return step;
  // Running out of steps stops the script; it is no rejection to handle.
  if (step.thrown && vm.step_limit && vm.steps > vm.step_limit) return step;
  // The state passed is 2 for a throw and 1 for a result, with the thrown or produced value as the
  // promise's value. The caller thus gets a normal completion in both cases.
  return Completion::normal(new_promise(step.thrown ? 2 : 1, std::move(step.value)));
}

}  // namespace

namespace {

// Array.from with a constructor other than Array as its receiver (ECMA-262
// §23.1.2.1 steps 5.a, 12): Construct(C) for an iterable, Construct(C, len)
// for an array-like; each value (mapped) by CreateDataPropertyOrThrow, a
// failure closing the iterator; then Set(A, "length", len, true).
Completion array_from_into_constructor(Vm& vm, const Value& ctor, const Value& source, const Value& fn,
                                       const Value& this_arg) {
  // A primitive source is boxed so that its "@@iterator", length and indices can be read as
  // properties. The iterable path still iterates over the source as it was given.
  const Value items = source.is_object_type() ? source : box_primitive(source);
  Completion method = read_member(vm, items, "@@iterator");
  if (method.thrown) return method;
  if (!method.value.is_nullish() && !is_callable(method.value))
    return throw_error("TypeError: Array.from: the @@iterator method is not a function");
  const bool iterable = !method.value.is_nullish();
  // Both paths below share this step. Without a mapping function the value passes through
  // unchanged; otherwise the function gets the value and its index k.
  auto mapped = [&](const Value& v, uint64_t k) -> Completion {
    if (fn.is_undefined()) return Completion::normal(v);
    return call_back(vm, fn, {v, Value::number(static_cast<double>(k))}, this_arg);
  };
  uint64_t k = 0;
  Value made;
  if (iterable) {
    // The number of values is not known before the iteration, so the constructor gets no argument
    // here, while the array-like path can pass its length.
    Completion a = construct(vm, ctor, nullptr, 0, "this");
    if (a.thrown) return a;
    made = std::move(a.value);
    // Returning a completion ends the iteration with that error, and returning nullopt asks for
    // the next item. k goes up only after the property was created, so it equals the number of
    // values stored so far.
    Completion each = add_each_iterated(vm, source, [&](const Value& item) -> std::optional<Completion> {
      Completion v = mapped(item, k);
      if (v.thrown) return v;
      if (Completion c = create_data_property_or_throw(made, std::to_string(k), v.value); c.thrown) return c;
      ++k;
      return std::nullopt;
    });
    if (each.thrown) return each;
  } else {
    uint64_t len = 0;
    if (Completion c = length_of_any_array_like(vm, items, len); c.thrown) return c;
    const Value count = Value::number(static_cast<double>(len));
    Completion a = construct(vm, ctor, &count, 1, "this");
    if (a.thrown) return a;
    made = std::move(a.value);
    for (; k < len; ++k) {
      Completion got = read_index(vm, items, Value::number(static_cast<double>(k)));
      if (got.thrown) return got;
      Completion v = mapped(got.value, k);
      if (v.thrown) return v;
      if (Completion c = create_data_property_or_throw(made, std::to_string(k), v.value); c.thrown) return c;
    }
  }
  // Both paths leave k at the number of values stored, so the length is right for an iterable too,
  // and an empty source still writes 0.
  const Value length = Value::number(static_cast<double>(k));
  if (Completion c = write_member(vm, made, "length", length, std::nullopt, true); c.thrown) return c;
  return Completion::normal(made);
}

}  // namespace

Completion call_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  auto idv = static_cast<uint8_t>(id);
  // The first test is a range over the enum's numeric order. The array callback methods must
  // therefore stay together at its start, up to FindLastIndex; an id moved into that range would
  // be sent to array_arm.
  if (idv <= static_cast<uint8_t>(IntrinsicId::FindLastIndex) || id == IntrinsicId::ArrayJoin || id == IntrinsicId::Eval)
    return array_arm(vm, id, self, args, argc);
  switch (id) {
    case IntrinsicId::FnCall: {
      Value this_value = arg_at(args, argc, 0);
      // The receiver is the function to call, argument 0 becomes its this, and the rest move down
      // by one: f.call(o, 1, 2) has argc 3 and passes two arguments starting at args + 1. With no
      // arguments, argc - 1 would wrap, hence the test.
      return call_function(vm, self, this_value, argc > 1 ? args + 1 : nullptr, argc > 1 ? argc - 1 : 0);
    }
    case IntrinsicId::FnApply: {
      std::vector<Value> list;
      // A missing, undefined or null list means a call without arguments. Another value must be
      // convertible to a list, and a failure there is returned before the function runs.
      if (argc > 1 && !args[1].is_nullish()) {
        if (Completion c = create_list_from_array_like(vm, args[1], list); c.thrown) return c;
      }
      return call_function(vm, self, arg_at(args, argc, 0), list.data(), list.size());
    }
    case IntrinsicId::FnBind: return bind_function(vm, self, args, argc);
    case IntrinsicId::ObjectKeys:
    case IntrinsicId::ObjectValues:
    case IntrinsicId::ObjectEntries: {
      const Value& o = arg_at(args, argc, 0);
      if (o.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
      std::vector<Value> out;
      std::vector<std::string> keys;
      // A proxy's values and entries are asked for key by key: its
      // getOwnPropertyDescriptor trap, then its get trap, for each in turn
      // (ECMA-262 §7.3.23 EnumerableOwnProperties step 5).
      const bool key_by_key = id != IntrinsicId::ObjectKeys && is_proxy(o);
      if (key_by_key) {
        if (Completion c = own_property_keys(o, keys); c.thrown) return c;
        // Keys spelled with a leading "@@", as "@@iterator" is, are not listed by Object.values or
        // Object.entries, so they go before the loop asks the proxy about them.
        std::erase_if(keys, [](const std::string& k) { return k.starts_with("@@"); });
      } else if (Completion c = enumerable_own_keys_of(o, keys); c.thrown) {
        return c;
      }
      for (const std::string& k : keys) {
        // The script is given the shown form of the key, while the property reads further down use
        // the stored form k. The two must not be exchanged.
        Value key = Value::from_str(shown_key(k));
        // Object.keys is finished at this point, so it runs no getter.
        if (id == IntrinsicId::ObjectKeys) {
          out.push_back(std::move(key));
          continue;
        }
        if (key_by_key) {
          std::optional<OwnDescriptor> d;
          if (Completion c = get_own_property(o, k, d); c.thrown) return c;
          // A key that the proxy lists but then reports as missing or not enumerable is left out,
          // without a read of its value.
          if (!d || !d->enumerable) continue;
        }
        // A getter read earlier may have removed a later key or made it
        // non-enumerable.
        if (o.is_object() && !is_proxy(o)) {
          std::optional<OwnDescriptor> d = own_descriptor_of(o, k);
          if (!d || !d->enumerable) continue;
        }
        // Values are read as script reads them, getters included.
        Completion read = o.is_object() || o.is_function() ? read_member(vm, o, k) : read_index(vm, o, key);
        if (read.thrown) return read;
        Value value = std::move(read.value);
        if (id == IntrinsicId::ObjectValues) out.push_back(std::move(value));
        else out.push_back(Value::new_array({std::move(key), std::move(value)}));
      }
      return Completion::normal(Value::new_array(std::move(out)));
    }
    case IntrinsicId::ArrayFrom: {
      // ECMA-262 §23.1.2.1: an iterable is iterated (Map, Set, generators,
      // iterators); anything else is read as an array-like.
      // The mapping function is checked before the source is touched (step 3),
      // and a source that is neither iterable nor an object is refused (ToObject).
      std::vector<Value> items;
      const Value& source = arg_at(args, argc, 0);
      const Value& fn = arg_at(args, argc, 1);
      if (!fn.is_undefined() && !is_callable(fn))
        return throw_error("TypeError: Array.from: when provided, the second argument must be a function");
      if (source.is_nullish()) return throw_error("TypeError: " + source.to_string() + " is not iterable");
      Completion method = source.is_object() ? read_member(vm, source, "@@iterator") : Completion::normal(Value());
      if (method.thrown) return method;
      // The "__intrinsic_array__" slot marks Array itself, which continues below and builds its
      // result from a list. Another constructor has to be called to make the result. A receiver
      // that is no constructor also gets an ordinary Array.
      if (is_constructor(self) && !(self.is_object() && has_own(self, "__intrinsic_array__")))
        return array_from_into_constructor(vm, self, source, fn, arg_at(args, argc, 2));
      // A callable "@@iterator" takes precedence over a "length", so an object that has both is
      // iterated.
      if (is_callable(method.value)) {
        CollectedValues collected = collect_iterable(vm, source);
        if (collected.thrown) return Completion::thrown_value(std::move(collected.error));
        items = std::move(collected.values);
      } else if (array_like_to_vec(source, items) == ArrayLike::TooLong) {
        return throw_error("RangeError: Invalid array length");
      }
      if (fn.is_undefined()) return Completion::normal(Value::new_array(std::move(items)));
      const Value& this_arg = arg_at(args, argc, 2);
      // The mapped result replaces its source value in the same list. This is possible because
      // items belongs to this call, and script has no way to reach it.
      for (size_t i = 0; i < items.size(); ++i) {
        Completion r = call_back(vm, fn, {items[i], Value::number(static_cast<double>(i))}, this_arg);
        if (r.thrown) return r;
        items[i] = std::move(r.value);
      }
      return Completion::normal(Value::new_array(std::move(items)));
    }
    case IntrinsicId::GroupBy: return object_group_by(vm, args, argc);
    case IntrinsicId::JsonParse: return json_parse_intrinsic(vm, args, argc);
    case IntrinsicId::ReflectConstruct: return reflect_construct(vm, args, argc);
    case IntrinsicId::JsonStringify: return json_stringify_intrinsic(vm, args, argc);
    case IntrinsicId::IterMap:
    case IntrinsicId::IterFilter:
    case IntrinsicId::IterTake:
    case IntrinsicId::IterDrop:
    case IntrinsicId::IterFlatMap:
    case IntrinsicId::IterReduce:
    case IntrinsicId::IterToArray:
    case IntrinsicId::IterForEach:
    case IntrinsicId::IterSome:
    case IntrinsicId::IterEvery:
    case IntrinsicId::IterFind:
    case IntrinsicId::HIterNext:
    case IntrinsicId::IterFrom: return call_iterator_intrinsic(vm, id, self, args, argc);
    case IntrinsicId::WasmCall: return wasm_call_export(args, argc, ScriptCaller{vm});
    // The generator is resumed first, and its step is then wrapped if the generator is async. The
    // three modes differ in what the argument means to the paused body: the value of its yield, a
    // value to return, or an error to throw there.
    case IntrinsicId::GenNext: return answer_generator(vm, self, generator_resume(vm, self, ResumeMode::Next, arg_at(args, argc, 0)));
    case IntrinsicId::GenReturn: return answer_generator(vm, self, generator_resume(vm, self, ResumeMode::Return, arg_at(args, argc, 0)));
    case IntrinsicId::GenThrow: return answer_generator(vm, self, generator_resume(vm, self, ResumeMode::Throw, arg_at(args, argc, 0)));
    case IntrinsicId::StrReplace: return string_replace(vm, self, args, argc, false);
    case IntrinsicId::StrReplaceAll: return string_replace(vm, self, args, argc, true);
    case IntrinsicId::RemoveNode:
    case IntrinsicId::AppendChild:
    case IntrinsicId::CreateElement:
    case IntrinsicId::DispatchEvent:
    case IntrinsicId::ElementClick:
    case IntrinsicId::PostMessage:
    case IntrinsicId::DefineElement:
      // These operations need a document, so they go to the hooks when some are installed. Without
      // hooks the script gets an error that names the operation.
      if (const DomHooks* hooks = dom_hooks()) return hooks->call(vm, id, self, args, argc);
      return throw_error(std::string(intrinsic_name(id)) + " is not supported yet");
    default: return throw_error(std::string(intrinsic_name(id)) + " is not supported yet");
  }
}

Completion call_intrinsic(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc) {
  // An exported WebAssembly function needs the callee itself, since the id alone does not say
  // which export is meant. The other intrinsics are fully determined by their id, receiver and
  // arguments.
  if (callee.intrinsic_id() == IntrinsicId::WasmExport) return wasm_call_export_function(callee, args, argc, ScriptCaller{vm});
  return call_intrinsic(vm, callee.intrinsic_id(), self, args, argc);
}

}  // namespace js
