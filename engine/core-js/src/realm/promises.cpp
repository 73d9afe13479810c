// The Promise constructor and the promise methods.
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

Value bind_promise_native(NativeFn fn, Value self, std::vector<Value> args) {
  return Value::object_from_pairs({{"__bound_target__", Value::new_native(fn)},
                                   {"__bound_this__", std::move(self)},
                                   {"__bound_args__", Value::new_array(std::move(args))}});
}

namespace {

Completion resolve_this(const Value& self, const Value* args, size_t argc) {
  resolve_promise(self, arg_at(args, argc, 0));
  return Completion::normal(Value());
}
Completion reject_this(const Value& self, const Value* args, size_t argc) {
  settle_promise(self, false, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

Completion promise_construct(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& executor = arg_at(args, argc, 0);
  if (!vm || !is_callable(executor)) return throw_error("TypeError: Promise resolver is not a function");
  Value p = new_promise(0, Value());
  Value fns[2] = {make_bound_function(p, true), make_bound_function(p, false)};
  Completion c = call_function(*vm, executor, Value(), fns, 2);
  if (c.thrown) settle_promise(p, false, c.value);
  return Completion::normal(p);
}

}  // namespace

Value make_bound_function(const Value& promise, bool fulfil) {
  return bind_promise_native(fulfil ? resolve_this : reject_this, promise, {});
}

namespace {

// ECMA-262 §27.2.4.6 and §27.2.4.7 step 2: a static run on no object throws.
Completion promise_resolve(const Value& self, const Value* args, size_t argc) {
  if (!is_object_like(self)) return throw_error("TypeError: PromiseResolve called on non-object");
  // `Promise.resolve()` has no argument: nothing past argc is read.
  const Value& value = arg_at(args, argc, 0);
  // Any other value makes a promise fulfilled from the start: it has no
  // reactions yet, so nothing needs settling.
  if (Vm* vm = current_vm(); vm && !has_own(self, "__promise_ctor__")) {
    // ECMA-262 §27.2.4.7.1 PromiseResolve for another constructor: its own
    // capability, resolved with the value.
    PromiseCapability cap = new_promise_capability(*vm, self);
    if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
    Completion c = call_function(*vm, cap.resolve, Value(), &value, 1);
    return c.thrown ? c : Completion::normal(cap.promise);
  }
  if (is_promise(value)) return Completion::normal(value);
  // A thenable is adopted through the job queue like any resolution.
  if (value.is_object()) {
    Value p = new_promise(0, Value());
    resolve_promise(p, value);
    return Completion::normal(p);
  }
  return Completion::normal(new_promise(1, value));
}
Completion promise_reject(const Value& self, const Value* args, size_t argc) {
  if (!is_object_like(self)) return throw_error("TypeError: PromiseReject called on non-object");
  if (Vm* vm = current_vm(); vm && !has_own(self, "__promise_ctor__")) {
    PromiseCapability cap = new_promise_capability(*vm, self);
    if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
    Completion c = call_function(*vm, cap.reject, Value(), args, argc > 0 ? 1 : 0);
    return c.thrown ? c : Completion::normal(cap.promise);
  }
  return Completion::normal(new_promise(2, arg_at(args, argc, 0)));
}

// ECMA-262 §27.2.4.8 (Promise.withResolvers): a pending promise with its two
// resolving functions.
Completion promise_with_resolvers(const Value& self, const Value*, size_t) {
  if (!is_object_like(self)) return throw_error("TypeError: Promise.withResolvers called on non-object");
  Value p, resolve, reject;
  if (Vm* vm = current_vm(); vm && !has_own(self, "__promise_ctor__")) {
    PromiseCapability cap = new_promise_capability(*vm, self);
    if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
    p = std::move(cap.promise);
    resolve = std::move(cap.resolve);
    reject = std::move(cap.reject);
  } else {
    p = new_promise(0, Value());
    resolve = make_bound_function(p, true);
    reject = make_bound_function(p, false);
  }
  return Completion::normal(
      Value::object_from_pairs({{"promise", std::move(p)}, {"resolve", std::move(resolve)}, {"reject", std::move(reject)}}));
}

Completion method_then(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.then called on incompatible receiver");
  return Completion::normal(promise_then(self, arg_at(args, argc, 0), arg_at(args, argc, 1)));
}
Completion method_catch(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.catch called on incompatible receiver");
  return Completion::normal(promise_then(self, Value(), arg_at(args, argc, 0)));
}

// ECMA-262 §27.2.5.3: the callback runs on either outcome and the outcome
// passes through, after the promise the callback returns (if any) settles;
// a callback that throws or rejects replaces the outcome.
Completion run_finally_callback(const Value* args, size_t argc, bool fulfilled) {
  Vm* vm = current_vm();
  const Value& outcome = arg_at(args, argc, 1);
  if (!vm) return fulfilled ? Completion::normal(outcome) : Completion::thrown_value(outcome);
  Completion c = call_function(*vm, arg_at(args, argc, 0), Value(), nullptr, 0);
  if (c.thrown) return c;
  if (is_promise(c.value)) {
    Value pass_on = fulfilled ? bind_promise_native(return_this, outcome, {}) : bind_promise_native(rethrow_native, Value(), {outcome});
    return Completion::normal(promise_then(c.value, pass_on, Value()));
  }
  return fulfilled ? Completion::normal(outcome) : Completion::thrown_value(outcome);
}
Completion finally_on_fulfilled(const Value&, const Value* args, size_t argc) {
  return run_finally_callback(args, argc, true);
}
Completion finally_on_rejected(const Value&, const Value* args, size_t argc) {
  return run_finally_callback(args, argc, false);
}

Completion method_finally(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self))
    return throw_error("TypeError: Method Promise.prototype.finally called on incompatible receiver");
  const Value& callback = arg_at(args, argc, 0);
  if (!is_callable(callback)) return Completion::normal(promise_then(self, callback, callback));
  return Completion::normal(promise_then(self, bind_promise_native(finally_on_fulfilled, Value(), {callback}),
                                         bind_promise_native(finally_on_rejected, Value(), {callback})));
}

}  // namespace

