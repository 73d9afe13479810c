// The array methods over any receiver (ECMA-262 §23.1.3): the algorithms as
// the standard writes them, through ToObject, LengthOfArrayLike, HasProperty,
// Get, Set and DeletePropertyOrThrow, so array-like objects, wrapped
// primitives, proxies and accessors see exactly the reads and writes the
// standard makes. Dense Arrays take the element-list paths of
// array_methods.cpp; the methods those do not cover run here for them too.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builtins/array_generic.h"
#include "builtins/argument_conversions.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace array_generic {

// 2^53 - 1: the largest length an array-like may report (ECMA-262 §7.1.20 ToLength).
constexpr double kMaxSafeLength = 9007199254740991.0;
// The deepest nesting flat and flatMap open.
constexpr size_t kMaxFlattenDepth = size_t{1} << 20;

// Formats the integer directly, so a large position keeps every digit: 9007199254740990 becomes
// that same text, with no detour through a double.
std::string index_key(uint64_t k) { return std::to_string(k); }

Completion type_error(std::string_view text) { return throw_error("TypeError: " + std::string(text)); }

// ToObject of the receiver (ECMA-262 §7.1.18).
Completion receiver_object(const Value& self, std::string_view method) {
  // `method` is used for this text alone; "at" gives "Array.prototype.at called on null or
  // undefined".
  if (self.is_nullish())
    return type_error("Array.prototype." + std::string(method) + " called on null or undefined");
  // Objects, arrays and functions pass through as they are, so methods that write, such as push or
  // reverse, change the caller's own object. Other values are wrapped in a new object.
  if (self.is_object() || self.is_array() || self.is_function()) return Completion::normal(self);
  return Completion::normal(box_primitive(self));
}

// ToIntegerOrInfinity (ECMA-262 §7.1.5): may run the value's valueOf.
Completion to_integer(Vm&, const Value& v, double& out) {
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, d)) return *thrown;
  // `d != d` holds for NaN alone, which becomes 0. Adding 0.0 turns a negative zero into a
  // positive one: -0.5 truncates to -0.0 and ends as 0.0. Infinities pass through, so callers must
  // clamp before they cast to an integer.
  out = d != d ? 0 : std::trunc(d) + 0.0;
  return Completion::normal(Value());
}

// A relative position clamped into 0..len (the start and end arguments of
// slice, fill, copyWithin and splice); an undefined argument gives `absent`.
Completion relative_position(Vm& vm, const Value& v, uint64_t len, uint64_t absent, uint64_t& out) {
  if (v.is_undefined()) {
    out = absent;
    return Completion::normal(Value());
  }
  double d = 0;
  if (Completion c = to_integer(vm, v, d); c.thrown) return c;
  auto n = static_cast<double>(len);
  // With a length of 5, -2 gives 3, -9 gives 0 and 7 gives 5. The clamp has to precede the cast,
  // since converting a negative or infinite double to uint64_t is undefined in C++.
  d = d < 0 ? std::max(n + d, 0.0) : std::min(d, n);
  out = static_cast<uint64_t>(d);
  return Completion::normal(Value());
}

// `out` is set only on success, so a caller has to look at the completion first. The test can run
// script, such as a proxy's trap, and can therefore throw or change the object between two
// positions.
Completion has_at(Vm& vm, const Value& o, uint64_t k, bool& out) {
  // A typed array's elements are its bytes, not properties.
  if (o.is_object() && typed_array_info(o).kind != TypedArrayKind::None) {
    out = typed_array_get_index(o, Value::number(static_cast<double>(k))).has_value();
    return Completion::normal(Value());
  }
  Completion c = in_operator(vm, Value::number(static_cast<double>(k)), o);
  if (c.thrown) return c;
  out = c.value.to_boolean();
  return Completion::normal(Value());
}
// Element reads and writes go through the interpreter's index access, which
// knows an Array's element list as well as any object's properties.
Completion get_at(Vm& vm, const Value& o, uint64_t k) {
  return read_index(vm, o, Value::number(static_cast<double>(k)));
}
// HasProperty, then Get when the element is there (undefined when not).
Completion get_if_present(Vm& vm, const Value& o, uint64_t k, bool& present) {
  // The presence test and the read are two separate steps that script can observe. When the
  // element is missing the value is undefined, so callers must go by `present` to tell a hole from
  // a stored undefined.
  if (Completion c = has_at(vm, o, k, present); c.thrown) return c;
  if (!present) return Completion::normal(Value());
  return get_at(vm, o, k);
}
Completion set_at(Vm& vm, const Value& o, std::string_view key, const Value& v) {
  // Set(O, key, v, true) of a String wrapper's own read-only key throws.
  if (is_string_wrapper_own_key(o, key))
    return type_error("Cannot assign to read only property '" + std::string(key) + "' of object '[object String]'");
  // The length is not an index, so it takes the named member write; everything else goes to the
  // index write. Both ask for strict behaviour, where a refused write throws.
  if (key == "length") return write_member(vm, o, key, v, {}, true);
  return write_index(vm, o, Value::from_str(key), v, true);
}
Completion delete_at(const Value& o, std::string_view key) {
  Completion c = delete_member(o, key);
  if (c.thrown) return c;
  // A refused deletion arrives as false, not as a throw, and is turned into the TypeError here.
  // Without this, methods such as pop would go on and shorten the length over an element that is
  // still there.
  if (!c.value.to_boolean()) return type_error("Cannot delete property '" + std::string(key) + "'");
  return Completion::normal(Value());
}
Completion set_length(Vm& vm, const Value& o, uint64_t len) {
  return set_at(vm, o, "length", Value::number(static_cast<double>(len)));
}

