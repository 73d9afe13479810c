// Promise.all, allSettled, any and race: the statics that collect their
// input, and the bookkeeping behind them: one record per call with a slot
// per input, the count of inputs not yet settled and a done flag, so the
// result settles once whatever the inputs do afterwards.
#include <string>
#include <utility>
#include <vector>

#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

constexpr std::string_view kAllRejectedText = "All promises were rejected";

// The fulfilment of Promise.allKeyed and allSettledKeyed: an object with a
// null prototype holding each input key's outcome under that key, in the
// input's key order.
Value keyed_result(const Value& keys, const Value& slots) {
  Value out = Value::object_from_pairs({{"__proto_override__", Value::null()}});
  const std::vector<Value>& names = keys.array_data()->items;
  const std::vector<Value>* values = slots.is_array() ? &slots.array_data()->items : nullptr;
  for (size_t i = 0; i < names.size(); ++i)
    set_property(out, names[i].to_string(), values && i < values->size() ? (*values)[i] : Value());
  return out;
}

// ECMA-262 §27.2.4.3.1: Promise.any rejects with an AggregateError whose
// "errors" are the inputs' reasons in input order.
Value all_rejected_error(const Value& reasons) {
  Value args[2] = {reasons, Value::from_str(kAllRejectedText)};
  return new_error_object("AggregateError", args, 2);
}

bool combinator_done(const Value& record) { return get_own(record, "done").value_or(Value()).to_boolean(); }

// The result settles through the capability's functions when the
// constructor was not the engine's own Promise.
// What the capability's function threw comes back.
Completion finish_combinator(const Value& record, bool fulfil, const Value& value) {
  set_property(record, "done", Value::boolean(true));
  if (auto fn = get_own(record, fulfil ? "capResolve" : "capReject"); fn && is_callable(*fn)) {
    if (Vm* vm = current_vm()) return call_function(*vm, *fn, Value(), &value, 1);
    return Completion::normal(Value());
  }
  settle_promise(get_own(record, "result").value_or(Value()), fulfil, value);
  return Completion::normal(Value());
}

// Waits for one input: a promise gets a combinator reaction, or counts at
// once when it has settled; a thenable is adopted by a promise of its own
// first; any other value counts as fulfilled with itself.
void watch_combinator_input(const Value& record, uint64_t index, Value item) {
  if (!is_promise(item) && item.is_object() && get_method(item, "then")) {
    Value adopting = new_promise(0, Value());
    resolve_promise(adopting, item);
    item = std::move(adopting);
  }
  if (!is_promise(item)) {
    promise_combinator_step(record, index, true, item);
    return;
  }
  double state = promise_state(item);
  if (state == 1 || state == 2) {
    mark_promise_handled(item);
    promise_combinator_step(record, index, state == 1, promise_result(item));
    return;
  }
  add_promise_reaction(item, Value::object_from_pairs(
                                 {{"combine", record}, {"idx", Value::number(static_cast<double>(index))}}));
}

}  // namespace

void promise_combinator_step(const Value& record, uint64_t index, bool fulfilled, const Value& value) {
  if (!record.is_object() || combinator_done(record)) return;
  const std::string mode = get_own(record, "mode").value_or(Value()).to_string();
  // The outcomes that decide at once.
  if (mode == "race" || (mode == "any" && fulfilled) || (mode == "all" && !fulfilled)) {
    (void)finish_combinator(record, fulfilled, value);
    return;
  }
  Value slots = get_own(record, "slots").value_or(Value());
  if (slots.is_array() && index < slots.array_data()->items.size()) {
    Value stored = value;
    if (mode == "allSettled") {
      stored = fulfilled ? Value::object_from_pairs({{"status", Value::from_str("fulfilled")}, {"value", value}})
                         : Value::object_from_pairs({{"status", Value::from_str("rejected")}, {"reason", value}});
    }
    slots.array_data()->items[index] = std::move(stored);
  }
  (void)count_down_combinator(record);
}

