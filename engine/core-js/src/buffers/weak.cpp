// WeakRef and FinalizationRegistry (ECMA-262 §26.1, §26.2), and what the
// weak collections share: which values may be keys. Their targets are held
// weakly (js/weak_holds.h), as WeakMap's and WeakSet's keys are (with Map and
// Set in builtins/keyed_collections.cpp).
#include "buffers/buffer_steps.h"
#include "builtins/native_names.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/weak_holds.h"

namespace js {

namespace {

// Each brand is the key of an own property that branded_object sets to true on a new object. The
// prototype methods test for it before they touch any other state of their receiver. The two keys
// differ, so a FinalizationRegistry passed to deref as its receiver gets the TypeError instead of
// a lookup.
constexpr std::string_view kWeakRefBrand = "__weakrefbrand__";
constexpr std::string_view kRegistryBrand = "__finalizationbrand__";

// The realm's prototype of the global `name`, as a new object's prototype.
Value realm_prototype(std::string_view name) {
  // Each step that finds nothing, be it no running VM, no such global or no own "prototype", gives
  // undefined rather than an error. branded_object tests for that and leaves the prototype
  // override out.
  Vm* vm = current_vm();
  if (!vm) return Value();
  auto it = vm->globals.find(name);
  if (it == vm->globals.end()) return Value();
  return get_own(it->second, "prototype").value_or(Value());
}

// The brand goes in when the object is created, so it is there before a constructor adds a target
// or a cleanup callback. `global` must be a name install_weak_collections binds, because
// realm_prototype finds the prototype through that binding.
Value branded_object(std::string_view brand, std::string_view global) {
  Value object = Value::object_from_plain_pairs({{std::string(brand), Value::boolean(true)}});
  if (Value proto = realm_prototype(global); proto.is_object()) set_property(object, "__proto_override__", proto);
  return object;
}

// The test is for an own property, so an object that merely inherits from a WeakRef or a registry
// fails it.
bool has_brand(const Value& v, std::string_view brand) { return v.is_object() && has_own(v, brand); }

Completion weak_ref_construct(const Value&, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  if (!is_weak_key(target)) return throw_error("TypeError: WeakRef: invalid target");
  Value ref = branded_object(kWeakRefBrand, "WeakRef");
  // A target whose identity is a cell goes to the weak holds; another accepted key is kept as an
  // ordinary property of the ref. Exactly one of the two forms exists per ref, and weak_ref_deref
  // relies on that to tell them apart.
  if (identity_is_cell(target)) hold_weak_ref_target(ref, target);
  else set_property(ref, "__weakreftarget__", target);
  return Completion::normal(std::move(ref));
}

Completion weak_ref_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor WeakRef requires 'new'");
}

// WeakRef.prototype.deref (ECMA-262 §26.1.3.2).
Completion weak_ref_deref(const Value& self, const Value*, size_t) {
  if (!has_brand(self, kWeakRefBrand))
    return throw_error("TypeError: Method WeakRef.prototype.deref called on incompatible receiver");
  // The property is there just for targets that were not cells, so it is looked up first; a ref
  // without it has its target in the weak holds.
  if (std::optional<Value> held = get_own(self, "__weakreftarget__")) return Completion::normal(*held);
  return Completion::normal(weak_ref_target(self));
}

Completion finalization_registry_construct(const Value&, const Value* args, size_t argc) {
  const Value& cleanup = arg_at(args, argc, 0);
  // The callback is checked before the object is made, so no registry exists without a callable
  // `__cleanup__`.
  if (!is_callable(cleanup)) return throw_error("TypeError: FinalizationRegistry: cleanup must be callable");
  Value registry = branded_object(kRegistryBrand, "FinalizationRegistry");
  set_property(registry, "__cleanup__", cleanup);
  return Completion::normal(std::move(registry));
}

Completion finalization_registry_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor FinalizationRegistry requires 'new'");
}