// A new Array of `n` elements for a result the standard builds with
// ArrayCreate: refused past the element-list cap.
Completion new_result(uint64_t n, std::vector<Value>& out) {
  // An array-like may report a length up to 2^53 - 1 without holding anything, so the cap is
  // tested before memory is taken and before the value is narrowed to size_t.
  if (n > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  out.assign(static_cast<size_t>(n), Value());
  return Completion::normal(Value());
}
Completion grow_result(std::vector<Value>& out, Value v) {
  // The size is tested before the append, so the list can reach the cap but not pass it.
  if (out.size() >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  out.push_back(std::move(v));
  return Completion::normal(Value());
}

Completion call_callback(Vm& vm, const Value& fn, const Value& this_arg, std::initializer_list<Value> args) {
  // The pointer refers to the argument list's temporary storage, which lasts until the caller's
  // full expression ends. It is valid during the call and must not be kept after it.
  return call_function(vm, fn, this_arg, args.begin(), args.size());
}

// Callers run this before their loop, so a bad callback throws even when there is no element to
// visit: an empty array's map(undefined) is a TypeError.
Completion require_callable(const Value& fn) {
  if (is_callable(fn)) return Completion::normal(Value());
  return type_error(fn.to_string() + " is not a function");
}

// Leaves the enclosing function or lambda with the thrown completion, so it fits only where a
// Completion is returned. Inside a lambda it ends the lambda alone, and the outer code has to
// check that result in turn. The do/while form makes it a single statement, usable in an unbraced
// if/else. A successful completion's value is dropped, so steps whose value is needed are written
// out.
#define JS_TRY(expr)                                  \
  do {                                                \
    if (Completion c_ = (expr); c_.thrown) return c_; \
  } while (0)

// ArraySpeciesCreate (ECMA-262 §10.4.2.3): the object a species constructor
// made for a result of `length`, or undefined when the result is a new Array
// (the receiver is no array, or its species is Array or undefined).
Completion species_create(Vm& vm, const Value& o, uint64_t length) {
  bool is_array = false;
  JS_TRY(is_array_seen_through(o, is_array));
  if (!is_array) return Completion::normal(Value());
  Completion c = read_member(vm, o, "constructor");
  if (c.thrown) return c;
  Value ctor = std::move(c.value);
  // Only an object or a function is asked for its species. A primitive constructor property, say
  // the number 5, keeps its value and ends in the TypeError below, while undefined selects a plain
  // Array.
  if (ctor.is_object() || ctor.is_function()) {
    Completion s = read_member(vm, ctor, "@@species");
    if (s.thrown) return s;
    // A null species counts as undefined, and both lead to a plain Array.
    ctor = s.value.is_null() ? Value() : std::move(s.value);
  }
  // The marker is tested as an own property, so a subclass that inherits from Array does not match
  // it and is constructed through its species.
  if (ctor.is_undefined() || (ctor.is_object() && has_own(ctor, "__intrinsic_array__")))
    return Completion::normal(Value());
  if (!is_constructor(ctor)) return type_error("object.constructor[Symbol.species] is not a constructor");
  Value arg = Value::number(static_cast<double>(length));
  return construct(vm, ctor, &arg, 1, "object.constructor[Symbol.species]");
}

// CreateDataPropertyOrThrow of `target`[k].
Completion define_element(const Value& target, uint64_t k, Value v) {
  // The element is defined, not assigned, so a setter or a read-only property on the target's
  // prototype chain has no say. All three attributes are set to true, as on an element of an
  // ordinary array.
  GivenDescriptor d;
  d.value = std::move(v);
  d.writable = d.enumerable = d.configurable = true;
  return define_own_property(target, index_key(k), d, true);
}

// The result of a method that builds its answer with ArraySpeciesCreate:
// a new Array of `out`, or `out` defined into the species object (only the
// positions `present` marks, when given) and its length set when asked.
Completion species_result(Vm& vm, const Value& target, std::vector<Value> out, const std::vector<bool>* present,
                          bool set_len) {
  // An undefined target is how species_create reports that a plain Array is wanted.
  if (target.is_undefined()) {
    // The positions no element was defined at stay holes.
    Value made = Value::new_array(std::move(out));
    // For marks {true, false, true} the array keeps its length of 3 and position 1 becomes a hole.
    // A null `present` means that every position counts as defined.
    if (present)
      for (size_t k = 0; k < present->size(); ++k)
        if (!(*present)[k]) mark_array_holes(*made.array_data(), k, k + 1);
    return Completion::normal(std::move(made));
  }
  for (size_t k = 0; k < out.size(); ++k) {
    if (present && !(*present)[k]) continue;
    JS_TRY(define_element(target, k, std::move(out[k])));
  }
  // Defined elements alone may leave the length too short: when the last positions are holes
  // nothing is written there. slice and concat ask for this write for that reason.
  if (set_len) JS_TRY(set_length(vm, target, out.size()));
  return Completion::normal(target);
}

// The receiver as an object with its length: the opening of every method.
struct Receiver {
  // The length is read once, before the first element. A callback that appends to the object does
  // not lengthen the walk, and one that removes elements leaves positions that read as missing.
  Value o;
  uint64_t len = 0;
};
// The conversion to an object comes first, then the length, whose getter may run script and throw.
// `r.len` is meaningful only when the completion returned is not a throw.
Completion open_receiver(Vm& vm, const Value& self, std::string_view method, Receiver& r) {
  Completion o = receiver_object(self, method);
  if (o.thrown) return o;
  r.o = std::move(o.value);
  return length_of_any_array_like(vm, r.o, r.len);
}

// Exact for the positions used here, since lengths and indices stay within 2^53 - 1, where a
// double represents each integer.
Value num(uint64_t k) { return Value::number(static_cast<double>(k)); }

}  // namespace array_generic

using namespace array_generic;

Completion generic_array_arm(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  // The table is indexed by the numeric value of the IntrinsicId, so its order has to follow the
  // enumerators. It serves error texts only; an id beyond the table reads as "method", and join is
  // tested apart.
  const char* names[] = {"map",  "filter", "forEach",  "reduce",  "some",        "every",    "find",
                         "findIndex", "sort", "toSorted", "flatMap", "reduceRight", "findLast", "findLastIndex"};
  auto idv = static_cast<size_t>(id);
  std::string_view method = id == IntrinsicId::ArrayJoin ? "join" : idv < std::size(names) ? names[idv] : "method";
  Receiver r;
  JS_TRY(open_receiver(vm, self, method, r));
  const Value& o = r.o;
  const uint64_t len = r.len;
  const Value& fn = arg_at(args, argc, 0);
  const Value& this_arg = arg_at(args, argc, 1);
  switch (id) {
    case IntrinsicId::ForEach:
    case IntrinsicId::Map:
    case IntrinsicId::Filter:
    case IntrinsicId::Some:
    case IntrinsicId::Every: {
      JS_TRY(require_callable(fn));
      Value target;
      std::vector<bool> present_at;
      // The result object is made before the first callback. Map passes the length because it
      // fills that many positions; filter passes 0 because the number of kept elements is not yet
      // known.
      if (id == IntrinsicId::Map || id == IntrinsicId::Filter) {
        Completion made = species_create(vm, o, id == IntrinsicId::Map ? len : 0);
        if (made.thrown) return made;
        target = std::move(made.value);
      }
      std::vector<Value> out;
      if (id == IntrinsicId::Map) JS_TRY(new_result(len, out));
      if (id == IntrinsicId::Map) present_at.assign(out.size(), false);
      for (uint64_t k = 0; k < len; ++k) {
        bool present = false;
        Completion v = get_if_present(vm, o, k, present);
        if (v.thrown) return v;
        // A hole does not reach the callback. For map its mark in `present_at` stays false, so the
        // result has a hole at the same position.
        if (!present) continue;
        Completion res = call_callback(vm, fn, this_arg, {v.value, num(k), o});
        if (res.thrown) return res;
        switch (id) {
          case IntrinsicId::Map:
            out[static_cast<size_t>(k)] = std::move(res.value);
            if (!present_at.empty()) present_at[static_cast<size_t>(k)] = true;
            break;
          case IntrinsicId::Filter:
            // The value kept is the one read before the callback ran, so a callback that
            // overwrites the element does not alter the result. The move is sound because the
            // argument list held a copy.
            if (res.value.to_boolean()) JS_TRY(grow_result(out, std::move(v.value)));
            break;
          case IntrinsicId::Some:
            if (res.value.to_boolean()) return Completion::normal(Value::boolean(true));
            break;
          case IntrinsicId::Every:
            if (!res.value.to_boolean()) return Completion::normal(Value::boolean(false));
            break;
          default: break;
        }
      }
      // Reached when no element decided the answer, so an empty receiver gives false for some and
      // true for every.
      if (id == IntrinsicId::Some) return Completion::normal(Value::boolean(false));
      if (id == IntrinsicId::Every) return Completion::normal(Value::boolean(true));
      if (id == IntrinsicId::ForEach) return Completion::normal(Value());
      // Filter leaves `present_at` empty, as its result is dense, and so does map over length 0;
      // both pass null.
      return species_result(vm, target, std::move(out), present_at.empty() ? nullptr : &present_at, false);
    }
    case IntrinsicId::Find:
    case IntrinsicId::FindIndex:
    case IntrinsicId::FindLast:
    case IntrinsicId::FindLastIndex: {
      JS_TRY(require_callable(fn));
      bool backwards = id == IntrinsicId::FindLast || id == IntrinsicId::FindLastIndex;
      bool wants_index = id == IntrinsicId::FindIndex || id == IntrinsicId::FindLastIndex;
      for (uint64_t step = 0; step < len; ++step) {
        // `step` counts up in both directions, which keeps the unsigned index from running below
        // zero. With a length of 4 the backward walk visits 3, 2, 1, 0.
        uint64_t k = backwards ? len - 1 - step : step;
        // There is no presence test here, unlike in the forEach group: a hole is read as undefined
        // and handed to the callback.
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        Completion res = call_callback(vm, fn, this_arg, {v.value, num(k), o});
        if (res.thrown) return res;
        if (res.value.to_boolean()) return Completion::normal(wants_index ? num(k) : std::move(v.value));
      }
      return Completion::normal(wants_index ? Value::number(-1) : Value());
    }
    case IntrinsicId::Reduce:
    case IntrinsicId::ReduceRight: {
      JS_TRY(require_callable(fn));
      bool right = id == IntrinsicId::ReduceRight;
      uint64_t step = 0;
      Value acc;
      // The argument count decides, not the value, so an explicit undefined is a valid starting
      // value.
      if (argc >= 2) {
        acc = args[1];
      } else {
        bool found = false;
        // The increment still runs after the seed is found, so `step` already stands past it for
        // the main loop. For reduceRight over three dense elements the seed is position 2 and the
        // loop goes on at 1.
        for (; step < len && !found; ++step) {
          uint64_t k = right ? len - 1 - step : step;
          JS_TRY(has_at(vm, o, k, found));
          if (found) {
            Completion v = get_at(vm, o, k);
            if (v.thrown) return v;
            acc = std::move(v.value);
          }
        }
        // Also reached when the length is above zero but each position is a hole.
        if (!found) return type_error("Reduce of empty array with no initial value");
      }
      for (; step < len; ++step) {
        uint64_t k = right ? len - 1 - step : step;
        bool present = false;
        Completion v = get_if_present(vm, o, k, present);
        if (v.thrown) return v;
        if (!present) continue;
        Completion res = call_callback(vm, fn, Value(), {acc, v.value, num(k), o});
        if (res.thrown) return res;
        acc = std::move(res.value);
      }
      return Completion::normal(std::move(acc));
    }
    case IntrinsicId::FlatMap: {
      JS_TRY(require_callable(fn));
      Completion target = species_create(vm, o, 0);
      if (target.thrown) return target;
      std::vector<Value> out;
      for (uint64_t k = 0; k < len; ++k) {
        bool present = false;
        Completion v = get_if_present(vm, o, k, present);
        if (v.thrown) return v;
        if (!present) continue;
        Completion res = call_callback(vm, fn, this_arg, {v.value, num(k), o});
        if (res.thrown) return res;
        // A depth of 1 opens the callback's result but not the arrays inside it: a returned [1,
        // [2]] contributes 1 and [2]. A result that is not an array is appended as it is.
        JS_TRY(flatten_into(vm, res.value, 1, out));
      }
      return species_result(vm, target.value, std::move(out), nullptr, false);
    }
    case IntrinsicId::ArrayJoin: {
      std::string sep = ",";
      if (!fn.is_undefined()) {
        // The separator is converted once, before the first element is read, because the
        // conversion may run script.
        Completion s = coerce_to_string(vm, fn);
        if (s.thrown) return s;
        sep = s.value.to_string();
      }
      std::string text;
      for (uint64_t k = 0; k < len; ++k) {
        // The separator is added before the test for null and undefined, so such elements still
        // take a place: [1, null, 2] becomes "1,,2".
        if (k) text += sep;
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        if (v.value.is_nullish()) continue;
        Completion s = coerce_to_string(vm, v.value);
        if (s.thrown) return s;
        s.value.to_string(text);
        if (text.size() > (size_t{1} << 30)) return throw_error("RangeError: Invalid string length");
      }
      return Completion::normal(Value::from_string(std::move(text)));
    }
    case IntrinsicId::Sort:
    case IntrinsicId::ToSorted: {
      if (!fn.is_undefined() && !is_callable(fn))
        return type_error("The comparison function must be either a function or undefined");
      std::vector<Value> items;
      for (uint64_t k = 0; k < len; ++k) {
        // toSorted begins with `present` true and thus skips the presence test: its holes are read
        // as undefined and the result is dense. sort leaves holes out of `items`.
        bool present = id == IntrinsicId::ToSorted;
        if (!present) JS_TRY(has_at(vm, o, k, present));
        if (!present) continue;
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        JS_TRY(grow_result(items, std::move(v.value)));
      }
      Completion error;
      // Sorting works on the collected copy. When it fails, `error` holds the completion to
      // return, and the receiver has not been written to.
      if (!sort_array_values(vm, items, fn, error)) return error;
      if (id == IntrinsicId::ToSorted) return Completion::normal(Value::new_array(std::move(items)));
      uint64_t k = 0;
      // `k` carries over from this loop to the next. For [3, , 1] two items are written to
      // positions 0 and 1 and position 2 is deleted, so the holes end up last.
      for (; k < items.size(); ++k) JS_TRY(set_at(vm, o, index_key(k), items[k]));
      for (; k < len; ++k) JS_TRY(delete_at(o, index_key(k)));
      return Completion::normal(o);
    }
    default: return throw_error("array method called on non-array");
  }
}

// FlattenIntoArray (ECMA-262 §23.1.3.13.1) with an explicit stack: each
// frame is one source being walked; a cyclic or deeply nested source stops at
// the element-list cap (elements and opened sources counted together).
Completion flatten_into(Vm& vm, const Value& source, double depth, std::vector<Value>& out) {
  // `source` is a copy of the value, so it remains usable however the stack changes. `next` is the
  // position still to be read, `len` the length at opening, and `depth` says how many more levels
  // the elements of this source may open.
  struct Frame {
    Value source;
    uint64_t len = 0, next = 0;
    double depth = 0;
  };
  auto spreads = [&](const Value& v, double d, bool& yes) -> Completion {
    yes = false;
    // With no depth left the value is not examined at all. The depth is a double so that Infinity
    // works: subtracting 1 leaves it infinite.
    if (d <= 0) return Completion::normal(Value());
    return is_array_seen_through(v, yes);
  };
  bool open = false;
  JS_TRY(spreads(source, depth, open));
  if (!open) return grow_result(out, source);
  std::vector<Frame> stack;
  // Counts each source ever opened and does not go down when one is finished. Nested empty arrays,
  // which add nothing to the result, thus still move towards the cap.
  uint64_t opened = 0;
  auto push_frame = [&](const Value& v, double d) -> Completion {
    // A cyclic source never ends: the open sources are bounded too, so the
    // stack stays small (2^20 levels) while the result may reach its cap.
    if (++opened + out.size() > kMaxArrayLength || stack.size() >= kMaxFlattenDepth)
      return throw_error("RangeError: Invalid array length");
    Frame f{v, 0, 0, d};
    // The length may come from a getter that throws; the macro then leaves this lambda, and the
    // JS_TRY around the call passes the throw on.
    JS_TRY(length_of_any_array_like(vm, v, f.len));
    stack.push_back(std::move(f));
    return Completion::normal(Value());
  };
  JS_TRY(push_frame(source, depth - 1));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.len) {
      // `top` dangles once the frame is popped, so the loop starts over at once.
      stack.pop_back();
      continue;
    }
    // The position advances and the source and depth are copied before anything is pushed.
    // push_frame may reallocate the stack, which would leave `top` dangling, and the frame must
    // resume behind the nested source when it is on top again.
    uint64_t k = top.next++;
    Value from = top.source;
    double d = top.depth;
    Value element;
    if (from.is_array() && !from.array_data()->holes) {
      // The element list is fetched afresh for each element, because script run by a nested source
      // may have shortened it since; a position past its end is then skipped.
      const auto& items = from.array_data()->items;
      if (k >= items.size()) continue;
      element = items[static_cast<size_t>(k)];
    } else {
      bool present = false;
      Completion v = get_if_present(vm, from, k, present);
      if (v.thrown) return v;
      if (!present) continue;
      element = std::move(v.value);
    }
    JS_TRY(spreads(element, d, open));
    if (open) JS_TRY(push_frame(element, d - 1));
    else JS_TRY(grow_result(out, std::move(element)));
  }
  return Completion::normal(Value());
}

