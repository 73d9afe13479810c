// %TypedArray% (ECMA-262 §23.2.1-§23.2.3): the abstract constructor the
// eleven typed-array constructors inherit from, its statics (from, of,
// @@species) and its prototype's getters and methods. Every method opens
// with ValidateTypedArray and reads each element afresh through the index
// access, so a callback that detaches or shrinks the buffer makes the later
// reads undefined, never a read outside the bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/invariant.h"
#include "buffers/buffer_steps.h"
#include "buffers/typed_array_steps.h"
#include "builtins/argument_conversions.h"
#include "builtins/array_generic.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

// A named namespace: the unity build puts these beside the Array methods'
// helpers of the same names.
namespace typed_array_methods {
namespace {

Completion type_error(std::string_view text) { return throw_error("TypeError: " + std::string(text)); }

Value num(uint64_t k) { return Value::number(static_cast<double>(k)); }

bool is_bigint_kind(TypedArrayKind kind) { return kind >= TypedArrayKind::BigInt64; }

// ValidateTypedArray (ECMA-262 §23.2.4.4): a typed array whose buffer is
// neither detached nor too small for its window; `info` describes it now.
Completion validate(const Value& self, std::string_view method, TypedArrayInfo& info) {
  info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None)
    return type_error("%TypedArray%.prototype." + std::string(method) + ": this is not a typed array.");
  if (typed_array_out_of_bounds(self))
    return type_error("Cannot perform %TypedArray%.prototype." + std::string(method) +
                      " on a detached or out-of-bounds ArrayBuffer");
  return Completion::normal(Value());
}

// The length a method works with: TypedArrayLength once validated.
uint64_t length_now(const Value& self) { return typed_array_info(self).length; }

// Get(O, k): the element as it is now, undefined once it is out of bounds.
Value element(const Value& o, uint64_t k) { return typed_array_get_index(o, num(k)).value_or(Value()); }

// The elements 0 .. len - 1 as they are now.
std::vector<Value> elements(const Value& o, uint64_t len) {
  std::vector<Value> out;
  out.reserve(static_cast<size_t>(len));
  for (uint64_t k = 0; k < len; ++k) out.push_back(element(o, k));
  return out;
}

// Set(O, k, v, true) on a typed array: the write the index access makes
// (its conversion; dropped outside the window).
void put(const Value& o, uint64_t k, const Value& v) { (void)typed_array_set_index(o, num(k), v); }

Vm* vm_or_null() { return current_vm(); }

#define TA_TRY(expr)                                  \
  do {                                                \
    if (Completion c_ = (expr); c_.thrown) return c_; \
  } while (0)

#define TA_OPEN(method)                   \
  Vm* vm = vm_or_null();                  \
  if (!vm) return type_error("no script is running"); \
  TypedArrayInfo info;                    \
  TA_TRY(validate(self, method, info));   \
  const uint64_t len = info.length

// ToIntegerOrInfinity of an argument (ECMA-262 §7.1.5), running its valueOf.
Completion integer_of(const Value& v, double& out) {
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, d)) return *thrown;
  out = d != d ? 0 : std::trunc(d) + 0.0;
  return Completion::normal(Value());
}

// A relative index clamped into 0 .. len (start and end arguments);
// undefined gives `absent`.
Completion clamped_position(const Value& v, uint64_t len, uint64_t absent, uint64_t& out) {
  if (v.is_undefined()) {
    out = absent;
    return Completion::normal(Value());
  }
  double d = 0;
  TA_TRY(integer_of(v, d));
  auto n = static_cast<double>(len);
  d = d < 0 ? std::max(n + d, 0.0) : std::min(d, n);
  out = static_cast<uint64_t>(d);
  return Completion::normal(Value());
}

// TypedArrayCreateFromConstructor (ECMA-262 §23.2.4.2): Construct, then
// ValidateTypedArray, and with one length argument a result at least that long.
Completion create_from_constructor(Vm& vm, const Value& ctor, const Value* args, size_t argc) {
  if (!is_constructor(ctor)) return type_error("constructor is not a constructor");
  Completion made = construct(vm, ctor, args, argc, "constructor");
  if (made.thrown) return made;
  TypedArrayInfo info;
  if (typed_array_info(made.value).kind == TypedArrayKind::None)
    return type_error("the constructor did not make a typed array");
  TA_TRY(validate(made.value, "constructor", info));
  if (argc == 1 && args[0].is_number() && static_cast<double>(info.length) < args[0].as_number())
    return type_error("the constructor made a typed array that is too short");
  return made;
}

