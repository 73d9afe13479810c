// The Promise constructor and the promise methods.
#include <utility>

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/promise_record.h"
#include "js/vm.h"
#include "realm/global_natives.h"
#include "realm/promise_keys.h"

namespace js {

Value bind_promise_native(NativeFn fn, Value self, std::vector<Value> args) {
  return Value::object_from_pairs({{"__bound_target__", Value::new_native(fn)},
                                   {"__bound_this__", std::move(self)},
                                   {"__bound_args__", Value::new_array(std::move(args))}});
}

Value bind_promise_function(NativeFn fn, Value self, std::vector<Value> args) {
  Value f = bind_promise_native(fn, std::move(self), std::move(args));
  define_data_property(f, "length", Value::number(1), false, true);
  define_data_property(f, "name", Value::from_str(""), false, true);
  return f;
}

namespace {

// The mark that makes Promise[@@species] answer its this value (read in
// member_access.cpp), and where make_promise_constructor puts it and the
// prototype.
constexpr std::string_view kSpeciesSelf = "__species_self__";
constexpr size_t kSpeciesAt = 1;
constexpr size_t kPrototypeAt = 2;

Completion resolve_this(const Value& self, const Value* args, size_t argc) {
  resolve_promise(self, arg_at(args, argc, 0));
  return Completion::normal(Value());
}
Completion reject_this(const Value& self, const Value* args, size_t argc) {
  settle_promise(self, false, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

// ECMA-262 §27.2.3.1 steps 2-11: the executor runs with the promise's
// resolving functions; its throw rejects the promise.
Completion run_executor(Vm& vm, const Value& executor, const Value& p) {
  Value fns[2] = {make_bound_function(p, true), make_bound_function(p, false)};
  Completion c = call_function(vm, executor, Value(), fns, 2);
  if (c.thrown) settle_promise(p, false, c.value);
  return Completion::normal(p);
}

Completion promise_construct(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& executor = arg_at(args, argc, 0);
  if (!vm || !is_callable(executor)) return throw_error("TypeError: Promise resolver is not a function");
  return run_executor(*vm, executor, new_promise(0, Value()));
}

// `super(executor)` of a Promise subclass: the subclass's new object becomes
// the promise (OrdinaryCreateFromConstructor with NewTarget's prototype).
Completion promise_construct_into(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& executor = arg_at(args, argc, 0);
  if (!vm || !is_callable(executor)) return throw_error("TypeError: Promise resolver is not a function");
  make_promise_in(self);
  return run_executor(*vm, executor, self);
}

}  // namespace

Value make_bound_function(const Value& promise, bool fulfil) {
  return bind_promise_function(fulfil ? resolve_this : reject_this, promise, {});
}

namespace {

// Whether a static runs on the engine's own Promise: its mark is its first
// key as made, so the common case reads one key.
[[gnu::always_inline]] inline bool is_engine_promise_constructor(const Value& self) {
  if (self.is_object()) {
    const auto& entries = self.props()->entries;
    if (!entries.empty() && key_is(entries[0].first, "__promise_ctor__")) return true;
  }
  return has_own(self, "__promise_ctor__");
}

// ECMA-262 §27.2.4.6 and §27.2.4.7 step 2: a static run on no object throws.
Completion promise_resolve(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type()) return throw_error("TypeError: PromiseResolve called on non-object");
  // `Promise.resolve()` has no argument: nothing past argc is read.
  const Value& value = arg_at(args, argc, 0);
  // The common case: a value that is no object under the engine's own
  // Promise is no promise and no thenable.
  if (!value.is_object() && is_engine_promise_constructor(self)) return Completion::normal(new_promise(1, value));
  Vm* vm = current_vm();
  // ECMA-262 §27.2.4.7.1 step 1: a promise whose "constructor" is this one
  // is returned as it is.
  if (vm && is_promise(value)) {
    Completion ctor = read_member(*vm, value, "constructor");
    if (ctor.thrown) return ctor;
    if (strict_equals(ctor.value, self)) return Completion::normal(value);
  }
  // Any other value makes a promise fulfilled from the start: it has no
  // reactions yet, so nothing needs settling.
  if (vm && !is_engine_promise_constructor(self)) {
    // ECMA-262 §27.2.4.7.1 PromiseResolve for another constructor: its own
    // capability, resolved with the value.
    PromiseCapability cap = new_promise_capability(*vm, self);
    if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
    Completion c = call_function(*vm, cap.resolve, Value(), &value, 1);
    return c.thrown ? c : Completion::normal(cap.promise);
  }
  if (!vm && is_promise(value)) return Completion::normal(value);
  // A thenable is adopted through the job queue like any resolution.
  if (value.is_object()) {
    Value p = new_promise(0, Value());
    resolve_promise(p, value);
    return Completion::normal(p);
  }
  return Completion::normal(new_promise(1, value));
}
Completion promise_reject(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type()) return throw_error("TypeError: PromiseReject called on non-object");
  if (Vm* vm = current_vm(); vm && !is_engine_promise_constructor(self)) {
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
  if (!self.is_object_type()) return throw_error("TypeError: Promise.withResolvers called on non-object");
  Value p, resolve, reject;
  if (Vm* vm = current_vm(); vm && !is_engine_promise_constructor(self)) {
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

// Promise.try (ECMA-262 §27.2.4.8): the callback runs now with the
// arguments after it; its result or throw settles a promise of this
// constructor.
Completion promise_try(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!self.is_object_type() || !vm) return throw_error("TypeError: Promise.try called on non-object");
  PromiseCapability cap = new_promise_capability(*vm, self);
  if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
  Completion c = call_function(*vm, arg_at(args, argc, 0), Value(), argc > 1 ? args + 1 : nullptr, argc > 1 ? argc - 1 : 0);
  if (cap.resolve.is_undefined()) {
    settle_promise(cap.promise, !c.thrown, c.value);
    return Completion::normal(cap.promise);
  }
  Completion settled = call_function(*vm, c.thrown ? cap.reject : cap.resolve, Value(), &c.value, 1);
  return settled.thrown ? settled : Completion::normal(cap.promise);
}

// Invoke(promise, "then", args).
Completion invoke_then(Vm& vm, const Value& promise, const Value* args, size_t argc) {
  Completion then = read_member(vm, promise, "then");
  if (then.thrown) return then;
  if (!is_callable(then.value)) return throw_error("TypeError: " + then.value.to_string() + " is not a function");
  return call_function(vm, then.value, promise, args, argc);
}

// The realm's Promise as the engine made it: its mark first, then the
// species mark and its prototype; null once a script replaced the global.
const PropList* engine_promise_constructor(Vm& vm, const Value** global) {
  static constexpr BindingName kPromise("Promise");
  auto it = vm.globals.find(kPromise);
  if (it == vm.globals.end() || !it->second.is_object()) return nullptr;
  const PropList& ctor = *it->second.props();
  const auto& e = ctor.entries;
  if (e.size() <= kPrototypeAt || !key_is(e[0].first, "__promise_ctor__") || !key_is(e[kSpeciesAt].first, kSpeciesSelf) ||
      !key_is(e[kPrototypeAt].first, "prototype") || !e[kPrototypeAt].second.is_object())
    return nullptr;
  if (global) *global = &it->second;
  return &ctor;
}

using PromiseShape = Vm::PromiseShape;

// Learns the realm's Promise and its prototype afresh: where the methods and
// "constructor" sit in the prototype, and whether a script gave the
// constructor a species (data or getter) or the prototype's "constructor" an
// accessor. False, with nothing kept, when the global is not the engine's
// Promise.
bool learn_promise_shape(Vm& vm) {
  PromiseShape& s = vm.promise_shape;
  s.forget();
  const Value* global = nullptr;
  const PropList* ctor = engine_promise_constructor(vm, &global);
  if (!ctor) return false;
  const Value& proto_value = ctor->entries[kPrototypeAt].second;
  const PropList& proto = *proto_value.props();
  bool plain = true;
  // A species of a script's own (data or getter) comes after the mark.
  for (size_t i = kPrototypeAt + 1; i < ctor->entries.size(); ++i) {
    const std::string& k = ctor->entries[i].first;
    if ((k.size() == 9 || k.size() == 15) && k.ends_with("@@species")) plain = false;
  }
  s.then_at = s.catch_at = s.finally_at = s.constructor_at = PromiseShape::kAbsent;
  for (size_t i = 0; i < proto.entries.size(); ++i) {
    const std::string& k = proto.entries[i].first;
    auto at = static_cast<uint32_t>(i);
    if (key_is(k, "then")) s.then_at = at;
    else if (key_is(k, "catch")) s.catch_at = at;
    else if (key_is(k, "finally")) s.finally_at = at;
    else if (key_is(k, "constructor")) s.constructor_at = at;
    else if (key_is(k, "__get_constructor") || key_is(k, "__set_constructor")) plain = false;
  }
  s.plain = plain;
  s.global = global;
  s.ctor_bits = global->bits();
  s.proto_bits = proto_value.bits();
  s.ctor_keys = ctor->entries.key_changes();
  s.proto_keys = proto.entries.key_changes();
  s.ctor = global->cell();
  s.proto = proto_value.cell();
  pin_heap_cell(s.ctor);
  pin_heap_cell(s.proto);
  s.generation = vm.globals.generation();
  return true;
}

// The shape of the realm's Promise, learnt again when anything it rests on
// moved; null when the global is not the engine's Promise. The common case
// is a handful of compares.
[[gnu::always_inline]] inline const PromiseShape* promise_shape(Vm& vm) {
  PromiseShape& s = vm.promise_shape;
  if (s.generation == vm.globals.generation() && s.global->bits() == s.ctor_bits) {
    const PropEntries& ctor = s.global->props()->entries;
    if (ctor.key_changes() == s.ctor_keys) {
      const Value& proto = ctor[kPrototypeAt].second;
      if (proto.bits() == s.proto_bits && proto.props()->entries.key_changes() == s.proto_keys) return &s;
    }
  }
  return learn_promise_shape(vm) ? &s : nullptr;
}

const PropEntries& prototype_entries(const PromiseShape& s) {
  return s.global->props()->entries[kPrototypeAt].second.props()->entries;
}

// Whether a promise of the engine's own making (no property of its own)
// under the realm's Promise, whose prototype names it back as a plain data
// "constructor": then's SpeciesConstructor is Promise itself. Anything a
// script changed there takes the full path.
[[gnu::always_inline]] inline bool species_is_engine_promise(Vm& vm, const Value& promise) {
  if (!has_fresh_promise_layout(promise)) return false;
  const PromiseShape* s = promise_shape(vm);
  if (!s || !s->plain || s->constructor_at == PromiseShape::kAbsent) return false;
  return prototype_entries(*s)[s->constructor_at].second.bits() == s->ctor_bits;
}

// The position of a prototype key the shape keeps, or kAbsent.
uint32_t shape_position(const PromiseShape& s, std::string_view name) {
  switch (name.size()) {
    case 4: return key_is(name, "then") ? s.then_at : PromiseShape::kAbsent;
    case 5: return key_is(name, "catch") ? s.catch_at : PromiseShape::kAbsent;
    case 7: return key_is(name, "finally") ? s.finally_at : PromiseShape::kAbsent;
    case 11: return key_is(name, "constructor") ? s.constructor_at : PromiseShape::kAbsent;
    default: return PromiseShape::kAbsent;
  }
}

}  // namespace

namespace {

// The entry Promise.prototype lists under a name, undefined or not; null
// where the list has no such key.
[[gnu::always_inline]] inline const Value* listed_prototype_value(const PromiseShape& s, std::string_view name) {
  const PropEntries& proto = prototype_entries(s);
  if (uint32_t at = shape_position(s, name); at != PromiseShape::kAbsent) return &proto[at].second;
  for (const auto& [k, v] : proto)
    if (k.size() == name.size() && key_is(k, name)) return &v;
  return nullptr;
}

}  // namespace

const Value* promise_prototype_data(Vm& vm, const Value& promise, std::string_view name) {
  if (!has_fresh_promise_layout(promise)) return nullptr;
  const PromiseShape* s = promise_shape(vm);
  if (!s) return nullptr;
  const Value* v = listed_prototype_value(*s, name);
  return v && !v->is_undefined() ? v : nullptr;
}

std::optional<Completion> promise_prototype_read(Vm& vm, const Value& promise, std::string_view name) {
  if (!has_fresh_promise_layout(promise)) return std::nullopt;
  const PromiseShape* s = promise_shape(vm);
  if (!s) return std::nullopt;
  if (const Value* v = listed_prototype_value(*s, name))
    return v->is_undefined() ? std::nullopt : std::optional<Completion>(Completion::normal(*v));
  const PropEntries& proto = prototype_entries(*s);
  // A getter runs with the promise as its this (ECMA-262 §10.1.8.1).
  if (s->global->props()->entries[kPrototypeAt].second.props()->accessor_listed)
    for (const auto& [k, v] : proto)
      if (k.size() == name.size() + 6 && k.starts_with("__get_") && std::string_view(k).substr(6) == name) {
        if (!is_callable(v)) return std::nullopt;
        Value getter = v;
        return call_function(vm, getter, promise, nullptr, 0);
      }
  return std::nullopt;
}

namespace {

// ECMA-262 §7.3.22 SpeciesConstructor(promise, %Promise%): the constructor
// whose capability a then's result is; undefined for the engine's Promise.
Completion species_constructor(Vm& vm, const Value& promise) {
  if (species_is_engine_promise(vm, promise)) return Completion::normal(Value());
  Completion c = read_member(vm, promise, "constructor");
  if (c.thrown || c.value.is_undefined()) return c;
  if (!c.value.is_object_type()) return throw_error("TypeError: The .constructor property is not an object");
  Completion s = read_member(vm, c.value, "@@species");
  if (s.thrown) return s;
  if (s.value.is_nullish() || (s.value.is_object() && has_own(s.value, "__promise_ctor__")))
    return Completion::normal(Value());
  if (!is_constructor(s.value)) return throw_error("TypeError: object.constructor[Symbol.species] is not a constructor");
  return s;
}

// ECMA-262 §27.2.5.4 then: the reactions' result is a capability of the
// promise's species constructor.
Completion then_with_species(const Value& self, const Value& on_fulfilled, const Value& on_rejected) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(promise_then(self, on_fulfilled, on_rejected));
  Completion ctor = species_constructor(*vm, self);
  if (ctor.thrown) return ctor;
  if (ctor.value.is_undefined()) return Completion::normal(promise_then(self, on_fulfilled, on_rejected));
  PromiseCapability cap = new_promise_capability(*vm, ctor.value);
  if (cap.thrown) return Completion::thrown_value(std::move(cap.error));
  perform_promise_then(self, on_fulfilled, on_rejected, capability_record(cap));
  return Completion::normal(cap.promise);
}

// then on a settled promise of the engine's species that only the call's
// receiver holds (`Promise.resolve(v).then(f)`): nothing can see that
// promise again once the call returns, so it becomes the then's own pending
// result, and the reaction job takes the settled value out of it. Script
// sees a new pending promise, as from promise_then.
bool then_in_place(const Value& self, const Value& on_fulfilled, const Value& on_rejected, Vm& vm) {
  if (!is_sole_held_fresh_promise(self)) return false;
  PromiseRecord& r = *promise_record(self);
  if (r.state == PromiseRecord::Pending) return false;
  const bool fulfilled = r.state == PromiseRecord::Fulfilled;
  r.state = PromiseRecord::Pending;
  // The job is made in its queue slot: this runs on every step of a chain.
  if (fulfilled) [[likely]]
    vm.jobs.emplace_back(on_fulfilled, std::exchange(r.result, Value()), self);
  else
    vm.jobs.emplace_back(is_callable(on_rejected) ? on_rejected : shared_native(default_reject_handler),
                         std::exchange(r.result, Value()), self);
  return true;
}

Completion method_then(const Value& self, const Value* args, size_t argc) {
  if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.then called on incompatible receiver");
  const Value& on_fulfilled = arg_at(args, argc, 0);
  const Value& on_rejected = arg_at(args, argc, 1);
  // The engine's own species needs no capability: the common then.
  if (Vm* vm = current_vm(); vm && species_is_engine_promise(*vm, self)) [[likely]] {
    if (then_in_place(self, on_fulfilled, on_rejected, *vm)) return Completion::normal(self);
    return Completion::normal(promise_then(self, on_fulfilled, on_rejected));
  }
  return then_with_species(self, on_fulfilled, on_rejected);
}
// ECMA-262 §27.2.5.1: catch is Invoke(this, "then", undefined, onRejected)
// on any object.
Completion method_catch(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm || (is_promise(self) && species_is_engine_promise(*vm, self))) {
    if (!is_promise(self)) return throw_error("TypeError: Method Promise.prototype.catch called on incompatible receiver");
    return Completion::normal(promise_then(self, Value(), arg_at(args, argc, 0)));
  }
  Value pair[2] = {Value(), arg_at(args, argc, 0)};
  return invoke_then(*vm, self, pair, 2);
}

// ECMA-262 §27.2.5.3: the callback runs on either outcome and the outcome
// passes through once `C.resolve(result)` settles (C the promise's species
// constructor); a callback that throws or rejects replaces the outcome.
// The bound arguments: the callback, C, then the outcome.
Completion run_finally_callback(const Value* args, size_t argc, bool fulfilled) {
  Vm* vm = current_vm();
  const Value& outcome = arg_at(args, argc, 2);
  if (!vm) return fulfilled ? Completion::normal(outcome) : Completion::thrown_value(outcome);
  Completion c = call_function(*vm, arg_at(args, argc, 0), Value(), nullptr, 0);
  if (c.thrown) return c;
  Completion p = promise_resolve(arg_at(args, argc, 1), &c.value, 1);
  if (p.thrown) return p;
  Value pass_on = fulfilled ? bind_promise_native(return_this, outcome, {}) : bind_promise_native(rethrow_native, Value(), {outcome});
  return invoke_then(*vm, p.value, &pass_on, 1);
}
Completion finally_on_fulfilled(const Value&, const Value* args, size_t argc) {
  return run_finally_callback(args, argc, true);
}
Completion finally_on_rejected(const Value&, const Value* args, size_t argc) {
  return run_finally_callback(args, argc, false);
}

Completion method_finally(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!self.is_object() || !vm)
    return throw_error("TypeError: Method Promise.prototype.finally called on incompatible receiver");
  Completion ctor = species_constructor(*vm, self);
  if (ctor.thrown) return ctor;
  Value c = ctor.value;
  if (c.is_undefined()) {
    auto it = vm->globals.find(std::string_view("Promise"));
    if (it != vm->globals.end()) c = it->second;
  }
  const Value& callback = arg_at(args, argc, 0);
  Value pair[2] = {callback, callback};
  if (is_callable(callback)) {
    pair[0] = bind_promise_function(finally_on_fulfilled, Value(), {callback, c});
    pair[1] = bind_promise_function(finally_on_rejected, Value(), {callback, c});
  }
  return invoke_then(*vm, self, pair, 2);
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
  Value ctor = Value::object_from_pairs({
      {"__promise_ctor__", Value::boolean(true)},
      // ECMA-262 §27.2.4.9 get Promise[@@species]: its this value.
      {std::string(kSpeciesSelf), Value::boolean(true)},
      {"prototype", Value::object_from_pairs({{"then", promise_method("then")},
                                              {"catch", promise_method("catch")},
                                              {"finally", promise_method("finally")},
                                              {"__nonenum_then", Value::boolean(true)},
                                              {"__nonenum_catch", Value::boolean(true)},
                                              {"__nonenum_finally", Value::boolean(true)},
                                              // §27.2.5.5 Promise.prototype[@@toStringTag].
                                              {"@@toStringTag", Value::from_str("Promise")},
                                              {"__nonenum_@@toStringTag", Value::boolean(true)},
                                              {"__nonwritable_@@toStringTag", Value::boolean(true)}})},
      {"resolve", Value::new_native(promise_resolve)},
      {"reject", Value::new_native(promise_reject)},
      {"all", Value::new_native(promise_combinator_static("all"))},
      {"allSettled", Value::new_native(promise_combinator_static("allSettled"))},
      {"race", Value::new_native(promise_combinator_static("race"))},
      {"any", Value::new_native(promise_combinator_static("any"))},
      {"allKeyed", Value::new_native(promise_combinator_static("allKeyed"))},
      {"allSettledKeyed", Value::new_native(promise_combinator_static("allSettledKeyed"))},
      {"withResolvers", Value::new_native(promise_with_resolvers)},
      {"try", Value::new_native(promise_try)},
      {"__construct__", Value::new_native(promise_construct)},
      {"__construct_into__", Value::new_native(promise_construct_into)},
      // ECMA-262 §18: the statics and the prototype are not enumerable.
      {"__nonenum_resolve", Value::boolean(true)},
      {"__nonenum_reject", Value::boolean(true)},
      {"__nonenum_all", Value::boolean(true)},
      {"__nonenum_allSettled", Value::boolean(true)},
      {"__nonenum_race", Value::boolean(true)},
      {"__nonenum_any", Value::boolean(true)},
      {"__nonenum_allKeyed", Value::boolean(true)},
      {"__nonenum_allSettledKeyed", Value::boolean(true)},
      {"__nonenum_withResolvers", Value::boolean(true)},
      {"__nonenum_try", Value::boolean(true)},
      {"__nonenum_prototype", Value::boolean(true)},
  });
  return ctor;
}

}  // namespace js