Completion count_down_combinator(const Value& record) {
  if (!record.is_object() || combinator_done(record)) return Completion::normal(Value());
  double remaining = get_own(record, "remaining").value_or(Value()).to_number() - 1;
  set_property(record, "remaining", Value::number(remaining));
  if (remaining > 0) return Completion::normal(Value());
  // A race settles only with an input: an empty one never does.
  const std::string mode = get_own(record, "mode").value_or(Value()).to_string();
  if (mode == "race") return Completion::normal(Value());
  Value slots = get_own(record, "slots").value_or(Value());
  if (mode == "any") return finish_combinator(record, false, all_rejected_error(slots));
  if (auto keys = get_own(record, "keys"); keys && keys->is_array())
    return finish_combinator(record, true, keyed_result(*keys, slots));
  return finish_combinator(record, true, slots);
}

namespace {

// The last count of a combinator's set-up: a capability resolve that throws
// there rejects the result instead (ECMA-262 §27.2.4.1 step 8,
// IfAbruptRejectPromise).
void count_down_after_inputs(const Value& record) {
  if (Completion c = count_down_combinator(record); c.thrown) (void)finish_combinator(record, false, c.value);
}

}  // namespace

Value settle_promise_combinator(std::vector<Value> items, std::string_view mode) {
  Value result = new_promise(0, Value());
  const size_t n = items.size();
  Value slots = Value::new_array(std::vector<Value>(n));
  Value record = Value::object_from_pairs({{"result", result},
                                           {"slots", slots},
                                           {"remaining", Value::number(static_cast<double>(n))},
                                           {"mode", Value::from_str(mode)},
                                           {"done", Value::boolean(false)}});
  if (n == 0) {
    // An empty race never settles.
    if (mode == "any") (void)finish_combinator(record, false, all_rejected_error(slots));
    else if (mode != "race") (void)finish_combinator(record, true, slots);
    return result;
  }
  for (size_t i = 0; i < n; ++i) watch_combinator_input(record, i, std::move(items[i]));
  return result;
}

