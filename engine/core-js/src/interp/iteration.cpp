// Iteration from native code and the steps of the iteration instructions:
// the iterator protocol of ECMA-262 §7.4 in the engine's own, bounded form
// (a cap on the values of one iterator that is collected; for-of steps and
// closes it through `iter_step` and its lowering).
#include "js/iteration.h"

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "member_access.h"

namespace js {

namespace {


// A list iterator's position as an index ("__gi__"; fractions cut, below 0 and NaN give 0).
size_t list_position(const Value& iterator) {
  double at = get_own(iterator, "__gi__").value_or(Value::number(0)).to_number();
  return at > 0 ? static_cast<size_t>(at) : 0;
}

Completion list_iterator_next(const Value& self, const Value*, size_t) {
  auto items = get_own(self, "__genarr__");
  if (!items || !items->is_array()) return Completion::normal(iter_result_of(Value(), true));
  size_t at = list_position(self);
  const std::vector<Value>& values = items->array_data()->items;
  if (at >= values.size()) {
    // Done for good: a list that grows later is not met again.
    set_property(self, "__genarr__", Value());
    return Completion::normal(iter_result_of(Value(), true));
  }
  Value v = values[at];
  set_property(self, "__gi__", Value::number(static_cast<double>(at + 1)));
  return Completion::normal(iter_result_of(std::move(v), false));
}

void append_characters(std::string_view s, std::vector<Value>& out) {
  size_t pos = 0;
  while (pos < s.size()) {
    size_t start = pos;
    (void)base::utf8_next(s, pos);
    out.push_back(Value::from_str(s.substr(start, pos - start)));
  }
}

// What a native "next" gives, called with no arguments until a truthy "done";
// a throw ends the list quietly.
void drain_native_next(const Value& object, const Value& next, std::vector<Value>& out) {
  NativeFn fn = next.native_fn();
  for (size_t i = 0; i < kNativeNextLimit; ++i) {
    Completion step = fn(object, nullptr, 0);
    if (step.thrown || get_member(step.value, "done").to_boolean()) return;
    out.push_back(get_member(step.value, "value"));
  }
}

}  // namespace

bool owns_native_collection(const Value& v) {
  for (std::string_view slot : {"__genarr__", "__setdata__", "__mapdata__"})
    if (has_own(v, slot)) return true;
  return false;
}

namespace {

bool has_own_generator_next(const Value& v) {
  if (!v.is_object() || !v.props()->generator_linked) return false;
  // A generator object keeps "next" third, where it was made.
  const auto& entries = v.props()->entries;
  if (entries.size() > 2 && entries[2].first == "next") {
    const Value& own = entries[2].second;
    return own.is_heap_kind(HeapKind::Intrinsic) && own.intrinsic_id() == IntrinsicId::GenNext;
  }
  auto next = get_own(v, "next");
  return next && next->is_heap_kind(HeapKind::Intrinsic) && next->intrinsic_id() == IntrinsicId::GenNext;
}

// The table index a generator object keeps first, where it was made.
std::optional<size_t> own_generator_id(const Value& generator) {
  const auto& entries = generator.props()->entries;
  if (entries.empty() || entries[0].first != "__gen_id__" || !entries[0].second.is_number()) return std::nullopt;
  double id = entries[0].second.as_number();
  if (!(id >= 0) || id >= 1.8e19) return std::nullopt;
  return static_cast<size_t>(id);
}

CollectedValues collected_error(Value error) {
  CollectedValues out;
  out.thrown = true;
  out.error = std::move(error);
  return out;
}

}  // namespace

std::vector<Value> iterate_to_vec(const Value& v) {
  std::vector<Value> out;
  if (v.is_str()) {
    append_characters(v.str(), out);
    return out;
  }
  if (v.is_array()) return v.array_data()->items;
  if (!v.is_object()) return out;
  if (auto items = get_own(v, "__genarr__"); items && items->is_array()) {
    const std::vector<Value>& values = items->array_data()->items;
    size_t at = std::min(list_position(v), values.size());
    out.assign(values.begin() + static_cast<ptrdiff_t>(at), values.end());
    // Left exhausted, as its own "next" would leave it.
    set_property(v, "__gi__", Value::number(static_cast<double>(values.size())));
    return out;
  }
  // The stored lists of Set and Map (a URLSearchParams goes by its
  // iterator, which a script may replace and whose pairs are copies). A Map gives each entry
  // as a new [key, value] array (ECMA-262 §24.1.5.2 step 2.b.iii), so that a
  // script changing one leaves the map's keys as they are.
  for (std::string_view slot : {"__setdata__", "__mapdata__"}) {
    if (auto items = get_own(v, slot); items && items->is_array()) {
      const ArrayData& store = *items->array_data();
      ReadBorrow reading(store.borrow);
      if (slot != "__mapdata__") return store.items;
      out.reserve(store.items.size());
      for (const Value& pair : store.items) {
        if (!pair.is_array()) continue;
        const ArrayData& entry = *pair.array_data();
        ReadBorrow reading_entry(entry.borrow);
        out.push_back(Value::new_array({entry.items.size() > 0 ? entry.items[0] : Value(),
                                        entry.items.size() > 1 ? entry.items[1] : Value()}));
      }
      return out;
    }
  }
  // A Map or Set iterator gives what its steps give until it is done.
  for (bool done = false; out.size() < kMaxArrayLength;) {
    Value value;
    if (!step_collection_iterator(v, value, done) || done) break;
    out.push_back(std::move(value));
  }
  if (!out.empty() || has_own(v, "__mapit__") || has_own(v, "__setit__")) return out;
  if (Value next = get_member(v, "next"); next.is_heap_kind(HeapKind::Native)) {
    drain_native_next(v, next, out);
    return out;
  }
  if (array_like_to_vec(v, out) == ArrayLike::TooLong) out.clear();
  return out;
}

// A list iterator's own properties, in the order make_list_iterator lays
// them out: a step finds them by place while a script has not reshaped it.
enum ListIteratorSlot : size_t {
  kListItems = 0,
  kListPosition = 1,
  kListPrototype = 2,
  kListNext = 3,
  kListSlots = 5,
  // An Array or String iterator: the first three alone, "next" inherited.
  kKindListSlots = 3
};

namespace {

// Whether a list iterator's own slots are as made, and it steps with the
// built-in "next": its own (a plain list iterator), or the one its kind's
// prototype still holds first, where it was made.
[[gnu::always_inline]] inline bool steps_built_in(const PropEntries& entries) {
  if (entries[kListItems].first != "__genarr__" || !entries[kListItems].second.is_array() ||
      entries[kListPosition].first != "__gi__" || !entries[kListPosition].second.is_number())
    return false;
  if (entries.size() == kListSlots)
    return entries[kListNext].first == "next" && entries[kListNext].second.is_heap_kind(HeapKind::Native) &&
           entries[kListNext].second.native_fn() == list_iterator_next;
  // The third slot of an iterator as made is its prototype (a script cannot
  // remove the engine's slots, only change what they hold).
  if (entries.size() != kKindListSlots || !entries[kListPrototype].second.is_object()) return false;
  const PropEntries& proto = entries[kListPrototype].second.props()->entries;
  return proto.size() > 0 && proto[0].first == "next" && proto[0].second.is_heap_kind(HeapKind::Native) &&
         proto[0].second.native_fn() == list_iterator_next_checked;
}

}  // namespace

Completion list_iterator_next_checked(const Value& self, const Value* args, size_t argc) {
  if (self.is_object() && has_own(self, "__arrit__")) return array_pair_iterator_next(self, args, argc);
  if (!self.is_object() || !has_own(self, "__genarr__"))
    return throw_error("TypeError: next method called on incompatible receiver " + self.to_string());
  return list_iterator_next(self, args, argc);
}

Value make_list_iterator(std::vector<Value> values, ListIteratorKind kind) {
  return make_live_list_iterator(Value::new_array(std::move(values)), kind);
}

Value make_live_list_iterator(const Value& array, ListIteratorKind kind) {
  // An Array or String iterator inherits "next" from its kind's prototype
  // (%ArrayIteratorPrototype%, ECMA-262 §23.1.5.2) and @@iterator from the
  // Iterator prototype; a plain list iterator carries both itself.
  if (kind != ListIteratorKind::Plain)
    return Value::object_from_pairs({{"__genarr__", array},
                                     {"__gi__", Value::number(0)},
                                     {"__proto_override__", list_iterator_prototype(kind == ListIteratorKind::String)}});
  return Value::object_from_pairs({{"__genarr__", array},
                                   {"__gi__", Value::number(0)},
                                   {"__proto_override__", iterator_prototype()},
                                   {"next", Value::new_native(list_iterator_next)},
                                   {"@@iterator", Value::new_native(return_this)}});
}

namespace {

// The items iterator's step: the position stays a double; past the end
// every call reports done with a fresh result.
Completion items_iterator_next(const Value& self, const Value*, size_t) {
  const double at = get_member(self, "__it_i").to_number();
  Value items = get_member(self, "__it_items");
  const double length = items.is_array() ? static_cast<double>(items.array_data()->items.size()) : 0;
  if (!(at < length)) return Completion::normal(iter_result_of(Value(), true));
  Value v = get_index(items, Value::number(at));
  if (self.is_object()) set_property(self, "__it_i", Value::number(at + 1));
  return Completion::normal(iter_result_of(std::move(v), false));
}

}  // namespace

Value make_items_iterator(std::vector<Value> values) {
  return Value::object_from_pairs({{"__it_items", Value::new_array(std::move(values))},
                                   {"__it_i", Value::number(0)},
                                   {"next", Value::new_native(items_iterator_next)},
                                   {"@@iterator", Value::new_native(return_this)}});
}

namespace {

// An Object in the language's sense (functions and arrays included), as an
// iterator and its results must be.
bool is_iterator_object(const Value& v) {
  return v.is_heap() && !v.is_str() && !v.is_heap_kind(HeapKind::Symbol) && !v.is_heap_kind(HeapKind::BigInt);
}

}  // namespace

namespace {

CollectedValues collect_protocol(Vm& vm, const Value& v, bool iterable_only) {
  CollectedValues out;
  // The protocol's reads see the prototype chain (class-based iterables,
  // generator objects' inherited methods) and run getters.
  Completion method = read_member(vm, v, "@@iterator");
  if (method.thrown) return collected_error(std::move(method.value));
  if (!is_callable(method.value)) {
    // An object that keeps no engine state to be read in place is no
    // iterable (ECMA-262 §7.4.3 GetIterator step 3).
    if (iterable_only && v.is_object() && !v.props()->entries.holds_hook_slots() && !is_proxy(v))
      return collected_error(
          error_from_message("TypeError: object is not iterable (cannot read property Symbol(Symbol.iterator))"));
    out.values = iterate_to_vec(v);
    return out;
  }
  Completion iterator = call_function(vm, method.value, v, nullptr, 0);
  if (iterator.thrown) return collected_error(std::move(iterator.value));
  const Value& it = iterator.value;
  // ECMA-262 §7.4.2 GetIteratorFromMethod step 3.
  if (!is_iterator_object(it))
    return collected_error(error_from_message("TypeError: Result of the Symbol.iterator method is not an object"));
  for (size_t i = 0; i < kScriptIterationLimit; ++i) {
    // A generator whose "next" is its own resumes without a result object,
    // and its yields until the last value go straight into the list.
    if (has_own_generator_next(it)) {
      std::optional<size_t> id = own_generator_id(it);
      YieldSink sink{id.value_or(~size_t{0}), &it, &out.values, kScriptIterationLimit - 1};
      YieldSink* enclosing = std::exchange(vm.yield_sink, id ? &sink : nullptr);
      GeneratorStep step = generator_step(vm, it, ResumeMode::Next, Value());
      vm.yield_sink = enclosing;
      if (step.kind == GeneratorStep::Thrown) return collected_error(std::move(step.value));
      if (step.kind == GeneratorStep::Done) break;
      out.values.push_back(std::move(step.value));
      i = out.values.size() - 1;
      continue;
    }
    Completion next = read_member(vm, it, "next");
    if (next.thrown) return collected_error(std::move(next.value));
    if (!is_callable(next.value)) break;
    Completion step = call_function(vm, next.value, it, nullptr, 0);
    if (step.thrown) return collected_error(std::move(step.value));
    // §7.4.8 IteratorNext step 3.
    if (!is_iterator_object(step.value))
      return collected_error(error_from_message("TypeError: Iterator result " + step.value.to_string() + " is not an object"));
    Completion done = read_member(vm, step.value, "done");
    if (done.thrown) return collected_error(std::move(done.value));
    if (done.value.to_boolean()) break;
    Completion value = read_member(vm, step.value, "value");
    if (value.thrown) return collected_error(std::move(value.value));
    out.values.push_back(std::move(value.value));
  }
  return out;
}

}  // namespace

std::optional<Value> replaced_array_iteration(Vm& vm, const Value& array) {
  // An array's own "@@iterator", set by script, comes first.
  if (auto own = array_extra_prop_get(array, "@@iterator")) return own;
  auto ctor = vm.globals.find("Array");
  if (ctor == vm.globals.end() || !(ctor->second.is_object() || ctor->second.is_function())) return std::nullopt;
  auto proto = get_own(ctor->second, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  auto method = get_own(*proto, "@@iterator");
  if (!method) return std::nullopt;
  static const NativeFn kBuiltin = array_method_native("values").native_fn();
  if (!method->is_heap_kind(HeapKind::Native) || method->native_fn() != kBuiltin) return method;
  // The built-in iterator, whose steps a script replaced on
  // %ArrayIteratorPrototype%: the protocol runs them.
  if (std::optional<Value> next = get_own(list_iterator_prototype(false), "next");
      !next || !next->is_heap_kind(HeapKind::Native) || next->native_fn() != list_iterator_next_checked)
    return method;
  return std::nullopt;
}

namespace {

CollectedValues collect_values(Vm& vm, const Value& v, bool iterable_only) {
  CollectedValues out;
  if (v.is_array() && replaced_array_iteration(vm, v)) return collect_protocol(vm, v, iterable_only);
  if (!v.is_object() || owns_native_collection(v)) {
    out.values = iterate_to_vec(v);
    return out;
  }
  return collect_protocol(vm, v, iterable_only);
}

}  // namespace

CollectedValues collect_iterable(Vm& vm, const Value& v) { return collect_values(vm, v, false); }
CollectedValues collect_spread_operand(Vm& vm, const Value& v) { return collect_values(vm, v, true); }

bool yield_sink_takes(const Vm& vm, size_t generator_id) {
  const YieldSink* sink = vm.yield_sink;
  return sink && sink->generator == generator_id && sink->values->size() < sink->limit &&
         has_own_generator_next(*sink->object);
}

CollectedValues iterable_to_array(Vm& vm, const Value* args, size_t argc) {
  CollectedValues out;
  out.values.reserve(argc);
  for (size_t i = 0; i < argc; ++i) {
    if (!args[i].is_object() || !has_own(args[i], "__gen_id__")) {
      out.values.push_back(args[i]);
      continue;
    }
    CollectedValues items = collect_iterable(vm, args[i]);
    if (items.thrown) return items;
    out.values.push_back(Value::new_array(std::move(items.values)));
  }
  return out;
}

Completion open_iterator(Vm& vm, const Value& v) {
  Completion method = read_member(vm, v, "@@iterator");
  if (method.thrown) return method;
  if (is_callable(method.value)) return call_function(vm, method.value, v, nullptr, 0);
  Completion next = read_member(vm, v, "next");
  if (next.thrown) return next;
  if (is_callable(next.value)) return Completion::normal(v);
  return Completion::normal(make_list_iterator(iterate_to_vec(v)));
}

namespace {

bool marked_not_enumerable(const Value& object, std::string_view key) {
  auto mark = get_own(object, "__nonenum_" + std::string(key));
  return mark && mark->to_boolean();
}

bool listed(const std::vector<std::pair<std::string, Value>>& entries, std::string_view key) {
  for (const auto& e : entries)
    if (e.first == key) return true;
  return false;
}

}  // namespace

EnumerableEntries enumerable_keys(Vm& vm, const Value& v) {
  EnumerableEntries out;
  if (v.is_array()) {
    const std::vector<Value>& items = v.array_data()->items;
    for (size_t i = 0; i < items.size(); ++i) out.entries.emplace_back(std::to_string(i), items[i]);
    return out;
  }
  if (!v.is_object()) return out;
  // A snapshot: getters that add or remove properties do not disturb the walk.
  std::vector<std::pair<std::string, Value>> snapshot = v.props()->entries;
  for (auto& [key, value] : snapshot) {
    std::string_view k = key;
    if (!k.starts_with("__get_")) {
      if (!is_public_key(k) || marked_not_enumerable(v, k) || listed(out.entries, k)) continue;
      out.entries.emplace_back(key, std::move(value));
      continue;
    }
    // An accessor is enumerable unless marked otherwise, as the object
    // natives list it ("__enum_" marks one enumerable outright).
    std::string name(k.substr(6));
    if ((marked_not_enumerable(v, name) && !has_own(v, "__enum_" + name)) || listed(out.entries, name)) continue;
    if (!is_callable(value)) {
      out.entries.emplace_back(std::move(name), Value());
      continue;
    }
    Completion got = call_function(vm, value, v, nullptr, 0);
    if (got.thrown) {
      out.entries.clear();
      out.thrown = true;
      out.error = std::move(got.value);
      return out;
    }
    out.entries.emplace_back(std::move(name), std::move(got.value));
  }
  return out;
}

std::optional<Completion> close_iterator(Vm& vm, const Value& iterator) {
  Completion ret = read_member(vm, iterator, "return");
  if (ret.thrown) return ret;
  if (ret.value.is_nullish()) return std::nullopt;
  if (!is_callable(ret.value)) return throw_error("TypeError: " + ret.value.to_string() + " is not a function");
  Completion closed = call_function(vm, ret.value, iterator, nullptr, 0);
  if (closed.thrown) return closed;
  if (!is_iterator_object(closed.value)) return throw_error("TypeError: Iterator result is not an object");
  return std::nullopt;
}

namespace {

// The first `reads` values of an object's iterator, stepped one next() per
// value; an iterator that is not done afterwards is closed.
Completion first_iterator_values(Vm& vm, const Value& v, uint64_t reads) {
  Completion method = read_member(vm, v, "@@iterator");
  if (method.thrown) return method;
  if (!is_callable(method.value)) return throw_error("TypeError: " + v.to_string() + " is not iterable");
  Completion iterator = call_function(vm, method.value, v, nullptr, 0);
  if (iterator.thrown) return iterator;
  const Value it = iterator.value;
  if (!is_iterator_object(it)) return throw_error("TypeError: Result of the Symbol.iterator method is not an object");
  Completion next = read_member(vm, it, "next");
  if (next.thrown) return next;
  std::vector<Value> values;
  bool done = false;
  while (values.size() < reads) {
    if (!is_callable(next.value)) return throw_error("TypeError: " + next.value.to_string() + " is not a function");
    Completion step = call_function(vm, next.value, it, nullptr, 0);
    if (step.thrown) return step;
    if (!is_iterator_object(step.value))
      return throw_error("TypeError: Iterator result " + step.value.to_string() + " is not an object");
    Completion finished = read_member(vm, step.value, "done");
    if (finished.thrown) return finished;
    if (finished.value.to_boolean()) {
      done = true;
      break;
    }
    Completion value = read_member(vm, step.value, "value");
    if (value.thrown) return value;
    values.push_back(std::move(value.value));
  }
  if (!done)
    if (std::optional<Completion> closed = close_iterator(vm, it)) return *closed;
  return Completion::normal(Value::new_array(std::move(values)));
}

}  // namespace

Completion iter_arr_step(Vm& vm, Value v, uint64_t reads) {
  // Strings and Arrays are read in place by index; undefined and null are
  // left for the pattern's first read to refuse.
  if (v.is_nullish() || v.is_str() || (v.is_array() && !replaced_array_iteration(vm, v)))
    return Completion::normal(std::move(v));
  if (reads != kAllIteratorValues) {
    if (!v.is_object() && !v.is_array()) return throw_error("TypeError: " + v.to_string() + " is not iterable");
    return first_iterator_values(vm, v, reads);
  }
  CollectedValues items = collect_iterable(vm, v);
  if (items.thrown) return Completion::thrown_value(std::move(items.error));
  return Completion::normal(Value::new_array(std::move(items.values)));
}

Completion open_iterator_step(Vm& vm, const Value& iterator, uint8_t mode) {
  if (mode == kIterCloseNormal) {
    if (std::optional<Completion> closed = close_iterator(vm, iterator)) return *closed;
    return Completion::normal(Value());
  }
  if (mode == kIterCloseAfterThrow) {
    // ECMA-262 §7.4.11 step 5: the throw stands whatever "return" does.
    Completion ret = read_member(vm, iterator, "return");
    if (!ret.thrown && is_callable(ret.value)) (void)call_function(vm, ret.value, iterator, nullptr, 0);
    return Completion::normal(Value());
  }
  std::vector<Value> values;
  for (size_t i = 0; i < kScriptIterationLimit; ++i) {
    Value value;
    Completion done = iter_step(vm, iterator, value);
    if (done.thrown) return done;
    if (done.value.to_boolean()) break;
    values.push_back(std::move(value));
  }
  return Completion::normal(Value::new_array(std::move(values)));
}

Completion iter_next_send_step(Vm& vm, const Value& iterator, const Value& sent) {
  // yield* in an async generator awaits each answer of an inner async
  // generator (ECMA-262 §15.5.5); its answers are settled, so the step is
  // taken straight from it.
  if (has_own_generator_next(iterator) && get_own(iterator, "__gen_async__"))
    return generator_resume(vm, iterator, ResumeMode::Next, sent);
  Completion next = read_member(vm, iterator, "next");
  if (next.thrown) return next;
  return call_function(vm, next.value, iterator, &sent, 1);
}

Completion iter_step(Vm& vm, const Value& iterator, Value& value) {
  // A list iterator (what an Array or a string with its built-in iteration
  // opens) steps in place, without a result object.
  if (iterator.is_object()) {
    auto& entries = iterator.props()->entries;
    if ((entries.size() == kListSlots || entries.size() == kKindListSlots) && steps_built_in(entries)) {
      const double position = entries[kListPosition].second.as_number();
      const size_t at = position > 0 ? static_cast<size_t>(position) : 0;
      const std::vector<Value>& values = entries[kListItems].second.array_data()->items;
      if (at >= values.size()) {
        // Done for good: a list that grows later is not met again.
        Value list = std::exchange(entries[kListItems].second, Value());
        return Completion::normal(Value::boolean(true));
      }
      value = values[at];
      entries[kListPosition].second = Value::number(static_cast<double>(at + 1));
      return Completion::normal(Value::boolean(false));
    }
    // A Map or Set iterator whose "next" is still the built-in one.
    if (bool done = false; (has_own(iterator, "__mapit__") || has_own(iterator, "__setit__")) &&
                           !has_own(iterator, "next") && builtin_collection_next(iterator)) {
      if (!step_collection_iterator(iterator, value, done)) done = true;
      return Completion::normal(Value::boolean(done));
    }
    auto next = get_own(iterator, "next");
    if (next && next->is_heap_kind(HeapKind::Native) && next->native_fn() == list_iterator_next) {
      auto items = get_own(iterator, "__genarr__");
      if (items && items->is_array()) {
        size_t at = list_position(iterator);
        const std::vector<Value>& values = items->array_data()->items;
        if (at >= values.size()) return Completion::normal(Value::boolean(true));
        value = values[at];
        set_property(iterator, "__gi__", Value::number(static_cast<double>(at + 1)));
        return Completion::normal(Value::boolean(false));
      }
    }
  }
  Completion next = read_member(vm, iterator, "next");
  if (next.thrown) return next;
  if (!is_callable(next.value)) return throw_error("TypeError: iterator.next is not a function");
  Completion step = call_function(vm, next.value, iterator, nullptr, 0);
  if (step.thrown) return step;
  if (!step.value.is_object()) return throw_error("TypeError: Iterator result is not an object");
  Completion done = read_member(vm, step.value, "done");
  if (done.thrown || done.value.to_boolean()) return done.thrown ? done : Completion::normal(Value::boolean(true));
  Completion v = read_member(vm, step.value, "value");
  if (v.thrown) return v;
  value = std::move(v.value);
  return Completion::normal(Value::boolean(false));
}

}  // namespace js