// SpeciesConstructor (ECMA-262 §7.3.22) with the realm's constructor of the
// exemplar's kind as the default.
Completion species_constructor(Vm& vm, const Value& o, TypedArrayKind kind) {
  Value fallback = realm_typed_array_constructor(kind);
  Completion c = read_member(vm, o, "constructor");
  if (c.thrown) return c;
  if (c.value.is_undefined()) return Completion::normal(fallback);
  if (!c.value.is_object_type()) return type_error("object.constructor is not an object");
  Completion s = read_member(vm, c.value, "@@species");
  if (s.thrown) return s;
  if (s.value.is_nullish()) return Completion::normal(fallback);
  if (!is_constructor(s.value)) return type_error("object.constructor[Symbol.species] is not a constructor");
  return s;
}

// TypedArraySpeciesCreate (ECMA-262 §23.2.4.1): the result holds the
// exemplar's content type (BigInt or Number).
Completion species_create(Vm& vm, const Value& exemplar, TypedArrayKind kind, const Value* args, size_t argc) {
  Completion ctor = species_constructor(vm, exemplar, kind);
  if (ctor.thrown) return ctor;
  Completion made = create_from_constructor(vm, ctor.value, args, argc);
  if (made.thrown) return made;
  if (is_bigint_kind(typed_array_info(made.value).kind) != is_bigint_kind(kind))
    return type_error("the species constructor made a typed array of the other content type");
  return made;
}

// The same with one length argument.
Completion species_create(Vm& vm, const Value& exemplar, TypedArrayKind kind, uint64_t length) {
  Value arg = num(length);
  return species_create(vm, exemplar, kind, &arg, 1);
}

// Set(target, k, v, true) on a typed array made by a constructor: the value
// converted for its kind, then stored when k is inside it.
Completion convert_and_put(const Value& target, uint64_t k, const Value& v) {
  Completion converted = typed_array_element_value(typed_array_info(target).kind, v);
  if (converted.thrown) return converted;
  put(target, k, converted.value);
  return Completion::normal(Value());
}

Completion require_callable(const Value& fn) {
  if (is_callable(fn)) return Completion::normal(Value());
  return type_error(fn.to_string() + " is not a function");
}

// ---- getters (ECMA-262 §23.2.3.2, .3, .4, .21, .40)

Completion get_buffer(const Value& self, const Value*, size_t) {
  if (typed_array_info(self).kind == TypedArrayKind::None) return type_error("this is not a typed array.");
  return Completion::normal(own_value(self, "buffer").value_or(Value()));
}

Completion get_byte_length(const Value& self, const Value*, size_t) {
  TypedArrayInfo info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None) return type_error("this is not a typed array.");
  if (typed_array_out_of_bounds(self)) return Completion::normal(Value::number(0));
  return Completion::normal(num(info.length << kTypedArrayShift[static_cast<uint8_t>(info.kind)]));
}

Completion get_byte_offset(const Value& self, const Value*, size_t) {
  TypedArrayInfo info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None) return type_error("this is not a typed array.");
  if (typed_array_out_of_bounds(self)) return Completion::normal(Value::number(0));
  return Completion::normal(num(info.byte_offset));
}

Completion get_length(const Value& self, const Value*, size_t) {
  TypedArrayInfo info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None) return type_error("this is not a typed array.");
  if (typed_array_out_of_bounds(self)) return Completion::normal(Value::number(0));
  return Completion::normal(num(info.length));
}

Completion get_to_string_tag(const Value& self, const Value*, size_t) {
  TypedArrayInfo info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None) return Completion::normal(Value());
  return Completion::normal(intern_str(typed_array_kind_name(info.kind)));
}

Completion get_species(const Value& self, const Value*, size_t) { return Completion::normal(self); }

// ---- the callback methods

// every, some, forEach and the find family (ECMA-262 §23.2.3.7, .11-.15,
// .28): the length fixed at the start, each element read as it is then.
enum class Visit : uint8_t { Every, Some, ForEach, Find, FindIndex, FindLast, FindLastIndex };

Completion visit_elements(const Value& self, const Value* args, size_t argc, Visit how, std::string_view method) {
  TA_OPEN(method);
  const Value& fn = arg_at(args, argc, 0);
  TA_TRY(require_callable(fn));
  const Value& this_arg = arg_at(args, argc, 1);
  bool backwards = how == Visit::FindLast || how == Visit::FindLastIndex;
  for (uint64_t n = 0; n < len; ++n) {
    uint64_t k = backwards ? len - 1 - n : n;
    Value v = element(self, k);
    Value call_args[3] = {v, num(k), self};
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
    bool t = r.value.to_boolean();
    switch (how) {
      case Visit::Every:
        if (!t) return Completion::normal(Value::boolean(false));
        break;
      case Visit::Some:
        if (t) return Completion::normal(Value::boolean(true));
        break;
      case Visit::Find:
      case Visit::FindLast:
        if (t) return Completion::normal(std::move(v));
        break;
      case Visit::FindIndex:
      case Visit::FindLastIndex:
        if (t) return Completion::normal(num(k));
        break;
      case Visit::ForEach: break;
    }
  }
  switch (how) {
    case Visit::Every: return Completion::normal(Value::boolean(true));
    case Visit::Some: return Completion::normal(Value::boolean(false));
    case Visit::FindIndex:
    case Visit::FindLastIndex: return Completion::normal(Value::number(-1));
    default: return Completion::normal(Value());
  }
}