// FinalizationRegistry.prototype.register (ECMA-262 §26.2.3.2).
Completion finalization_register(const Value& self, const Value* args, size_t argc) {
  if (!has_brand(self, kRegistryBrand))
    return throw_error("TypeError: Method FinalizationRegistry.prototype.register called on incompatible receiver");
  const Value& target = arg_at(args, argc, 0);
  const Value& held = arg_at(args, argc, 1);
  const Value& token = arg_at(args, argc, 2);
  if (!is_weak_key(target)) return throw_error("TypeError: FinalizationRegistry.prototype.register: invalid target");
  // The held value is what the cleanup callback receives once the target is gone, so it cannot be
  // the target itself.
  if (same_value(target, held))
    return throw_error("TypeError: FinalizationRegistry.prototype.register: target and holdings must not be same");
  // Undefined means that no token was given and is accepted; another value must qualify as a weak
  // key. All checks come before register_finalization, so a refused call registers nothing.
  if (!token.is_undefined() && !is_weak_key(token))
    return throw_error("TypeError: FinalizationRegistry.prototype.register: invalid unregister token");
  register_finalization(self, target, held, token);
  return Completion::normal(Value());
}

// FinalizationRegistry.prototype.unregister (ECMA-262 §26.2.3.3).
Completion finalization_unregister(const Value& self, const Value* args, size_t argc) {
  if (!has_brand(self, kRegistryBrand))
    return throw_error("TypeError: Method FinalizationRegistry.prototype.unregister called on incompatible receiver");
  const Value& token = arg_at(args, argc, 0);
  // Unlike register, this method has no use for an undefined token: it fails the weak key test and
  // throws.
  if (!is_weak_key(token)) return throw_error("TypeError: Invalid unregisterToken ('" + token.to_string() + "')");
  return Completion::normal(Value::boolean(unregister_finalization(self, token)));
}

// A constructor requiring `new`, "length" 1, and its prototype with the
// methods and the tag.
Value weak_constructor_object(NativeFn construct, NativeFn call, std::string_view name,
                              std::vector<std::pair<std::string, Value>> methods) {
  std::vector<std::pair<std::string, Value>> proto_pairs;
  for (auto& [key, fn] : methods) {
    // Attributes are stored as marker properties beside the real ones: the method "deref" gets a
    // companion "__nonenum_deref" set to true. The key is read here and copied on the next line,
    // while the function value is moved out of `methods`.
    proto_pairs.emplace_back("__nonenum_" + key, Value::boolean(true));
    proto_pairs.emplace_back(key, std::move(fn));
  }
  proto_pairs.emplace_back("@@toStringTag", Value::from_str(name));
  proto_pairs.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  proto_pairs.emplace_back("__nonwritable_@@toStringTag", Value::boolean(true));
  return builtin_constructor_object(construct, call, Value::object_from_pairs(std::move(proto_pairs)), name, 1);
}

}  // namespace

bool is_weak_key(const Value& v) {
  // Symbol.for can hand out a registered symbol again at any time, so its lifetime has no end a
  // weak hold could observe; other symbols qualify.
  if (v.kind() == ValueKind::Symbol) return !is_registered_symbol(v);
  return v.is_object_type();
}

// Returns the error object as a value and throws nothing itself, so the caller has to raise it.
// With `what` as "sample" the message reads "Invalid value used as sample key".
Value weak_key_error(std::string_view what) {
  Value message = Value::from_string("Invalid value used as " + std::string(what) + " key");
  return new_error_object("TypeError", &message, 1);
}

void install_weak_collections(GlobalBindings& globals) {
  globals["WeakMap"] = weak_collection_constructor("WeakMap");
  globals["WeakSet"] = weak_collection_constructor("WeakSet");
  // The names bound here and below are the ones the construct functions pass to branded_object;
  // renaming one side alone would leave new objects without their prototype.
  globals["WeakRef"] =
      weak_constructor_object(weak_ref_construct, weak_ref_call, "WeakRef", {{"deref", named_native(weak_ref_deref, "deref", 0)}});
  globals["FinalizationRegistry"] = weak_constructor_object(
      finalization_registry_construct, finalization_registry_call, "FinalizationRegistry",
      {{"register", named_native(finalization_register, "register", 2)},
       {"unregister", named_native(finalization_unregister, "unregister", 1)}});
}

}  // namespace js