namespace {

// The resolve and reject element functions of one input (ECMA-262
// §27.2.4.1.3, §27.2.4.2.2, §27.2.4.3.2): the first call of a function counts,
// and allSettled's pair shares one record, so only the first of the two does.
Completion element_settled(const Value& self, const Value* args, size_t argc, bool fulfilled) {
  if (!self.is_object() || get_own(self, "called").value_or(Value()).to_boolean()) return Completion::normal(Value());
  set_property(self, "called", Value::boolean(true));
  double idx = get_own(self, "idx").value_or(Value()).to_number();
  promise_combinator_step(get_own(self, "combine").value_or(Value()), frame_id_of(idx), fulfilled, arg_at(args, argc, 0));
  return Completion::normal(Value());
}
Completion resolve_element(const Value& self, const Value* args, size_t argc) {
  return element_settled(self, args, argc, true);
}
Completion reject_element(const Value& self, const Value* args, size_t argc) {
  return element_settled(self, args, argc, false);
}

Value element_record(const Value& record, uint64_t index) {
  return Value::object_from_pairs({{"combine", record},
                                   {"idx", Value::number(static_cast<double>(index))},
                                   {"called", Value::boolean(false)}});
}

// The executor NewPromiseCapability passes (ECMA-262 §27.2.1.5.1): it takes
// the two functions once.
Completion capability_executor(const Value& self, const Value* args, size_t argc) {
  if (!get_own(self, "resolve").value_or(Value()).is_undefined() ||
      !get_own(self, "reject").value_or(Value()).is_undefined())
    return throw_error("TypeError: Promise executor has already been invoked with non-undefined arguments");
  set_property(self, "resolve", arg_at(args, argc, 0));
  set_property(self, "reject", arg_at(args, argc, 1));
  return Completion::normal(Value());
}

// One input of a combinator (ECMA-262 §27.2.4.1.2 steps 8.d-8.s): the
// value through the constructor's resolve, then that promise's "then" with
// the input's element functions. What a step threw comes back.
Completion combine_input(Vm& vm, const Value& self, const Value& resolve_fn, const Value& item, size_t i,
                         std::string_view mode, const Value& record) {
  Completion next = call_function(vm, resolve_fn, self, &item, 1);
  Completion then = next.thrown ? next : read_member(vm, next.value, "then");
  if (!then.thrown && !is_callable(then.value))
    then = throw_error("TypeError: " + then.value.to_string() + " is not a function");
  if (then.thrown) return then;
  set_property(record, "remaining", Value::number(get_own(record, "remaining").value_or(Value()).to_number() + 1));
  Value element = element_record(record, i);
  Value fns[2] = {bind_promise_function(resolve_element, element),
                  bind_promise_function(reject_element, mode == "allSettled" ? element : element_record(record, i))};
  // Where the standard passes the result's own functions (Promise.all's and
  // race's reject, any's and race's resolve: ECMA-262 §27.2.4.1.2,
  // §27.2.4.3.1, §27.2.4.5.1), a constructor's capability gets them as they are.
  const Value cap_resolve = get_own(record, "capResolve").value_or(Value());
  const Value cap_reject = get_own(record, "capReject").value_or(Value());
  if (is_callable(cap_resolve) && is_callable(cap_reject)) {
    if (mode == "any" || mode == "race") fns[0] = cap_resolve;
    if (mode == "all" || mode == "race") fns[1] = cap_reject;
  }
  Completion invoked = call_function(vm, then.value, next.value, fns, 2);
  if (invoked.thrown) return invoked;
  return Completion::normal(Value());
}

// ECMA-262 §27.2.4.1.2 and its siblings: the values are taken from the
// iterator one at a time, each through the constructor's own "resolve" (read
// once, before iterating) and given the element functions through the
// "then" of what that returns, so a replaced resolve or then is seen. A step
// of the iterator that throws rejects the result; a resolve or then that
// throws closes the iterator first (IteratorClose). The count starts at one
// and drops once more after the last value, so an input that settles at once
// cannot finish the result early.
void perform_combinator(Vm& vm, const Value& self, const Value& resolve_fn, const Value& iterable,
                        std::string_view mode, const Value& record) {
  auto reject = [&](const Value& reason) { (void)finish_combinator(record, false, reason); };
  if (iterable.is_nullish()) return reject(error_from_message("TypeError: " + iterable.to_string() + " is not iterable"));
  Completion method = read_member(vm, iterable, "@@iterator");
  if (!method.thrown && !is_callable(method.value))
    method = throw_error("TypeError: " + (iterable.is_object_type() ? std::string("object") : iterable.to_string()) +
                         " is not iterable");
  if (method.thrown) return reject(method.value);
  Completion iterator = call_function(vm, method.value, iterable, nullptr, 0);
  if (!iterator.thrown && !iterator.value.is_object_type())
    iterator = throw_error("TypeError: Result of the Symbol.iterator method is not an object");
  if (iterator.thrown) return reject(iterator.value);
  Completion next = read_member(vm, iterator.value, "next");
  if (next.thrown) return reject(next.value);
  Value slots = Value::new_array({});
  set_property(record, "slots", slots);
  set_property(record, "remaining", Value::number(1));
  for (size_t i = 0;; ++i) {
    Completion r = call_function(vm, next.value, iterator.value, nullptr, 0);
    if (!r.thrown && !r.value.is_object_type())
      r = throw_error("TypeError: Iterator result " + r.value.to_string() + " is not an object");
    if (r.thrown) return reject(r.value);
    Completion done = read_member(vm, r.value, "done");
    if (done.thrown) return reject(done.value);
    if (done.value.to_boolean()) break;
    Completion item = read_member(vm, r.value, "value");
    if (item.thrown) return reject(item.value);
    if (slots.array_data()->items.size() >= kMaxArrayLength) {
      item = throw_error("RangeError: Invalid array length");
    } else {
      slots.array_data()->items.emplace_back();
      item = combine_input(vm, self, resolve_fn, item.value, i, mode, record);
    }
    if (item.thrown) {
      Completion ret = read_member(vm, iterator.value, "return");
      if (!ret.thrown && is_callable(ret.value)) (void)call_function(vm, ret.value, iterator.value, nullptr, 0);
      return reject(item.value);
    }
  }
  count_down_after_inputs(record);
}

// Promise.allKeyed and Promise.allSettledKeyed (the TC39 await-dictionary
// proposal, PerformPromiseAllKeyed): the input's own enumerable keys, strings
// then symbols as [[OwnPropertyKeys]] gives them (a proxy's traps answer),
// each value read, resolved and waited on in turn as in Promise.all; the
// result is keyed_result over the keys taken. False when a step threw (the
// error is in `error`).
bool perform_keyed_combinator(Vm& vm, const Value& self, const Value& resolve_fn, const Value& input,
                              std::string_view mode, const Value& record, Value& error) {
  std::vector<std::string> all_keys;
  if (Completion c = own_property_keys(input, all_keys); c.thrown) {
    error = std::move(c.value);
    return false;
  }
  Value keys = Value::new_array({});
  Value slots = Value::new_array({});
  set_property(record, "keys", keys);
  set_property(record, "slots", slots);
  set_property(record, "remaining", Value::number(1));
  for (const std::string& key : all_keys) {
    std::optional<OwnDescriptor> desc;
    if (Completion c = get_own_property(input, key, desc); c.thrown) {
      error = std::move(c.value);
      return false;
    }
    if (!desc || !desc->enumerable) continue;
    Completion value = read_member(vm, input, key);
    if (value.thrown) {
      error = std::move(value.value);
      return false;
    }
    const size_t index = keys.array_data()->items.size();
    keys.array_data()->items.push_back(Value::from_str(key));
    slots.array_data()->items.emplace_back();
    if (Completion c = combine_input(vm, self, resolve_fn, value.value, index, mode, record); c.thrown) {
      (void)finish_combinator(record, false, c.value);
      return true;
    }
  }
  count_down_after_inputs(record);
  return true;
}

// A combinator's bookkeeping: its result promise, mode, done flag and the
// capability's functions.
Value combinator_record(const PromiseCapability& cap, std::string_view mode) {
  return Value::object_from_pairs({{"result", cap.promise},
                                   {"mode", Value::from_str(mode)},
                                   {"done", Value::boolean(false)},
                                   {"capResolve", cap.resolve},
                                   {"capReject", cap.reject}});
}

// A combinator static: its argument's values by the iteration protocol
// (ECMA-262 §27.2.4.1.1 GetPromiseResolve and the iterator steps), so a Set
// or a generator is waited on element by element. A value that cannot be
// iterated, or an iteration that throws, gives a rejected promise; only a
// receiver that is no object throws (ECMA-262 §27.2.4.1 step 2).
Completion run_combinator_static(const Value& self, const Value* args, size_t argc, std::string_view mode) {
  if (!self.is_object_type()) return throw_error("TypeError: Promise." + std::string(mode) + " called on non-object");
  const Value& iterable = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (!vm) {
    if (!iterable.is_object_type() && !iterable.is_str())
      return Completion::normal(
          new_promise(2, error_from_message("TypeError: " + iterable.to_string() + " is not iterable")));
    return Completion::normal(settle_promise_combinator(iterate_to_vec(iterable), mode));
  }
  // ECMA-262 §27.2.1.5: the result comes from the receiver as a constructor.
  PromiseCapability cap = new_promise_capability(*vm, self);
  if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
  Value record = combinator_record(cap, mode);
  auto rejected = [&](Value reason) {
    (void)finish_combinator(record, false, reason);
    return Completion::normal(cap.promise);
  };
  // ECMA-262 §27.2.4.1 steps 3-4 (GetPromiseResolve): read before iterating.
  Completion resolve_fn = read_member(*vm, self, "resolve");
  if (!resolve_fn.thrown && !is_callable(resolve_fn.value))
    resolve_fn = throw_error("TypeError: Promise resolve or reject function is not callable");
  if (resolve_fn.thrown) return rejected(std::move(resolve_fn.value));
  perform_combinator(*vm, self, resolve_fn.value, iterable, mode, record);
  return Completion::normal(cap.promise);
}

// Promise.allKeyed and allSettledKeyed: the capability and the
// constructor's resolve as for Promise.all; an input that is no object
// rejects with a TypeError, as does any abrupt step of the keyed walk.
Completion run_keyed_combinator_static(const Value& self, const Value* args, size_t argc, std::string_view mode) {
  const std::string name = mode == "all" ? "allKeyed" : "allSettledKeyed";
  Vm* vm = current_vm();
  if (!self.is_object_type() || !vm) return throw_error("TypeError: Promise." + name + " called on non-object");
  PromiseCapability cap = new_promise_capability(*vm, self);
  if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
  Value record = combinator_record(cap, mode);
  Completion resolve_fn = read_member(*vm, self, "resolve");
  if (!resolve_fn.thrown && !is_callable(resolve_fn.value))
    resolve_fn = throw_error("TypeError: Promise resolve or reject function is not callable");
  const Value& input = arg_at(args, argc, 0);
  if (!resolve_fn.thrown && !input.is_object_type())
    resolve_fn = throw_error("TypeError: Promise." + name + " requires an object, got " + input.to_string());
  Value error;
  if (resolve_fn.thrown) error = std::move(resolve_fn.value);
  else if (perform_keyed_combinator(*vm, self, resolve_fn.value, input, mode, record, error))
    return Completion::normal(cap.promise);
  (void)finish_combinator(record, false, error);
  return Completion::normal(cap.promise);
}

Completion promise_all_keyed(const Value& self, const Value* args, size_t argc) {
  return run_keyed_combinator_static(self, args, argc, "all");
}
Completion promise_all_settled_keyed(const Value& self, const Value* args, size_t argc) {
  return run_keyed_combinator_static(self, args, argc, "allSettled");
}

Completion promise_all(const Value& self, const Value* args, size_t argc) {
  return run_combinator_static(self, args, argc, "all");
}
Completion promise_all_settled(const Value& self, const Value* args, size_t argc) {
  return run_combinator_static(self, args, argc, "allSettled");
}
Completion promise_race(const Value& self, const Value* args, size_t argc) {
  return run_combinator_static(self, args, argc, "race");
}
Completion promise_any(const Value& self, const Value* args, size_t argc) {
  return run_combinator_static(self, args, argc, "any");
}

}  // namespace