constexpr std::string_view kVisitNames[] = {"every", "some", "forEach", "find", "findIndex", "findLast",
                                            "findLastIndex"};
template <Visit How>
Completion visit_native(const Value& s, const Value* a, size_t n) {
  return visit_elements(s, a, n, How, kVisitNames[static_cast<size_t>(How)]);
}

// map (ECMA-262 §23.2.3.22): the species result made before the first call.
Completion ta_map(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("map");
  const Value& fn = arg_at(args, argc, 0);
  TA_TRY(require_callable(fn));
  Completion made = species_create(*vm, self, info.kind, len);
  if (made.thrown) return made;
  const Value target = made.value;
  const Value& this_arg = arg_at(args, argc, 1);
  for (uint64_t k = 0; k < len; ++k) {
    Value call_args[3] = {element(self, k), num(k), self};
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
    TA_TRY(convert_and_put(target, k, r.value));
  }
  return Completion::normal(target);
}

// filter (ECMA-262 §23.2.3.10): the kept values, then a species result of
// their count.
Completion ta_filter(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("filter");
  const Value& fn = arg_at(args, argc, 0);
  TA_TRY(require_callable(fn));
  const Value& this_arg = arg_at(args, argc, 1);
  std::vector<Value> kept;
  for (uint64_t k = 0; k < len; ++k) {
    Value v = element(self, k);
    Value call_args[3] = {v, num(k), self};
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
    if (r.value.to_boolean()) kept.push_back(std::move(v));
  }
  Completion made = species_create(*vm, self, info.kind, kept.size());
  if (made.thrown) return made;
  for (size_t n = 0; n < kept.size(); ++n) put(made.value, n, kept[n]);
  return made;
}

// reduce and reduceRight (ECMA-262 §23.2.3.23, .24).
Completion reduce_elements(const Value& self, const Value* args, size_t argc, bool right) {
  TA_OPEN(right ? "reduceRight" : "reduce");
  const Value& fn = arg_at(args, argc, 0);
  TA_TRY(require_callable(fn));
  if (len == 0 && argc < 2) return type_error("Reduce of empty array with no initial value");
  uint64_t n = 0;
  auto at = [&](uint64_t i) { return right ? len - 1 - i : i; };
  Value acc;
  if (argc >= 2) {
    acc = args[1];
  } else {
    acc = element(self, at(0));
    n = 1;
  }
  for (; n < len; ++n) {
    uint64_t k = at(n);
    Value call_args[4] = {acc, element(self, k), num(k), self};
    Completion r = call_function(*vm, fn, Value(), call_args, 4);
    if (r.thrown) return r;
    acc = std::move(r.value);
  }
  return Completion::normal(std::move(acc));
}

Completion ta_reduce(const Value& s, const Value* a, size_t n) { return reduce_elements(s, a, n, false); }
Completion ta_reduce_right(const Value& s, const Value* a, size_t n) { return reduce_elements(s, a, n, true); }

// ---- searching

// includes, indexOf and lastIndexOf (ECMA-262 §23.2.3.16, .17, .20).
enum class Search : uint8_t { Includes, IndexOf, LastIndexOf };

Completion search_elements(const Value& self, const Value* args, size_t argc, Search how, std::string_view method) {
  TA_OPEN(method);
  (void)vm;
  const Value not_found = how == Search::Includes ? Value::boolean(false) : Value::number(-1);
  if (len == 0) return Completion::normal(not_found);
  const Value& wanted = arg_at(args, argc, 0);
  const auto n = static_cast<double>(len);
  double from = how == Search::LastIndexOf ? n - 1 : 0;
  if (argc >= 2) {
    TA_TRY(integer_of(args[1], from));
    if (from == -INFINITY && how != Search::LastIndexOf) from = 0;
  }
  // The valueOf of the position may have shrunk the array: reads past the
  // end are undefined, which only includes(undefined) can match.
  if (how == Search::LastIndexOf) {
    if (from == -INFINITY) return Completion::normal(not_found);
    double k = from >= 0 ? std::min(from, n - 1) : n + from;
    for (; k >= 0; --k) {
      Value v = typed_array_get_index(self, Value::number(k)).value_or(Value());
      if (!v.is_undefined() && strict_equals(v, wanted)) return Completion::normal(Value::number(k));
    }
    return Completion::normal(not_found);
  }
  double k = from >= 0 ? from : std::max(n + from, 0.0);
  for (; k < n; ++k) {
    Value v = typed_array_get_index(self, Value::number(k)).value_or(Value());
    if (how == Search::Includes ? same_value_zero(v, wanted) : (!v.is_undefined() && strict_equals(v, wanted)))
      return Completion::normal(how == Search::Includes ? Value::boolean(true) : Value::number(k));
  }
  return Completion::normal(not_found);
}

