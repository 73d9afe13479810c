// The Promise constructor and the promise methods.
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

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
  return Value::object_from_pairs({{"__bound_target__", Value::new_native(fulfil ? resolve_this : reject_this)},
                                   {"__bound_this__", promise},
                                   {"__bound_args__", Value::new_array({})}});
}

namespace {

Completion promise_resolve(const Value&, const Value* args, size_t argc) {
  // Any other value makes a promise fulfilled from the start: it has no
  // reactions yet, so nothing needs settling.
  if (is_promise(arg_at(args, argc, 0))) return Completion::normal(args[0]);
  return Completion::normal(new_promise(1, arg_at(args, argc, 0)));
}
Completion promise_reject(const Value&, const Value* args, size_t argc) {
  return Completion::normal(new_promise(2, arg_at(args, argc, 0)));
}

Completion method_then(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.then called on incompatible receiver");
  return Completion::normal(promise_then(self, arg_at(args, argc, 0), arg_at(args, argc, 1)));
}
Completion method_catch(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.catch called on incompatible receiver");
  return Completion::normal(promise_then(self, Value(), arg_at(args, argc, 0)));
}

}  // namespace

Value promise_method(std::string_view name) {
  if (name == "then") return Value::new_native(method_then);
  if (name == "catch") return Value::new_native(method_catch);
  return Value();
}

void install_promise(Vm& vm) {
  vm.globals["Promise"] = Value::object_from_pairs({{"__construct__", Value::new_native(promise_construct)},
                                                    {"__promise_ctor__", Value::boolean(true)},
                                                    {"resolve", Value::new_native(promise_resolve)},
                                                    {"reject", Value::new_native(promise_reject)}});
}

}  // namespace js