Value promise_method(std::string_view name) {
  if (name == "then") return shared_native(method_then);
  if (name == "catch") return shared_native(method_catch);
  if (name == "finally") return shared_native(method_finally);
  return Value();
}

Value make_promise_constructor(const GlobalBindings&) {
  // The interpreter's `new` runs "__construct__". A promise reads the same
  // methods the prototype holds (member_read.cpp); they check their receiver.
  return Value::object_from_pairs({
      {"__promise_ctor__", Value::boolean(true)},
      {"resolve", Value::new_native(promise_resolve)},
      {"reject", Value::new_native(promise_reject)},
      {"all", Value::new_native(promise_combinator_static("all"))},
      {"allSettled", Value::new_native(promise_combinator_static("allSettled"))},
      {"race", Value::new_native(promise_combinator_static("race"))},
      {"any", Value::new_native(promise_combinator_static("any"))},
      {"withResolvers", Value::new_native(promise_with_resolvers)},
      {"prototype", Value::object_from_pairs({{"then", promise_method("then")},
                                              {"catch", promise_method("catch")},
                                              {"finally", promise_method("finally")},
                                              {"__nonenum_then", Value::boolean(true)},
                                              {"__nonenum_catch", Value::boolean(true)},
                                              {"__nonenum_finally", Value::boolean(true)}})},
      {"__construct__", Value::new_native(promise_construct)},
      // ECMA-262 §18: the statics and the prototype are not enumerable.
      {"__nonenum_resolve", Value::boolean(true)},
      {"__nonenum_reject", Value::boolean(true)},
      {"__nonenum_all", Value::boolean(true)},
      {"__nonenum_allSettled", Value::boolean(true)},
      {"__nonenum_race", Value::boolean(true)},
      {"__nonenum_any", Value::boolean(true)},
      {"__nonenum_withResolvers", Value::boolean(true)},
      {"__nonenum_prototype", Value::boolean(true)},
  });
}

}  // namespace js