constexpr std::string_view kSearchNames[] = {"includes", "indexOf", "lastIndexOf"};
template <Search How>
Completion search_native(const Value& s, const Value* a, size_t n) {
  return search_elements(s, a, n, How, kSearchNames[static_cast<size_t>(How)]);
}

// at (ECMA-262 §23.2.3.1).
Completion ta_at(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("at");
  (void)vm;
  double rel = 0;
  TA_TRY(integer_of(arg_at(args, argc, 0), rel));
  double k = rel >= 0 ? rel : static_cast<double>(len) + rel;
  if (k < 0 || k >= static_cast<double>(len)) return Completion::normal(Value());
  return Completion::normal(element(self, static_cast<uint64_t>(k)));
}

// ---- text

// The text of one element for join and toLocaleString.
Completion element_text(Vm& vm, const Value& v, bool locale, std::string& out) {
  if (v.is_nullish()) return Completion::normal(Value());
  if (!locale) {
    Completion t = coerce_to_string(vm, v);
    if (t.thrown) return t;
    out += t.value.to_string();
    return Completion::normal(Value());
  }
  Completion m = read_member(vm, v, "toLocaleString");
  if (m.thrown) return m;
  if (!is_callable(m.value)) return type_error("toLocaleString is not a function");
  Completion r = call_function(vm, m.value, v, nullptr, 0);
  if (r.thrown) return r;
  Completion t = coerce_to_string(vm, r.value);
  if (t.thrown) return t;
  out += t.value.to_string();
  return Completion::normal(Value());
}

