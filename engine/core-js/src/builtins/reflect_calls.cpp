// Reflect.construct (ECMA-262 §28.1.2): the construction of a target with
// an argument list read from an array-like object, as `new` performs it,
// and CreateListFromArrayLike, which f.apply shares.
#include <cmath>

#include "interp/arguments_object.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

// What `new` accepts: script functions other than arrows, methods,
// generators and async functions, and objects that construct through their slots.
bool is_constructor(const Value& v) {
  if (v.is_function()) {
    const FnDef* def = v.fn_def();
    return !def->is_arrow && !def->is_method && !def->is_generator && !def->is_async;
  }
  if (!v.is_object()) return false;
  if (is_proxy(v)) return proxy_call_kind(v) == 2;
  if (auto target = get_own(v, "__bound_target__")) {
    Value inner = *target;  // a chain of bound functions ends in its target
    for (int depth = 0; depth < 10000 && inner.is_object(); ++depth) {
      auto next = get_own(inner, "__bound_target__");
      if (!next) break;
      inner = *next;
    }
    return !(inner.is_object() && has_own(inner, "__bound_target__")) && is_constructor(inner);
  }
  if (has_own(v, "__errctor__")) return true;
  for (std::string_view slot : {"__construct__", "__call__"})
    if (auto fn = get_own(v, slot); fn && fn->is_heap_kind(HeapKind::Native)) return true;
  return false;
}


Completion create_list_from_array_like(Vm& vm, const Value& v, std::vector<Value>& out) {
  if (v.is_array()) {
    out = v.array_data()->items;
    return Completion::normal(Value());
  }
  if (!(v.is_object() || v.is_function())) return throw_error("TypeError: CreateListFromArrayLike called on non-object");
  // An arguments object as its call made it (`f.apply(this, arguments)`).
  if (copy_arguments_in_place(v, out)) return Completion::normal(Value());
  Completion length = read_member(vm, v, "length");
  if (length.thrown) return length;
  double n = length.value.to_number();
  n = n != n || n < 0 ? 0 : std::trunc(n);
  if (n > static_cast<double>(kMaxArrayLength)) return throw_error("RangeError: Invalid array length");
  auto count = static_cast<size_t>(n);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // By index, which reaches a typed array's elements as well.
    Completion item = read_index(vm, v, Value::number(static_cast<double>(i)));
    if (item.thrown) return item;
    out.push_back(std::move(item.value));
  }
  return Completion::normal(Value());
}

Completion reflect_construct(Vm& vm, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  if (!is_constructor(target)) return throw_error("TypeError: Reflect.construct target is not a constructor");
  const Value& new_target = argc > 2 ? args[2] : target;
  if (!is_constructor(new_target)) return throw_error("TypeError: Reflect.construct newTarget is not a constructor");
  std::vector<Value> list;
  if (Completion c = create_list_from_array_like(vm, arg_at(args, argc, 1), list); c.thrown) return c;
  return construct_with_new_target(vm, target, list.data(), list.size(), new_target, "Reflect.construct target");
}

Completion construct_with_new_target(Vm& vm, const Value& target, const Value* args, size_t argc,
                                     const Value& new_target, const std::string& text) {
  if (is_proxy(target)) return proxy_construct(vm, target, args, argc, new_target);
  // A bound function constructs its target with the bound arguments first;
  // a newTarget that is the bound function becomes its target (ECMA-262
  // §10.4.1.2). A chain of them is walked, not recursed into.
  if (!strict_equals(target, new_target) && target.is_object() && has_own(target, "__bound_target__")) {
    constexpr int kMaxBoundChain = 100000;
    Value cur = target, nt = new_target;
    std::vector<Value> levels;  // each level's bound arguments, outermost first
    size_t total = argc;
    for (int depth = 0; depth < kMaxBoundChain && cur.is_object() && has_own(cur, "__bound_target__"); ++depth) {
      Value bound = get_own(cur, "__bound_args__").value_or(Value());
      if (bound.is_array()) total += bound.array_data()->items.size();
      if (total > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
      levels.push_back(std::move(bound));
      Value next = get_own(cur, "__bound_target__").value_or(Value());
      if (strict_equals(cur, nt)) nt = next;
      cur = std::move(next);
    }
    if (!(cur.is_object() && has_own(cur, "__bound_target__"))) {
      std::vector<Value> all;
      all.reserve(total);
      for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if (level->is_array()) all.insert(all.end(), level->array_data()->items.begin(), level->array_data()->items.end());
      all.insert(all.end(), args, args + argc);
      return construct_with_new_target(vm, cur, all.data(), all.size(), nt, text);
    }
  }
  // A script constructor builds its receiver from newTarget's prototype,
  // read as script reads it (ECMA-262 §10.1.14 GetPrototypeFromConstructor).
  if (target.is_function() && !strict_equals(target, new_target)) {
    Value receiver;
    if (new_target.is_function()) {
      receiver = object_for_constructor(new_target);
    } else {
      Completion proto = read_member(vm, new_target, "prototype");
      if (proto.thrown) return proto;
      // Without a prototype object the realm of newTarget gives one, and a
      // revoked proxy has none (ECMA-262 §7.3.24 GetFunctionRealm).
      if (!proto.value.is_object())
        for (Value cur = new_target; is_proxy(cur); cur = get_own(cur, "__proxy_target__").value_or(Value()))
          if (Completion revoked; is_revoked_proxy(cur, "construct", revoked)) return revoked;
      receiver = proto.value.is_object() ? Value::object_from_pairs({{"__proto_override__", proto.value}})
                                         : Value::new_object();
    }
    Completion c = call_with_new_target(vm, target, receiver, args, argc, new_target);
    if (c.thrown) return c;
    return Completion::normal(c.value.is_object_type() ? c.value : receiver);
  }
  Completion made = construct(vm, target, args, argc, text);
  if (made.thrown || strict_equals(target, new_target)) return made;
  // A built-in constructor's object takes newTarget's prototype (ECMA-262
  // §10.1.14 GetPrototypeFromConstructor), read after it is made.
  Completion proto = read_member(vm, new_target, "prototype");
  if (proto.thrown) return proto;
  if (!proto.value.is_object()) return made;
  if (made.value.is_array()) array_extra_prop_set(made.value, "__proto_override__", proto.value);
  else if (made.value.is_object() && !is_proxy(made.value)) set_property(made.value, "__proto_override__", proto.value);
  return made;
}

}  // namespace js