PromiseCapability new_promise_capability(Vm& vm, const Value& constructor) {
  PromiseCapability cap;
  // The engine's own Promise: a promise of the engine's, settled directly.
  if (constructor.is_object() && has_own(constructor, "__promise_ctor__")) {
    cap.promise = new_promise(0, Value());
    return cap;
  }
  if (!is_constructor(constructor)) {
    cap.thrown = true;
    cap.error = error_from_message("TypeError: " + constructor.to_string() + " is not a constructor");
    return cap;
  }
  Value record = Value::object_from_pairs({{"resolve", Value()}, {"reject", Value()}});
  Value executor = bind_promise_native(capability_executor, record);
  Completion made = construct(vm, constructor, &executor, 1, "");
  if (made.thrown) {
    cap.thrown = true;
    cap.error = std::move(made.value);
    return cap;
  }
  cap.resolve = get_own(record, "resolve").value_or(Value());
  cap.reject = get_own(record, "reject").value_or(Value());
  if (!is_callable(cap.resolve) || !is_callable(cap.reject)) {
    cap.thrown = true;
    cap.error = error_from_message("TypeError: Promise resolve or reject function is not callable");
    return cap;
  }
  cap.promise = std::move(made.value);
  return cap;
}

NativeFn promise_combinator_static(std::string_view name) {
  if (name == "all") return promise_all;
  if (name == "allSettled") return promise_all_settled;
  if (name == "race") return promise_race;
  if (name == "any") return promise_any;
  if (name == "allKeyed") return promise_all_keyed;
  if (name == "allSettledKeyed") return promise_all_settled_keyed;
  return nullptr;
}

}  // namespace js