// join and toLocaleString (ECMA-262 §23.2.3.18, .32).
Completion join_elements(const Value& self, const Value* args, size_t argc, bool locale) {
  TA_OPEN(locale ? "toLocaleString" : "join");
  std::string separator = ",";
  if (!locale && !arg_at(args, argc, 0).is_undefined()) {
    if (args[0].kind() == ValueKind::Symbol) return type_error("Cannot convert a Symbol value to a string");
    Completion s = coerce_to_string(*vm, args[0]);
    if (s.thrown) return s;
    separator = s.value.to_string();
  }
  std::string out;
  for (uint64_t k = 0; k < len; ++k) {
    if (k > 0) out += separator;
    TA_TRY(element_text(*vm, element(self, k), locale, out));
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

Completion ta_join(const Value& s, const Value* a, size_t n) { return join_elements(s, a, n, false); }
Completion ta_to_locale_string(const Value& s, const Value* a, size_t n) { return join_elements(s, a, n, true); }

// ---- iteration

// keys, values, entries and @@iterator (ECMA-262 §23.2.3.19, .37, .8, .41):
// list iterators over the elements as they are at the call.
enum class Iteration : uint8_t { Keys, Values, Entries };

Completion iterate_elements(const Value& self, Iteration kind, std::string_view method) {
  TA_OPEN(method);
  (void)vm;
  std::vector<Value> out;
  out.reserve(static_cast<size_t>(len));
  for (uint64_t k = 0; k < len; ++k) {
    if (kind == Iteration::Keys) out.push_back(num(k));
    else if (kind == Iteration::Values) out.push_back(element(self, k));
    else out.push_back(Value::new_array({num(k), element(self, k)}));
  }
  return Completion::normal(make_list_iterator(std::move(out), ListIteratorKind::Array));
}

Completion ta_keys(const Value& s, const Value*, size_t) { return iterate_elements(s, Iteration::Keys, "keys"); }
Completion ta_values(const Value& s, const Value*, size_t) { return iterate_elements(s, Iteration::Values, "values"); }
Completion ta_entries(const Value& s, const Value*, size_t) {
  return iterate_elements(s, Iteration::Entries, "entries");
}

// ---- reordering and copies

// reverse (ECMA-262 §23.2.3.26): in place.
Completion ta_reverse(const Value& self, const Value*, size_t) {
  TA_OPEN("reverse");
  (void)vm;
  for (uint64_t lower = 0, upper = len ? len - 1 : 0; lower < upper; ++lower, --upper) {
    Value a = element(self, lower), b = element(self, upper);
    put(self, lower, b);
    put(self, upper, a);
  }
  return Completion::normal(self);
}

// The default order of the sort (ECMA-262 §23.2.4.7 CompareTypedArrayElements):
// numeric, -0 before +0, NaN last.
bool numeric_less(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    double x = a.as_number(), y = b.as_number();
    if (y != y) return x == x;
    if (x != x) return false;
    if (x == 0 && y == 0) return std::signbit(x) && !std::signbit(y);
    return x < y;
  }
  if (a.is_heap_kind(HeapKind::BigInt) && b.is_heap_kind(HeapKind::BigInt)) return a.bigint() < b.bigint();
  return false;
}

// The values sorted by the comparator (or numerically without one).
Completion sorted_values(Vm& vm, std::vector<Value>& values, const Value& cmp) {
  if (cmp.is_undefined()) {
    std::stable_sort(values.begin(), values.end(), numeric_less);
    return Completion::normal(Value());
  }
  Completion error;
  if (!sort_array_values(vm, values, cmp, error)) return error;
  return Completion::normal(Value());
}

Completion require_comparator(const Value& cmp) {
  if (cmp.is_undefined() || is_callable(cmp)) return Completion::normal(Value());
  return type_error("The comparison function must be either a function or undefined");
}

// sort (ECMA-262 §23.2.3.29): the values sorted apart, then written back
// (writes past a window the comparator shrank are dropped).
Completion ta_sort(const Value& self, const Value* args, size_t argc) {
  const Value& cmp = arg_at(args, argc, 0);
  TA_TRY(require_comparator(cmp));
  TA_OPEN("sort");
  std::vector<Value> values = elements(self, len);
  TA_TRY(sorted_values(*vm, values, cmp));
  for (size_t k = 0; k < values.size(); ++k) put(self, k, values[k]);
  return Completion::normal(self);
}

// A same-kind copy of `values` (TypedArrayCreateSameType, then the writes).
Completion same_type_copy(TypedArrayKind kind, const std::vector<Value>& values) {
  Completion made = new_typed_array_of_length(kind, values.size());
  if (made.thrown) return made;
  for (size_t k = 0; k < values.size(); ++k) put(made.value, k, values[k]);
  return made;
}

// toSorted and toReversed (ECMA-262 §23.2.3.34, .33).
Completion ta_to_sorted(const Value& self, const Value* args, size_t argc) {
  const Value& cmp = arg_at(args, argc, 0);
  TA_TRY(require_comparator(cmp));
  TA_OPEN("toSorted");
  std::vector<Value> values = elements(self, len);
  TA_TRY(sorted_values(*vm, values, cmp));
  return same_type_copy(info.kind, values);
}

Completion ta_to_reversed(const Value& self, const Value*, size_t) {
  TA_OPEN("toReversed");
  (void)vm;
  std::vector<Value> values = elements(self, len);
  std::reverse(values.begin(), values.end());
  return same_type_copy(info.kind, values);
}

// with (ECMA-262 §23.2.3.36): the value converted first, then the index
// checked against the length as it is after that conversion.
Completion ta_with(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("with");
  double rel = 0;
  TA_TRY(integer_of(arg_at(args, argc, 0), rel));
  double index = rel >= 0 ? rel : static_cast<double>(len) + rel;
  Completion converted = typed_array_element_value(info.kind, arg_at(args, argc, 1));
  if (converted.thrown) return converted;
  Value value = std::move(converted.value);
  if (index < 0 || index >= static_cast<double>(length_now(self)) || typed_array_out_of_bounds(self))
    return throw_error("RangeError: Invalid typed array index");
  std::vector<Value> values = elements(self, len);
  values[static_cast<size_t>(index)] = std::move(value);
  return same_type_copy(info.kind, values);
}

// copyWithin (ECMA-262 §23.2.3.6): a byte move inside the buffer, with the
// length read again after the arguments' conversions and the move cut to
// the bytes the buffer holds then.
Completion ta_copy_within(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("copyWithin");
  (void)vm;
  uint64_t to = 0, from = 0, end = 0;
  TA_TRY(clamped_position(arg_at(args, argc, 0), len, 0, to));
  TA_TRY(clamped_position(arg_at(args, argc, 1), len, 0, from));
  TA_TRY(clamped_position(arg_at(args, argc, 2), len, len, end));
  uint64_t count = end > from ? std::min(end - from, len - to) : 0;
  if (count == 0) return Completion::normal(self);
  if (typed_array_out_of_bounds(self)) return type_error("Cannot perform copyWithin on a detached ArrayBuffer");
  TypedArrayBuffer now = typed_array_view_buffer(self);
  if (!now.buffer) return Completion::normal(self);
  uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
  // The window may have shrunk: only elements still inside it move.
  uint64_t room = now.length;
  if (to >= room || from >= room) return Completion::normal(self);
  count = std::min({count, room - to, room - from});
  uint64_t size = now.buffer->size();
  uint64_t to_byte = now.byte_offset + (to << shift), from_byte = now.byte_offset + (from << shift);
  uint64_t bytes = count << shift;
  if (to_byte > size || from_byte > size) return Completion::normal(self);
  bytes = std::min({bytes, size - to_byte, size - from_byte});
  std::memmove(now.buffer->data() + to_byte, now.buffer->data() + from_byte, bytes);
  return Completion::normal(self);
}

// %TypedArray%.prototype.fill (ECMA-262 §23.2.3.9): the value converted
// for the content type, then start and end; the window is looked at again
// after those conversions, which may have shrunk or detached it.
Completion ta_fill(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("fill");
  (void)vm;
  Completion value = typed_array_element_value(info.kind, arg_at(args, argc, 0));
  if (value.thrown) return value;
  uint64_t start = 0, end = 0;
  TA_TRY(clamped_position(arg_at(args, argc, 1), len, 0, start));
  TA_TRY(clamped_position(arg_at(args, argc, 2), len, len, end));
  if (typed_array_out_of_bounds(self)) return type_error("Cannot perform fill on a detached or out-of-bounds ArrayBuffer");
  end = std::min(end, length_now(self));
  for (uint64_t k = start; k < end; ++k) put(self, k, value.value);
  return Completion::normal(self);
}

// %TypedArray%.prototype.slice (ECMA-262 §23.2.3.27): a species result of
// the count, then the elements; of the same element type they are copied
// byte by byte in order (the two may share a buffer), else read and written
// one by one.
Completion ta_slice(const Value& self, const Value* args, size_t argc) {
  TA_OPEN("slice");
  uint64_t start = 0, end = 0;
  TA_TRY(clamped_position(arg_at(args, argc, 0), len, 0, start));
  TA_TRY(clamped_position(arg_at(args, argc, 1), len, len, end));
  uint64_t count = end > start ? end - start : 0;
  Completion made = species_create(*vm, self, info.kind, count);
  if (made.thrown) return made;
  if (count == 0) return made;
  if (typed_array_out_of_bounds(self)) return type_error("Cannot perform slice on a detached or out-of-bounds ArrayBuffer");
  end = std::min(end, length_now(self));
  count = end > start ? end - start : 0;
  const Value& target = made.value;
  TypedArrayBuffer from = typed_array_view_buffer(self);
  TypedArrayBuffer to = typed_array_view_buffer(target);
  if (from.kind != to.kind || !from.buffer || !to.buffer) {
    for (uint64_t k = start, n = 0; k < end; ++k, ++n) put(target, n, element(self, k));
    return made;
  }
  const uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
  // Both windows were validated just now; the bounds are checked against
  // the bytes themselves all the same.
  const uint64_t src_size = from.buffer->size(), dst_size = to.buffer->size();
  uint64_t src = from.byte_offset + (start << shift), dst = to.byte_offset;
  uint64_t bytes = std::min(count, to.length) << shift;
  if (src > src_size || dst > dst_size) return made;
  bytes = std::min({bytes, src_size - src, dst_size - dst});
  const uint8_t* src_bytes = from.buffer->data();
  uint8_t* dst_bytes = to.buffer->data();
  for (uint64_t i = 0; i < bytes; ++i) dst_bytes[dst + i] = src_bytes[src + i];
  return made;
}

// %TypedArray%.prototype.subarray (ECMA-262 §23.2.3.30): a species result
// over the same buffer from the start's byte; a length-tracking source
// without an end gives a length-tracking one.
Completion ta_subarray(const Value& self, const Value* args, size_t argc) {
  Vm* vm = vm_or_null();
  if (!vm) return type_error("no script is running");
  TypedArrayInfo info = typed_array_info(self);
  if (info.kind == TypedArrayKind::None) return type_error("%TypedArray%.prototype.subarray: this is not a typed array.");
  Value buffer = own_value(self, "buffer").value_or(Value());
  TypedArraySlots slots = typed_array_slots(self);
  const uint64_t src_length = typed_array_out_of_bounds(self) ? 0 : info.length;
  uint64_t start = 0;
  TA_TRY(clamped_position(arg_at(args, argc, 0), src_length, 0, start));
  const uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
  Value given[3] = {buffer, num(slots.byte_offset + (start << shift)), Value()};
  size_t count = 2;
  if (!slots.tracks_length || !arg_at(args, argc, 1).is_undefined()) {
    uint64_t end = 0;
    TA_TRY(clamped_position(arg_at(args, argc, 1), src_length, src_length, end));
    given[2] = num(end > start ? end - start : 0);
    count = 3;
  }
  return species_create(*vm, self, info.kind, given, count);
}

// ---- the statics

Completion abstract_constructor(const Value&, const Value*, size_t) {
  return type_error("Abstract class TypedArray not directly constructable");
}

// %TypedArray%.of (ECMA-262 §23.2.2.2).
Completion typed_array_of(const Value& self, const Value* args, size_t argc) {
  Vm* vm = vm_or_null();
  if (!vm) return type_error("no script is running");
  if (!is_constructor(self)) return type_error("%TypedArray%.of: this is not a constructor");
  Value length = num(argc);
  Completion made = create_from_constructor(*vm, self, &length, 1);
  if (made.thrown) return made;
  for (size_t k = 0; k < argc; ++k) TA_TRY(convert_and_put(made.value, k, args[k]));
  return made;
}

// %TypedArray%.from (ECMA-262 §23.2.2.1): an iterable's values taken first,
// else an array-like's length and elements; each mapped, then written.
Completion typed_array_from(const Value& self, const Value* args, size_t argc) {
  Vm* vm = vm_or_null();
  if (!vm) return type_error("no script is running");
  if (!is_constructor(self)) return type_error("%TypedArray%.from: this is not a constructor");
  const Value& source = arg_at(args, argc, 0);
  const Value& mapfn = arg_at(args, argc, 1);
  const Value& this_arg = arg_at(args, argc, 2);
  if (!mapfn.is_undefined()) TA_TRY(require_callable(mapfn));
  if (source.is_nullish()) return type_error("Cannot convert undefined or null to object");
  Completion method = read_member(*vm, source, "@@iterator");
  if (method.thrown) return method;
  std::vector<Value> values;
  bool listed = false;
  if (!method.value.is_nullish()) {
    if (!is_callable(method.value)) return type_error("Symbol.iterator is not a function");
    CollectedValues got = collect_iterable(*vm, source);
    if (got.thrown) return Completion::thrown_value(got.error);
    values = std::move(got.values);
    listed = true;
  }
  uint64_t len = values.size();
  if (!listed) TA_TRY(length_of_any_array_like(*vm, source.is_str() ? box_primitive(source) : source, len));
  Value length = num(len);
  Completion made = create_from_constructor(*vm, self, &length, 1);
  if (made.thrown) return made;
  for (uint64_t k = 0; k < len; ++k) {
    Value v;
    if (listed) {
      v = values[static_cast<size_t>(k)];
    } else {
      Completion got = read_index(*vm, source, num(k));
      if (got.thrown) return got;
      v = std::move(got.value);
    }
    if (!mapfn.is_undefined()) {
      Value call_args[2] = {v, num(k)};
      Completion r = call_function(*vm, mapfn, this_arg, call_args, 2);
      if (r.thrown) return r;
      v = std::move(r.value);
    }
    TA_TRY(convert_and_put(made.value, k, v));
  }
  return made;
}

#undef TA_OPEN
#undef TA_TRY

// Built-in members are not enumerable (ECMA-262 §18); accessors are listed
// by their "__get_" key.
void add_hidden(std::vector<std::pair<std::string, Value>>& members, std::string key, Value v) {
  std::string shown = key.starts_with("__get_") ? key.substr(6) : key;
  members.emplace_back(std::move(key), std::move(v));
  members.emplace_back("__nonenum_" + shown, Value::boolean(true));
}

Value make_abstract_prototype() {
  std::vector<std::pair<std::string, Value>> m;
  add_hidden(m, "__get_buffer", shared_named_native(get_buffer, "get buffer", 0));
  add_hidden(m, "__get_byteLength", shared_named_native(get_byte_length, "get byteLength", 0));
  add_hidden(m, "__get_byteOffset", shared_named_native(get_byte_offset, "get byteOffset", 0));
  add_hidden(m, "__get_length", shared_named_native(get_length, "get length", 0));
  add_hidden(m, "__get_@@toStringTag", shared_named_native(get_to_string_tag, "get [Symbol.toStringTag]", 0));
  static constexpr NativeRow kMethods[] = {
      {"at", ta_at, 1},
      {"copyWithin", ta_copy_within, 2},
      {"entries", ta_entries, 0},
      {"every", visit_native<Visit::Every>, 1},
      {"fill", ta_fill, 1},
      {"filter", ta_filter, 1},
      {"find", visit_native<Visit::Find>, 1},
      {"findIndex", visit_native<Visit::FindIndex>, 1},
      {"findLast", visit_native<Visit::FindLast>, 1},
      {"findLastIndex", visit_native<Visit::FindLastIndex>, 1},
      {"forEach", visit_native<Visit::ForEach>, 1},
      {"includes", search_native<Search::Includes>, 1},
      {"indexOf", search_native<Search::IndexOf>, 1},
      {"join", ta_join, 1},
      {"keys", ta_keys, 0},
      {"lastIndexOf", search_native<Search::LastIndexOf>, 1},
      {"map", ta_map, 1},
      {"reduce", ta_reduce, 1},
      {"reduceRight", ta_reduce_right, 1},
      {"reverse", ta_reverse, 0},
      {"set", typed_array_set, 1},
      {"slice", ta_slice, 2},
      {"some", visit_native<Visit::Some>, 1},
      {"sort", ta_sort, 1},
      {"subarray", ta_subarray, 2},
      {"toLocaleString", ta_to_locale_string, 0},
      {"toReversed", ta_to_reversed, 0},
      {"toSorted", ta_to_sorted, 1},
      {"with", ta_with, 2},
  };
  for (const NativeRow& row : kMethods)
    add_hidden(m, std::string(row.name), shared_named_native(row.fn, row.name, row.length));
  // ECMA-262 §23.2.3.39, .41: one function is "values" and @@iterator;
  // §23.2.3.35: toString is Array.prototype.toString itself.
  Value values_fn = shared_named_native(ta_values, "values", 0);
  add_hidden(m, "values", values_fn);
  add_hidden(m, "@@iterator", values_fn);
  add_hidden(m, "toString", array_method_native("toString"));
  return Value::object_from_pairs(std::move(m));
}

Value make_abstract_constructor(const Value& prototype) {
  std::vector<std::pair<std::string, Value>> m = {
      {"__construct__", shared_native(abstract_constructor)},
      {"__call__", shared_native(abstract_constructor)},
  };
  add_hidden(m, "from", shared_named_native(typed_array_from, "from", 1));
  add_hidden(m, "of", shared_named_native(typed_array_of, "of", 0));
  add_hidden(m, "__get_@@species", shared_named_native(get_species, "get [Symbol.species]", 0));
  // The species read answers the constructor read from, down a class chain too.
  m.emplace_back("__species_self__", Value::boolean(true));
  Value ctor = Value::object_from_pairs(std::move(m));
  define_data_property(ctor, "length", Value::number(0), false, true);
  define_data_property(ctor, "name", Value::from_str("TypedArray"), false, true);
  set_property(ctor, "prototype", prototype);
  for (const char* mark : {"__nonenum_prototype", "__nonwritable_prototype", "__noconf_prototype__"})
    set_property(ctor, mark, Value::boolean(true));
  define_data_property(prototype, "constructor", ctor, false, false);
  return ctor;
}

}  // namespace
}  // namespace typed_array_methods