Completion generic_array_native(std::string_view name, const Value& self, const Value* args, size_t argc) {
  Vm* vmp = current_vm();
  if (!vmp) return throw_error("no script is running");
  Vm& vm = *vmp;
  Receiver r;
  // The receiver is opened before the name is matched, so the branches share one object and one
  // length, and the name doubles as the method in the error text.
  JS_TRY(open_receiver(vm, self, name, r));
  const Value& o = r.o;
  const uint64_t len = r.len;
  const Value& a0 = arg_at(args, argc, 0);
  const Value& a1 = arg_at(args, argc, 1);
  const Value& a2 = arg_at(args, argc, 2);
  if (name == "indexOf" || name == "includes") {
    bool includes = name == "includes";
    // Returns before the start argument is converted, so its valueOf does not run on an empty
    // receiver.
    if (len == 0) return Completion::normal(includes ? Value::boolean(false) : Value::number(-1));
    double n = 0;
    JS_TRY(to_integer(vm, a1, n));
    auto flen = static_cast<double>(len);
    if (n >= flen) return Completion::normal(includes ? Value::boolean(false) : Value::number(-1));
    // With a length of 5, a start of -2 begins at 3 and -9 begins at 0. Positive infinity has
    // already left above, so the cast below gets a value within the length.
    double start = n >= 0 ? n : std::max(flen + n, 0.0);
    for (auto k = static_cast<uint64_t>(start); k < len; ++k) {
      // indexOf skips holes, whereas includes reads them as undefined and can find them. The
      // comparisons differ too: [NaN].includes(NaN) is true while [NaN].indexOf(NaN) is -1.
      if (!includes) {
        bool present = false;
        JS_TRY(has_at(vm, o, k, present));
        if (!present) continue;
      }
      Completion v = get_at(vm, o, k);
      if (v.thrown) return v;
      if (includes ? same_value_zero(v.value, a0) : strict_equals(v.value, a0))
        return Completion::normal(includes ? Value::boolean(true) : num(k));
    }
    return Completion::normal(includes ? Value::boolean(false) : Value::number(-1));
  }
  if (name == "lastIndexOf") {
    if (len == 0) return Completion::normal(Value::number(-1));
    double n = static_cast<double>(len) - 1;
    // The argument count decides here: left out, the search begins at the last element; an
    // explicit undefined converts to 0 and tests the first position alone.
    if (argc > 1) JS_TRY(to_integer(vm, a1, n));
    double start = n >= 0 ? std::min(n, static_cast<double>(len) - 1) : static_cast<double>(len) + n;
    if (start < 0) return Completion::normal(Value::number(-1));
    // Starts one above and decrements within the condition, so a start of 2 visits 2, 1, 0 and
    // stops without the unsigned index wrapping.
    for (auto k = static_cast<uint64_t>(start) + 1; k-- > 0;) {
      bool present = false;
      Completion v = get_if_present(vm, o, k, present);
      if (v.thrown) return v;
      if (!present) continue;
      if (strict_equals(v.value, a0)) return Completion::normal(num(k));
    }
    return Completion::normal(Value::number(-1));
  }
  if (name == "at") {
    double n = 0;
    JS_TRY(to_integer(vm, a0, n));
    // With a length of 4, -1 reads position 3, while -5 gives -1 and so undefined. The range test
    // on the double comes before the cast.
    double k = n >= 0 ? n : static_cast<double>(len) + n;
    if (k < 0 || k >= static_cast<double>(len)) return Completion::normal(Value());
    return get_at(vm, o, static_cast<uint64_t>(k));
  }
  if (name == "push") {
    // The total is tested before the first write, so a refused push leaves the object unchanged.
    if (static_cast<double>(len) + static_cast<double>(argc) > kMaxSafeLength)
      return type_error("Pushing " + std::to_string(argc) + " elements on an array-like of length " +
                        std::to_string(len) + " is disallowed, as the total surpasses 2**53-1");
    for (size_t i = 0; i < argc; ++i) JS_TRY(set_at(vm, o, index_key(len + i), args[i]));
    // The length is written even when no argument was given. With a length of 3 and two arguments,
    // keys 3 and 4 are set and the length becomes 5.
    JS_TRY(set_length(vm, o, len + argc));
    return Completion::normal(num(len + argc));
  }
  if (name == "pop") {
    if (len == 0) {
      // An empty receiver still gets its length written, so an object without a length property
      // ends up with a length of 0.
      JS_TRY(set_length(vm, o, 0));
      return Completion::normal(Value());
    }
    Completion v = get_at(vm, o, len - 1);
    if (v.thrown) return v;
    // The value is already in `v`, so the element can be removed. Deleting before the length
    // shrinks matters for array-likes, whose elements do not vanish with a smaller length.
    JS_TRY(delete_at(o, index_key(len - 1)));
    JS_TRY(set_length(vm, o, len - 1));
    return v;
  }
  if (name == "shift") {
    if (len == 0) {
      JS_TRY(set_length(vm, o, 0));
      return Completion::normal(Value());
    }
    Completion first = get_at(vm, o, 0);
    if (first.thrown) return first;
    // Going upwards means that each position is read before its upper neighbour moves into it.
    // Holes move as deletions: [a, , c] loses position 0, c moves to 1, then the old last position
    // is deleted and the length becomes 2.
    for (uint64_t k = 1; k < len; ++k) {
      bool present = false;
      JS_TRY(has_at(vm, o, k, present));
      if (present) {
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        JS_TRY(set_at(vm, o, index_key(k - 1), v.value));
      } else {
        JS_TRY(delete_at(o, index_key(k - 1)));
      }
    }
    JS_TRY(delete_at(o, index_key(len - 1)));
    JS_TRY(set_length(vm, o, len - 1));
    return first;
  }
  if (name == "unshift") {
    // Without arguments nothing moves, but the length is still written and returned below.
    if (argc) {
      if (static_cast<double>(len) + static_cast<double>(argc) > kMaxSafeLength)
        return type_error("Unshift on an array-like past 2**53-1 elements is disallowed");
      // Runs from the end down, since moving up from the front would overwrite unread elements.
      // With a length of 3 and two arguments the moves are 2 to 4, 1 to 3 and 0 to 2, which frees
      // positions 0 and 1.
      for (uint64_t k = len; k > 0; --k) {
        bool present = false;
        JS_TRY(has_at(vm, o, k - 1, present));
        std::string to = index_key(k - 1 + argc);
        if (present) {
          Completion v = get_at(vm, o, k - 1);
          if (v.thrown) return v;
          JS_TRY(set_at(vm, o, to, v.value));
        } else {
          JS_TRY(delete_at(o, to));
        }
      }
      for (size_t i = 0; i < argc; ++i) JS_TRY(set_at(vm, o, index_key(i), args[i]));
    }
    JS_TRY(set_length(vm, o, len + argc));
    return Completion::normal(num(len + argc));
  }
  if (name == "slice") {
    uint64_t start = 0, end = 0;
    JS_TRY(relative_position(vm, a0, len, 0, start));
    JS_TRY(relative_position(vm, a1, len, len, end));
    // The comparison guards the unsigned subtraction: slice(3, 1) would wrap to a huge count, but
    // gives 0 here, and the copy loop does not run.
    Completion target = species_create(vm, o, end > start ? end - start : 0);
    if (target.thrown) return target;
    std::vector<Value> out;
    JS_TRY(new_result(end > start ? end - start : 0, out));
    std::vector<bool> present_at(out.size(), false);
    for (uint64_t k = start; k < end; ++k) {
      bool present = false;
      Completion v = get_if_present(vm, o, k, present);
      if (v.thrown) return v;
      if (!present) continue;
      out[static_cast<size_t>(k - start)] = std::move(v.value);
      if (!present_at.empty()) present_at[static_cast<size_t>(k - start)] = true;
    }
    // The length is set explicitly because a slice that ends in holes defines nothing at its last
    // positions.
    return species_result(vm, target.value, std::move(out), present_at.empty() ? nullptr : &present_at, true);
  }
  if (name == "splice" || name == "toSpliced") {
    bool copy = name == "toSpliced";
    uint64_t start = 0;
    JS_TRY(relative_position(vm, a0, len, 0, start));
    uint64_t skip = 0;
    // A start alone removes everything from there on, while no argument at all removes nothing. An
    // explicit undefined as the second argument converts to 0 and also removes nothing.
    if (argc == 1) {
      skip = len - start;
    } else if (argc > 1) {
      double d = 0;
      JS_TRY(to_integer(vm, a1, d));
      // The clamp works on the double, so negative and infinite counts are brought into range
      // before the cast.
      skip = static_cast<uint64_t>(std::clamp(d, 0.0, static_cast<double>(len - start)));
    }
    size_t insert = argc > 2 ? argc - 2 : 0;
    // Computed in double, so the limit is tested ahead of any change. A length of 5 with 2 removed
    // and 3 inserted gives 6.
    double new_len = static_cast<double>(len) + static_cast<double>(insert) - static_cast<double>(skip);
    if (new_len > kMaxSafeLength) return type_error("Invalid array length");
    if (copy) {
      std::vector<Value> out;
      JS_TRY(new_result(static_cast<uint64_t>(new_len), out));
      size_t at = 0;
      for (uint64_t k = 0; k < start; ++k) {
        // The copy reads without a presence test, so holes become undefined. `at` runs through the
        // head, the inserted values and the tail, and ends equal to the new length; the receiver
        // is not written.
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        out[at++] = std::move(v.value);
      }
      for (size_t i = 0; i < insert; ++i) out[at++] = args[2 + i];
      for (uint64_t k = start + skip; k < len; ++k) {
        Completion v = get_at(vm, o, k);
        if (v.thrown) return v;
        out[at++] = std::move(v.value);
      }
      return Completion::normal(Value::new_array(std::move(out)));
    }
    Completion target = species_create(vm, o, skip);
    if (target.thrown) return target;
    std::vector<Value> removed;
    JS_TRY(new_result(skip, removed));
    std::vector<bool> removed_present(removed.size(), false);
    for (uint64_t k = 0; k < skip; ++k) {
      bool present = false;
      Completion v = get_if_present(vm, o, start + k, present);
      if (v.thrown) return v;
      if (!present) continue;
      // The value goes to the species object first and is moved into `removed` afterwards; in the
      // other order an empty value would be defined.
      if (!target.value.is_undefined()) JS_TRY(define_element(target.value, k, v.value));
      removed[static_cast<size_t>(k)] = std::move(v.value);
      removed_present[static_cast<size_t>(k)] = true;
    }
    if (!target.value.is_undefined()) JS_TRY(set_length(vm, target.value, skip));
    auto move_element = [&](uint64_t from, uint64_t to) -> Completion {
      bool present = false;
      JS_TRY(has_at(vm, o, from, present));
      // A missing source is carried over as a deletion, so that a hole stays a hole and no old
      // value remains at the destination.
      if (!present) return delete_at(o, index_key(to));
      Completion v = get_at(vm, o, from);
      if (v.thrown) return v;
      return set_at(vm, o, index_key(to), v.value);
    };
    if (insert < skip) {
      // The tail moves down, so the walk goes up. With length 5, start 1, 2 removed and 1
      // inserted, position 3 goes to 2 and 4 to 3; the next loop then deletes key 4, which lies
      // past the new end.
      for (uint64_t k = start; k < len - skip; ++k) JS_TRY(move_element(k + skip, k + insert));
      for (uint64_t k = len; k > len - skip + insert; --k) JS_TRY(delete_at(o, index_key(k - 1)));
    } else if (insert > skip) {
      // The tail moves up, so the walk goes down. With length 5, start 1, 1 removed and 2
      // inserted, the moves are 4 to 5, 3 to 4 and 2 to 3. With equal counts neither branch runs
      // and the new values overwrite the old ones.
      for (uint64_t k = len - skip; k > start; --k) JS_TRY(move_element(k + skip - 1, k + insert - 1));
    }
    for (size_t i = 0; i < insert; ++i) JS_TRY(set_at(vm, o, index_key(start + i), args[2 + i]));
    JS_TRY(set_length(vm, o, static_cast<uint64_t>(new_len)));
    if (!target.value.is_undefined()) return target;
    return species_result(vm, Value(), std::move(removed), &removed_present, false);
  }
  if (name == "reverse") {
    // Swaps pairs from the ends inwards; with an odd length the middle element is left alone.
    for (uint64_t lower = 0; lower < len / 2; ++lower) {
      uint64_t upper = len - 1 - lower;
      bool has_lower = false, has_upper = false;
      JS_TRY(has_at(vm, o, lower, has_lower));
      Value lv, uv;
      if (has_lower) {
        Completion v = get_at(vm, o, lower);
        if (v.thrown) return v;
        lv = std::move(v.value);
      }
      JS_TRY(has_at(vm, o, upper, has_upper));
      if (has_upper) {
        Completion v = get_at(vm, o, upper);
        if (v.thrown) return v;
        uv = std::move(v.value);
      }
      // Both values have been read by now, so neither write can destroy the other. If just one of
      // the pair exists, it changes sides and its old position is deleted; if neither does,
      // nothing is written.
      if (has_upper) JS_TRY(set_at(vm, o, index_key(lower), uv));
      else if (has_lower) JS_TRY(delete_at(o, index_key(lower)));
      if (has_lower) JS_TRY(set_at(vm, o, index_key(upper), lv));
      else if (has_upper) JS_TRY(delete_at(o, index_key(upper)));
    }
    return Completion::normal(o);
  }
  if (name == "toReversed" || name == "with") {
    std::vector<Value> out;
    JS_TRY(new_result(len, out));
    // The length lies outside the loop's range, so toReversed replaces nothing; with puts a real
    // position here.
    uint64_t replace = len;
    if (name == "with") {
      double n = 0;
      JS_TRY(to_integer(vm, a0, n));
      // With a length of 3, -1 gives 2 and -4 gives -1. Where at would answer undefined for such a
      // position, with throws a RangeError.
      double k = n >= 0 ? n : static_cast<double>(len) + n;
      if (k < 0 || k >= static_cast<double>(len)) return throw_error("RangeError: Invalid index");
      replace = static_cast<uint64_t>(k);
    }
    for (uint64_t k = 0; k < len; ++k) {
      uint64_t from = name == "with" ? k : len - 1 - k;
      // The replaced position is not read from the receiver, so a getter there does not run.
      if (k == replace) {
        out[static_cast<size_t>(k)] = a1;
        continue;
      }
      Completion v = get_at(vm, o, from);
      if (v.thrown) return v;
      out[static_cast<size_t>(k)] = std::move(v.value);
    }
    return Completion::normal(Value::new_array(std::move(out)));
  }
  if (name == "fill") {
    uint64_t start = 0, end = 0;
    JS_TRY(relative_position(vm, a1, len, 0, start));
    JS_TRY(relative_position(vm, a2, len, len, end));
    // The end is clamped to the length, so fill does not extend the receiver. Holes in the range
    // are filled like other positions, and each gets the same value.
    for (uint64_t k = start; k < end; ++k) JS_TRY(set_at(vm, o, index_key(k), a0));
    return Completion::normal(o);
  }
  if (name == "copyWithin") {
    uint64_t to = 0, from = 0, end = 0;
    JS_TRY(relative_position(vm, a0, len, 0, to));
    JS_TRY(relative_position(vm, a1, len, 0, from));
    JS_TRY(relative_position(vm, a2, len, len, end));
    if (end <= from || to >= len) return Completion::normal(o);
    // Limited by the room left behind `to` as well as by the source range, so nothing is written
    // past the length.
    uint64_t count = std::min(end - from, len - to);
    // True when the destination begins inside the source range. With length 5, to 1, from 0 and
    // end 3, the moves run 2 to 3, 1 to 2, 0 to 1; going forwards, the first element would be
    // copied over all three.
    bool backwards = from < to && to < from + count;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t f = backwards ? from + count - 1 - i : from + i;
      uint64_t t = backwards ? to + count - 1 - i : to + i;
      bool present = false;
      JS_TRY(has_at(vm, o, f, present));
      if (present) {
        Completion v = get_at(vm, o, f);
        if (v.thrown) return v;
        JS_TRY(set_at(vm, o, index_key(t), v.value));
      } else {
        JS_TRY(delete_at(o, index_key(t)));
      }
    }
    return Completion::normal(o);
  }
  if (name == "flat") {
    double depth = 1;
    if (!a0.is_undefined()) {
      JS_TRY(to_integer(vm, a0, depth));
      // A negative depth acts like 0, which copies the elements without opening them; holes are
      // dropped even then.
      if (depth < 0) depth = 0;
    }
    Completion target = species_create(vm, o, 0);
    if (target.thrown) return target;
    std::vector<Value> out;
    for (uint64_t k = 0; k < len; ++k) {
      bool present = false;
      Completion v = get_if_present(vm, o, k, present);
      if (v.thrown) return v;
      if (!present) continue;
      // Each element is its own source, so the depth given here counts from the elements and a
      // depth of 1 opens the arrays directly inside the receiver.
      JS_TRY(flatten_into(vm, v.value, depth, out));
    }
    return species_result(vm, target.value, std::move(out), nullptr, false);
  }
  return throw_error("array method called on non-array");
}

