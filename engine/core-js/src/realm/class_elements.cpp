// The run-time steps of class definitions (ECMA-262 §15.7.14
// ClassDefinitionEvaluation) that the front end's lowering calls by name:
//   "__class_define"(C, methods, statics)  the methods of the prototype and
//       of the constructor, defined from two object literals that named them
//       (§10.2.8 DefineMethodProperty: writable, not enumerable,
//       configurable; accessors not enumerable, configurable), and
//       C.prototype made read-only (§15.7.14 step 16: MakeConstructor with
//       writablePrototype false)
//   "__class_heritage"(parent)  the value after `extends`, checked
//   "__class_name"(C, name)  an unnamed class named by its binding
//   "__class_call_error"(name)  a class constructor called without `new`
//   "__define_fields"(O, literal)  the fields of one literal defined on O
//       (§7.3.6 CreateDataPropertyOrThrow, §7.3.33 DefineField)
//   "__super_get"(this, home, key), "__super_set"(this, home, key, v)
//       `super.key` read and written through the home object's prototype
//       (§13.3.7.3 MakeSuperPropertyReference, §6.2.5.5 GetValue,
//       §6.2.5.6 PutValue)
// and of private names (§7.3.26-§7.3.32), whose keys the lowering made
// unique to their class ("__#x@7__") and which no listing shows; a private
// method is kept under its key with a ":method" mark beside it, a private
// accessor's halves under ":get" and ":set" ("__#x@7:get__"), and the class
// keeps its instances' methods under ":m" for each new instance to take:
//   "__private_get"(O, key), "__private_set"(O, key, v), "__private_call"(O,
//   key, args...), "__private_update"(O, key, delta, prefix),
//   "__private_define"(O, key, v), "__private_in"(O, key),
//   "__private_brand"(O, home, keys...)  (the private methods and accessors
//   of a class, kept on its home object, given to a new instance).
#include <string>
#include <string_view>

#include "builtins/property_attributes.h"
#include "interp/interp_steps.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/bytecode.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {
namespace {

constexpr std::string_view kGetPrefix = "__get_", kSetPrefix = "__set_";

// The entry beside private key `key` that holds one of its parts.
std::string private_part(std::string_view key, std::string_view part) {
  std::string out(key.substr(0, key.size() - 2));
  out += ':';
  out += part;
  out += "__";
  return out;
}

// The name a private key stands for, as script wrote it: "__#x@7__" is "#x".
std::string private_shown_name(std::string_view key) {
  if (is_private_key(key)) {
    size_t at = key.rfind('@');
    if (at != std::string_view::npos && at > 2) return std::string(key.substr(2, at - 2));
  }
  return std::string(key);
}

// Defines every own entry of the literal `from` on `to` as a class member:
// data as a method, accessor halves as accessors, neither enumerable.
Completion define_methods_from(const Value& to, const Value& from) {
  if (!from.is_object()) return Completion::normal(Value());
  std::vector<std::pair<std::string, Value>> entries;
  for (const auto& [key, value] : from.props()->entries) entries.emplace_back(std::string(key), value);
  for (auto& [key, value] : entries) {
    GivenDescriptor d;
    d.enumerable = false;
    d.configurable = true;
    std::string_view name = key;
    if (is_private_key(name)) {
      set_property(to, name, value);
      // A static private method is the class's own at once.
      if (name.find(':') == std::string_view::npos) set_property(to, private_part(name, "method"), Value::boolean(true));
      continue;
    }
    const bool getter = name.starts_with(kGetPrefix), setter = name.starts_with(kSetPrefix);
    if (getter || setter) name.remove_prefix(kGetPrefix.size());
    if (getter) d.get = value;
    else if (setter) d.set = value;
    else if (is_public_key(name) || name.starts_with("@@")) d.value = value, d.writable = true;
    else continue;  // the literal's own marks
    if (Completion c = define_own_property(to, name, d); c.thrown) return c;
  }
  return Completion::normal(Value());
}

// Where a value keeps its private elements: its own property list, or, for
// a document node (a custom element's instance), the node's expandos.
struct PrivateStore {
  std::optional<Value> holder;
  Value node;
  explicit operator bool() const { return holder || node.is_heap_kind(HeapKind::Dom); }
  std::optional<Value> get(std::string_view key) const {
    if (holder) return get_own(*holder, key);
    return node_expando(node.dom_document(), node.dom_node(), key);
  }
  bool has(std::string_view key) const { return get(key).has_value(); }
  void set(std::string_view key, Value v) const {
    if (holder) set_property(*holder, key, std::move(v));
    else set_node_expando(node.dom_document(), node.dom_node(), key, std::move(v));
  }
};

PrivateStore private_store(const Value& o) {
  PrivateStore store;
  if (o.is_heap_kind(HeapKind::Dom)) store.node = o;
  else if (!o.is_nullish()) store.holder = attribute_holder(o);
  return store;
}

bool has_private(const PrivateStore& store, std::string_view key) {
  return store.has(key) || store.has(private_part(key, "get")) || store.has(private_part(key, "set"));
}

Completion missing_private(std::string_view verb, std::string_view key) {
  return throw_error("TypeError: Cannot " + std::string(verb) + " private member " + private_shown_name(key) +
                     (verb == "read" ? " from" : " to") + " an object whose class did not declare it");
}

// PrivateGet (§7.3.30).
Completion private_get(Vm& vm, const Value& o, std::string_view key) {
  PrivateStore store = private_store(o);
  if (!store) return missing_private("read", key);
  if (auto v = store.get(key)) return Completion::normal(std::move(*v));
  if (auto getter = store.get(private_part(key, "get"))) return call_function(vm, *getter, o, nullptr, 0);
  if (store.has(private_part(key, "set")))
    return throw_error("TypeError: '" + private_shown_name(key) + "' was defined without a getter");
  return missing_private("read", key);
}

// PrivateSet (§7.3.31).
Completion private_set(Vm& vm, const Value& o, std::string_view key, const Value& v) {
  PrivateStore store = private_store(o);
  if (!store) return missing_private("write", key);
  if (store.has(key)) {
    if (store.has(private_part(key, "method")))
      return throw_error("TypeError: Private method '" + private_shown_name(key) + "' is not writable");
    store.set(key, v);
    return Completion::normal(v);
  }
  if (auto setter = store.get(private_part(key, "set"))) {
    Completion c = call_function(vm, *setter, o, &v, 1);
    return c.thrown ? c : Completion::normal(v);
  }
  if (store.has(private_part(key, "get")))
    return throw_error("TypeError: '" + private_shown_name(key) + "' was defined without a setter");
  return missing_private("write", key);
}

std::string key_text(const Value& key) { return key.is_str() ? std::string(key.str()) : std::string(); }

}  // namespace