Completion typed_array_element_value(TypedArrayKind kind, const Value& v) {
  if (kind >= TypedArrayKind::BigInt64) return to_bigint(v);
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, d)) return *thrown;
  return Completion::normal(Value::number(d));
}

void link_typed_array_constructors(const Value* constructors, size_t count) {
  Value abstract_prototype = typed_array_methods::make_abstract_prototype();
  Value abstract = typed_array_methods::make_abstract_constructor(abstract_prototype);
  for (size_t i = 0; i < count; ++i) {
    const Value& ctor = constructors[i];
    auto kind = static_cast<TypedArrayKind>(i);
    Value bytes = typed_array_methods::num(typed_array_element_size(kind));
    // ECMA-262 §23.2.6, §23.2.7: BYTES_PER_ELEMENT is neither writable,
    // enumerable nor configurable, on the constructor and its prototype.
    Value prototype = Value::object_from_pairs({{"__proto_override__", abstract_prototype}});
    for (const Value& holder : {ctor, prototype}) {
      set_property(holder, "BYTES_PER_ELEMENT", bytes);
      for (const char* mark : {"__nonenum_BYTES_PER_ELEMENT", "__nonwritable_BYTES_PER_ELEMENT",
                               "__noconf_BYTES_PER_ELEMENT__"})
        set_property(holder, mark, Value::boolean(true));
    }
    define_data_property(prototype, "constructor", ctor, false, false);
    set_property(ctor, "prototype", prototype);
    set_property(ctor, "__proto_override__", abstract);
    set_property(ctor, "__species_self__", Value::boolean(true));
    if (kind == TypedArrayKind::Uint8) install_uint8_array_base64(ctor, prototype);
  }
}

}  // namespace js