// Array.prototype.concat (ECMA-262 §23.1.3.1) with IsConcatSpreadable.
Completion generic_array_concat(const Value& self, const Value* args, size_t argc) {
  Vm* vmp = current_vm();
  if (!vmp) return throw_error("no script is running");
  Vm& vm = *vmp;
  // The length is not read at this point: a receiver that does not spread is appended whole, and
  // its length is not asked for.
  Completion o = receiver_object(self, "concat");
  if (o.thrown) return o;
  Completion target = species_create(vm, o.value, 0);
  if (target.thrown) return target;
  std::vector<Value> out;
  std::vector<size_t> holes;  // the positions of missing elements, which stay holes
  // Position 0 is the receiver and the arguments follow, so both go through the same steps.
  for (size_t i = 0; i <= argc; ++i) {
    const Value& e = i == 0 ? o.value : args[i - 1];
    bool spreads = false;
    if (e.is_object() || e.is_array() || e.is_function()) {
      Completion mark = read_member(vm, e, "@@isConcatSpreadable");
      if (mark.thrown) return mark;
      // A defined marker wins in both directions: false keeps an array whole, and true spreads an
      // array-like object. Primitives skip the question, so a string is appended as one element.
      if (!mark.value.is_undefined()) spreads = mark.value.to_boolean();
      else JS_TRY(is_array_seen_through(e, spreads));
    }
    if (!spreads) {
      JS_TRY(grow_result(out, e));
      continue;
    }
    uint64_t len = 0;
    JS_TRY(length_of_any_array_like(vm, e, len));
    // The sum is tested as a double first. Past that limit the error is a TypeError; between the
    // element-list cap and the limit it is the RangeError below, whose integer sum cannot overflow
    // after this test.
    if (static_cast<double>(out.size()) + static_cast<double>(len) > kMaxSafeLength)
      return type_error("Invalid array length");
    if (out.size() + len > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
    if (e.is_array() && !e.array_data()->holes) {
      const auto& items = e.array_data()->items;
      out.insert(out.end(), items.begin(), items.end());
      continue;
    }
    for (uint64_t k = 0; k < len; ++k) {
      bool present = false;
      JS_TRY(has_at(vm, e, k, present));
      if (!present) {
        // The hole still takes up a position: its index is recorded and a placeholder keeps the
        // later elements at their right places.
        holes.push_back(out.size());
        out.emplace_back();
        continue;
      }
      Completion v = get_at(vm, e, k);
      if (v.thrown) return v;
      out.push_back(std::move(v.value));
    }
  }
  // Built only when a hole was seen; otherwise null tells species_result that each position is
  // defined.
  std::vector<bool> present;
  if (!holes.empty()) {
    present.assign(out.size(), true);
    for (size_t at : holes) present[at] = false;
  }
  return species_result(vm, target.value, std::move(out), holes.empty() ? nullptr : &present, true);
}

#undef JS_TRY

}  // namespace js