Completion class_define_native(const Value&, const Value* args, size_t argc) {
  const Value& ctor = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (!vm || !ctor.is_function()) return Completion::normal(Value());
  Completion proto = read_member(*vm, ctor, "prototype");
  if (proto.thrown) return proto;
  GivenDescriptor read_only;
  read_only.writable = false;
  if (Completion c = define_own_property(ctor, "prototype", read_only); c.thrown) return c;
  if (Completion c = define_methods_from(proto.value, arg_at(args, argc, 1)); c.thrown) return c;
  return define_methods_from(ctor, arg_at(args, argc, 2));
}

// (parent): the value after `extends` as a class may take it (ECMA-262
// §15.7.14 steps 8.e-8.h): null, or a constructor whose "prototype" is an
// object or null.
Completion class_heritage_native(const Value&, const Value* args, size_t argc) {
  const Value& parent = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (parent.is_null() || !vm) return Completion::normal(parent);
  // A script function says whether it constructs; the engine's callable
  // objects are taken as they construct through their own slots.
  if (!parent.is_object_type() || !is_callable(parent) || (parent.is_function() && !is_constructor(parent)))
    return throw_error("TypeError: Class extends value " + parent.to_string() + " is not a constructor or null");
  Completion proto = read_member(*vm, parent, "prototype");
  if (proto.thrown) return proto;
  // Some of the engine's constructors keep no "prototype" of their own: only
  // a script function's is checked.
  if (parent.is_function() && !proto.value.is_null() && !proto.value.is_object_type())
    return throw_error("TypeError: Class extends value does not have valid prototype property " +
                       proto.value.to_string());
  return Completion::normal(parent);
}

// (name): the TypeError of a class constructor called as a function.
Completion class_call_error_native(const Value&, const Value* args, size_t argc) {
  const Value& name = arg_at(args, argc, 0);
  return throw_error("TypeError: Class constructor " + (name.is_str() ? std::string(name.str()) : std::string()) +
                     " cannot be invoked without 'new'");
}

// (C, name): the name an unnamed class takes from what it is bound to,
// unless a static member named it.
Completion class_name_native(const Value&, const Value* args, size_t argc) {
  const Value& ctor = arg_at(args, argc, 0);
  if (ctor.is_function() && function_key_from_definition(ctor, "name")) {
    GivenDescriptor d;
    d.value = arg_at(args, argc, 1);
    d.writable = d.enumerable = false;
    d.configurable = true;
    if (Completion c = define_own_property(ctor, "name", d); c.thrown) return c;
  }
  return Completion::normal(ctor);
}

Completion define_fields_native(const Value&, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  const Value& from = arg_at(args, argc, 1);
  if (!from.is_object()) return Completion::normal(Value());
  std::vector<std::pair<std::string, Value>> entries;
  for (const auto& [key, value] : from.props()->entries)
    if (is_public_key(key) || key.starts_with("@@")) entries.emplace_back(std::string(key), value);
  for (auto& [key, value] : entries) {
    GivenDescriptor d;
    d.value = std::move(value);
    d.writable = d.enumerable = d.configurable = true;
    if (Completion c = define_own_property(target, key, d); c.thrown) return c;
  }
  return Completion::normal(Value());
}

