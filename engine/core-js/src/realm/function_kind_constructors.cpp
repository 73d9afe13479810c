// The constructors of async, generator and async generator functions and
// their prototypes (ECMA-262 §27.3, §27.4, §27.7): reachable only through
// the functions (`Object.getPrototypeOf(async function () {}).constructor`),
// made the first time a realm asks for one.
#include <string>

#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// Hands out a realm's constructor and prototype for a kind of function. A request looks for a
// binding in the realm's globals, and a miss builds the linked pair and stores the constructor
// there. Asking for a prototype goes through the constructor, so it may build both.
Value realm_binding(Vm& vm, std::string_view name) {
  auto it = vm.globals.find(name);
  return it == vm.globals.end() ? Value() : it->second;
}

struct KindNames {
  const char* binding;  // where the realm keeps it, out of scripts' sight
  const char* name;
};

// Indexed by the numeric value of FunctionKind, so the rows must stay in the order of its
// enumerators.
constexpr KindNames kKinds[] = {
    {"Function", "Function"},
    {"__AsyncFunction", "AsyncFunction"},
    {"__GeneratorFunction", "GeneratorFunction"},
    {"__AsyncGeneratorFunction", "AsyncGeneratorFunction"},
};

// A native's parameters have no place for a kind, so each kind gets its own instantiation. The
// realm comes from current_vm(), and without one the call throws.
template <FunctionKind kKind>
Completion construct_of_kind(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return construct_dynamic_function(*vm, args, argc, kKind);
}

NativeFn constructor_native(FunctionKind kind) {
  switch (kind) {
    case FunctionKind::Async: return construct_of_kind<FunctionKind::Async>;
    case FunctionKind::Generator: return construct_of_kind<FunctionKind::Generator>;
    case FunctionKind::AsyncGenerator: return construct_of_kind<FunctionKind::AsyncGenerator>;
    case FunctionKind::Normal: break;
  }
  return construct_of_kind<FunctionKind::Normal>;
}

// The constructor (its [[Prototype]] Function, "length" 1, its name) and its
// prototype (whose [[Prototype]] is Function.prototype), each naming the
// other, the prototype tagged with the kind's name.
Value make_kind_constructor(const Value& function_ctor, FunctionKind kind) {
  const char* name = kKinds[static_cast<size_t>(kind)].name;
  const Value fn = Value::new_native(constructor_native(kind));
  // One native serves both entries, so a call with `new` and one without build the function alike.
  Value ctor = Value::object_from_pairs({
      {"__call__", fn},
      {"__construct__", fn},
      {"length", Value::number(1)},
      {"name", Value::from_str(name)},
      {"__nonenum_length", Value::boolean(true)},
      {"__nonwritable_length", Value::boolean(true)},
      {"__nonenum_name", Value::boolean(true)},
      {"__nonwritable_name", Value::boolean(true)},
  });
  Value proto = Value::object_from_pairs({
      {"constructor", ctor},
      {"@@toStringTag", Value::from_str(name)},
      {"__nonenum_constructor", Value::boolean(true)},
      {"__nonwritable_constructor", Value::boolean(true)},
      {"__nonenum_@@toStringTag", Value::boolean(true)},
      {"__nonwritable_@@toStringTag", Value::boolean(true)},
  });
  if (function_ctor.is_object()) {
    set_property(ctor, "__proto_override__", function_ctor);
    if (std::optional<Value> function_proto = get_own(function_ctor, "prototype"); function_proto && function_proto->is_object())
      set_property(proto, "__proto_override__", *function_proto);
  }
  // The prototype already names the constructor, so this link can be set only once both exist.
  set_property(ctor, "prototype", proto);
  set_property(ctor, "__nonenum_prototype", Value::boolean(true));
  set_property(ctor, "__nonwritable_prototype", Value::boolean(true));
  set_property(ctor, "__noconf_prototype__", Value::boolean(true));
  return ctor;
}

}  // namespace

// A function with both flags, `async function*`, is an AsyncGenerator; testing is_async alone
// would take it for Async. A value that is not a script function counts as Normal.
FunctionKind function_kind_of(const Value& fn) {
  if (!fn.is_function()) return FunctionKind::Normal;
  const FnDef& def = *fn.fn_def();
  if (def.is_generator) return def.is_async ? FunctionKind::AsyncGenerator : FunctionKind::Generator;
  return def.is_async ? FunctionKind::Async : FunctionKind::Normal;
}

// The first request for Async finds no `__AsyncFunction`, builds the constructor and stores it;
// the second returns that same object, so identity comparisons in script hold. Normal gives the
// realm's own Function. Without a Function binding the result is undefined for every kind, and
// nothing is stored.
Value function_kind_constructor(Vm& vm, FunctionKind kind) {
  const Value function_ctor = realm_binding(vm, "Function");
  if (kind == FunctionKind::Normal || function_ctor.is_undefined()) return function_ctor;
  const char* binding = kKinds[static_cast<size_t>(kind)].binding;
  if (Value made = realm_binding(vm, binding); made.is_object()) return made;
  Value ctor = make_kind_constructor(function_ctor, kind);
  vm.globals.insert_or_assign(BindingKey(binding), ctor);
  return ctor;
}

// An empty Value comes back when the constructor is not an object or has no own "prototype".
Value function_kind_prototype(Vm& vm, FunctionKind kind) {
  const Value ctor = function_kind_constructor(vm, kind);
  if (!ctor.is_object()) return Value();
  return get_own(ctor, "prototype").value_or(Value());
}

}  // namespace js