Completion super_get_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  std::string key;
  Completion proto = prototype_of(arg_at(args, argc, 1));
  if (proto.thrown) return proto;
  if (Completion c = property_key_from(arg_at(args, argc, 2), key); c.thrown) return c;
  if (proto.value.is_nullish())
    return throw_error("TypeError: Cannot read properties of null (reading '" + std::string(shown_key(key)) + "')");
  return ordinary_get_with_receiver(*vm, proto.value, key, arg_at(args, argc, 0));
}

Completion super_set_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& v = arg_at(args, argc, 3);
  if (!vm) return Completion::normal(v);
  std::string key;
  if (Completion c = property_key_from(arg_at(args, argc, 2), key); c.thrown) return c;
  Completion proto = prototype_of(arg_at(args, argc, 1));
  if (proto.thrown) return proto;
  if (proto.value.is_nullish())
    return throw_error("TypeError: Cannot set properties of null (setting '" + std::string(shown_key(key)) + "')");
  Completion done = ordinary_set_with_receiver(*vm, proto.value, key, v, arg_at(args, argc, 0));
  if (done.thrown) return done;
  // Class code is strict: a refused write throws (§6.2.5.6 PutValue step 6.c).
  if (!done.value.to_boolean())
    return throw_error("TypeError: Cannot assign to read only property '" + std::string(shown_key(key)) + "' of object");
  return Completion::normal(v);
}

Completion private_get_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  return private_get(*vm, arg_at(args, argc, 0), key_text(arg_at(args, argc, 1)));
}

Completion private_set_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  return private_set(*vm, arg_at(args, argc, 0), key_text(arg_at(args, argc, 1)), arg_at(args, argc, 2));
}

// (O, key, args...): O.#key(args...), the method called with O as this.
Completion private_call_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  const Value& o = arg_at(args, argc, 0);
  const std::string key = key_text(arg_at(args, argc, 1));
  Completion fn = private_get(*vm, o, key);
  if (fn.thrown) return fn;
  if (!is_callable(fn.value)) return throw_error("TypeError: " + private_shown_name(key) + " is not a function");
  return call_function(*vm, fn.value, o, argc > 2 ? args + 2 : nullptr, argc > 2 ? argc - 2 : 0);
}

// (O, key, delta, prefix): ++O.#key and its kin (§13.4.2-§13.4.5).
Completion private_update_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  const Value& o = arg_at(args, argc, 0);
  const std::string key = key_text(arg_at(args, argc, 1));
  Completion old = private_get(*vm, o, key);
  if (old.thrown) return old;
  Completion numeric = to_number_step(*vm, old.value, kToNumeric);
  if (numeric.thrown) return numeric;
  const uint8_t step = arg_at(args, argc, 2).to_number() < 0 ? kDecrement : kIncrement;
  Completion next = to_number_step(*vm, numeric.value, step);
  if (next.thrown) return next;
  if (Completion c = private_set(*vm, o, key, next.value); c.thrown) return c;
  return Completion::normal(arg_at(args, argc, 3).to_boolean() ? next.value : numeric.value);
}

// PrivateFieldAdd (§7.3.28): a second add of one name throws.
Completion private_define_native(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  const std::string key = key_text(arg_at(args, argc, 1));
  PrivateStore store = private_store(o);
  if (!store) return missing_private("write", key);
  if (has_private(store, key))
    return throw_error("TypeError: Cannot initialize " + private_shown_name(key) + " twice on the same object");
  store.set(key, arg_at(args, argc, 2));
  return Completion::normal(Value());
}

// `#key in O` (§13.10.1): O must be an object.
Completion private_in_native(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  const std::string key = key_text(arg_at(args, argc, 1));
  if (!o.is_object_type()) return throw_error("TypeError: Cannot use 'in' operator to search for '" +
                                               private_shown_name(key) + "' in a value that is not an object");
  PrivateStore store = private_store(o);
  return Completion::normal(Value::boolean(store && has_private(store, key)));
}

// (O, home, keys...): PrivateMethodOrAccessorAdd (§7.3.29) of each key the
// home object holds, with its accessor halves and its method mark.
Completion private_brand_native(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  const Value& home = arg_at(args, argc, 1);
  PrivateStore store = private_store(o);
  std::optional<Value> from = home.is_nullish() ? std::nullopt : attribute_holder(home);
  if (!store || !from) return Completion::normal(Value());
  for (size_t i = 2; i < argc; ++i) {
    const std::string key = key_text(args[i]);
    if (has_private(store, key))
      return throw_error("TypeError: Cannot initialize private methods of class twice on the same object");
    if (auto method = get_own(*from, private_part(key, "m"))) {
      store.set(key, std::move(*method));
      store.set(private_part(key, "method"), Value::boolean(true));
    }
    for (const std::string& k : {private_part(key, "get"), private_part(key, "set")})
      if (auto v = get_own(*from, k)) store.set(k, std::move(*v));
  }
  return Completion::normal(Value());
}

}  // namespace js
