// The Object constructor's natives: construction, descriptors, the
// prototype link, copying, entries, the integrity levels, own-key tests and
// SameValue, all over the marker entries of property_attributes.h.
#include <algorithm>
#include <cmath>
#include <span>

#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "builtins/proxy_invariants.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "dom/document.h"
#include "js/conversions.h"
#include "js/dom_bindings.h"
#include "js/dom_wrappers.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

using StaticPairs = std::vector<std::pair<std::string, Value>>;

Completion static_result(Value v) { return Completion::normal(std::move(v)); }
Completion static_bool(bool b) { return Completion::normal(Value::boolean(b)); }

Completion nullish_error() { return throw_error("TypeError: Cannot convert undefined or null to object"); }

Vm* running_vm() { return current_vm(); }


Value key_value(std::string_view stored) {
  if (stored.starts_with("@@")) return Value::new_symbol_from_str(stored);
  return Value::from_str(shown_key(stored));
}

// A property read as script reads it; strings and arrays by index.
Completion read_key(Vm& vm, const Value& o, std::string_view stored) {
  if (o.is_str() || o.is_array()) return read_index(vm, o, key_value(stored));
  return read_member(vm, o, stored);
}

// The global `name`'s "prototype" object, when the realm has one.
std::optional<Value> builtin_prototype(std::string_view name) {
  Vm* vm = running_vm();
  if (!vm) return std::nullopt;
  auto it = vm->globals.find(name);
  if (it == vm->globals.end()) return std::nullopt;
  auto p = get_own(it->second, "prototype");
  if (!p || !p->is_object()) return std::nullopt;
  return p;
}

Completion object_construct(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (v.is_nullish()) return static_result(Value::new_object());
  if (v.is_object_type()) return static_result(v);
  return static_result(box_primitive(v));
}

Completion object_define_property(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  const bool node = o.is_heap_kind(HeapKind::Dom) && !o.is_window() && o.dom_document();
  if (!o.is_object_type() && !node) return throw_error("TypeError: Object.defineProperty called on non-object");
  std::string key;
  if (Completion k = property_key_from(arg_at(args, argc, 1), key); k.thrown) return k;
  Vm* vm = running_vm();
  if (!vm) return throw_error("no script is running");
  GivenDescriptor d;
  Completion r = read_given_descriptor(*vm, arg_at(args, argc, 2), d);
  if (r.thrown) return r;
  // The window (HTML §7.2's global object): a value is set as an assignment
  // sets it, a global binding of its realm or its own property; an accessor
  // is kept in its own store, which its member reads and writes consult.
  if (o.is_window() && o.dom_document()) {
    if (d.is_accessor()) {
      define_node_property(o.dom_document(), kWindowNode, key, std::nullopt, d.get, d.set);
      return static_result(o);
    }
    if (Completion set = set_window_property(o.dom_document(), key, d.value.value_or(Value())); set.thrown) return set;
    return static_result(o);
  }
  // A node keeps its own properties in the bindings' store.
  if (node) {
    define_node_property(o.dom_document(), o.dom_node(), key, d.value, d.get, d.set);
    return static_result(o);
  }
  r = define_own_property(o, key, d);
  return r.thrown ? r : static_result(o);
}

// ObjectDefineProperties (ECMA-262 §20.1.2.3.1): every descriptor is read
// before the first is applied.
Completion define_properties_from(Vm& vm, const Value& o, const Value& map) {
  if (map.is_nullish()) return nullish_error();
  std::vector<std::pair<std::string, GivenDescriptor>> descriptors;
  // A proxy answers [[OwnPropertyKeys]] and [[GetOwnProperty]] through its
  // traps, as the steps ask of the properties object.
  const bool proxied = is_proxy(map);
  std::vector<std::string> keys;
  if (proxied) {
    if (Completion c = own_property_keys(map, keys); c.thrown) return c;
  } else {
    keys = own_string_keys(map);
    for (const std::string& k : own_symbol_keys(map)) keys.push_back(k);
  }
  for (const std::string& k : keys) {
    std::optional<OwnDescriptor> own;
    if (proxied) {
      if (Completion c = get_own_property(map, k, own); c.thrown) return c;
    } else {
      own = own_descriptor_of(map, k);
    }
    if (!own || !own->enumerable) continue;
    Completion field = read_key(vm, map, k);
    if (field.thrown) return field;
    GivenDescriptor d;
    Completion r = read_given_descriptor(vm, field.value, d);
    if (r.thrown) return r;
    descriptors.emplace_back(k, std::move(d));
  }
  for (const auto& [k, d] : descriptors) {
    Completion r = define_own_property(o, k, d);
    if (r.thrown) return r;
  }
  return static_result(o);
}

Completion object_define_properties(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (!o.is_object_type()) return throw_error("TypeError: Object.defineProperties called on non-object");
  Vm* vm = running_vm();
  if (!vm) return throw_error("no script is running");
  return define_properties_from(*vm, o, arg_at(args, argc, 1));
}

Completion object_get_own_property_descriptor(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return nullish_error();
  std::string key;
  if (Completion k = property_key_from(arg_at(args, argc, 1), key); k.thrown) return k;
  std::optional<OwnDescriptor> d;
  if (Completion c = get_own_property(o, key, d); c.thrown) return c;
  return static_result(d ? descriptor_object(*d) : Value());
}

Completion object_get_own_property_descriptors(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return nullish_error();
  // [[OwnPropertyKeys]] then [[GetOwnProperty]] of each key, a proxy's
  // traps included (ECMA-262 §20.1.2.9).
  StaticPairs out;
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(o, keys); c.thrown) return c;
  for (const std::string& k : keys) {
    std::optional<OwnDescriptor> d;
    if (Completion c = get_own_property(o, k, d); c.thrown) return c;
    if (d) out.emplace_back(k, descriptor_object(*d));
  }
  return static_result(Value::object_from_pairs(std::move(out)));
}

Completion object_get_own_property_names(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return nullish_error();
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(o, keys); c.thrown) return c;
  std::vector<Value> out;
  for (const std::string& k : keys)
    if (!k.starts_with("@@")) out.push_back(Value::from_str(shown_key(k)));
  return static_result(Value::new_array(std::move(out)));
}

Completion object_get_own_property_symbols(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return nullish_error();
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(o, keys); c.thrown) return c;
  std::vector<Value> out;
  for (const std::string& k : keys)
    if (k.starts_with("@@")) out.push_back(Value::new_symbol_from_str(k));
  return static_result(Value::new_array(std::move(out)));
}

}  // namespace

namespace {

// Whether an Object's own enumerable properties are exactly its public data
// entries, in the order they are listed: no accessor, attribute mark, symbol
// or index key, and no slot that could answer for another name.
bool copies_as_listed(const Value& source) {
  if (!source.is_object()) return false;
  const PropList& p = *source.props();
  if (p.entries.holds_hook_slots() || in_accessor_set(&p)) return false;
  for (const auto& [k, v] : p.entries) {
    if (is_public_key(k)) {
      if (array_index_of_key(k) >= 0) return false;
    } else if (!same_key(k, "__protolink__") && !same_key(k, "__proto_override__")) {
      return false;
    }
  }
  return true;
}

// CreateDataProperty on an object still being made (a literal, a rest
// object): a data property in place of an accessor of the same key.
void create_literal_data_property(const Value& target, const std::string& key, Value v) {
  if (in_accessor_set(target.props())) {
    delete_property(target, "__get_" + key);
    delete_property(target, "__set_" + key);
    delete_property(target, "__enum_" + key);
  }
  set_property(target, key, std::move(v));
}

}  // namespace

Completion copy_data_properties(Vm& vm, const Value& target, const Value& source,
                                std::span<const std::string> excluded) {
  if (source.is_nullish() || !target.is_object()) return static_result(target);
  auto is_excluded = [&](const std::string& k) {
    return std::find(excluded.begin(), excluded.end(), k) != excluded.end();
  };
  if (copies_as_listed(source)) {
    // Copied first: writing the target never changes the source's list.
    PropEntries::List entries = source.props()->entries.list();
    for (auto& [k, v] : entries)
      if (is_public_key(k) && !is_excluded(k)) create_literal_data_property(target, k, std::move(v));
    return static_result(target);
  }
  // ECMA-262 §7.3.25 CopyDataProperties: [[OwnPropertyKeys]], then for each
  // key [[GetOwnProperty]] and, when enumerable, [[Get]] (getters run).
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(source, keys); c.thrown) return c;
  for (const std::string& k : keys) {
    if (is_excluded(k)) continue;
    std::optional<OwnDescriptor> own;
    if (Completion c = get_own_property(source, k, own); c.thrown) return c;
    if (!own || !own->enumerable) continue;
    Completion got = read_key(vm, source, k);
    if (got.thrown) return got;
    create_literal_data_property(target, k, std::move(got.value));
  }
  return static_result(target);
}

namespace {

// Object.assign (ECMA-262 §20.1.2.1): each source's own enumerable keys,
// read as script reads them and written as assignment writes them. A
// read-only or frozen target property, or a new key on a target that takes
// none, throws instead of being skipped.
Completion object_assign(const Value&, const Value* args, size_t argc) {
  const Value& target_arg = arg_at(args, argc, 0);
  if (target_arg.is_nullish()) return nullish_error();
  Value target = target_arg.is_object_type() ? target_arg : box_primitive(target_arg);
  Vm* vm = running_vm();
  if (!vm) return throw_error("no script is running");
  for (size_t i = 1; i < argc; ++i) {
    const Value& source = args[i];
    if (source.is_nullish()) continue;
    std::vector<std::string> keys;
    if (Completion c = own_property_keys(source, keys); c.thrown) return c;
    for (const std::string& k : keys) {
      std::optional<OwnDescriptor> own;
      if (Completion c = get_own_property(source, k, own); c.thrown) return c;
      if (!own || !own->enumerable) continue;
      Completion got = read_key(*vm, source, k);
      if (got.thrown) return got;
      if (std::optional<Value> holder = attribute_holder(target)) {
        PropertyScan s = scan_property(*holder->props(), k);
        if (s.exists() && !s.accessor() && !s.writable())
          return throw_error("TypeError: Cannot assign to read only property '" + std::string(shown_key(k)) +
                             "' of object");
        if (!s.exists() && !s.extensible()) return throw_error("TypeError: #<Object> is not extensible");
      }
      Completion put = target.is_array() ? write_index(*vm, target, key_value(k), got.value)
                                         : write_member(*vm, target, k, got.value);
      if (put.thrown) return put;
    }
  }
  return static_result(target);
}

// The prototype of a value as the engine keeps it: an own
// "__proto_override__" (null included), the "prototype" of the constructor
// that made it, else the prototype object of its kind's constructor.
Completion object_get_prototype_of(const Value& self, const Value* args, size_t argc) {
  Value v = arg_at(args, argc, 0);
  if (v.is_nullish()) return nullish_error();
  while (is_proxy(v)) {
    ProxyTrapCall call = call_proxy_trap(v, "getPrototypeOf", {});
    if (!call.trapped) {
      v = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    if (!(call.result.value.is_null() || call.result.value.is_object_type()))
      return throw_error("TypeError: 'getPrototypeOf' on proxy: trap returned neither object nor null");
    if (Completion c = check_get_prototype_result(call.target, call.result.value); c.thrown) return c;
    return call.result;
  }
  if (v.is_object()) {
    if (auto p = get_own(v, "__proto_override__")) return static_result(p->is_object_type() ? *p : Value::null());
    if (auto p = get_prototype(v)) return static_result(*p);
    if (auto p = function_or_array_prototype(v)) return static_result(*p);
  }
  if (v.is_array())
    if (auto p = get_prototype(v)) return static_result(*p);
  // A node has the prototype of its interface (WebIDL §3.8).
  if (v.is_heap_kind(HeapKind::Dom) && !v.is_window() && v.dom_document()) {
    std::string name;
    {
      auto reading = v.dom_document()->borrow();
      if (reading->contains(v.dom_node())) name = dom_node_interface_name(*reading, v.dom_node());
    }
    if (!name.empty())
      if (std::optional<Value> proto = builtin_prototype(name)) return static_result(*proto);
  }
  // A derived class inherits from the class it extends (ECMA-262 §15.7.14
  // step 8); a function given a prototype keeps it in the same slot. A class
  // that extends null still inherits from Function.prototype (step 8.a).
  if (v.is_function())
    if (auto base = get_own(v, "__staticbase__");
        base && (base->is_object_type() || (base->is_null() && has_own(v, "__proto_set__"))))
      return static_result(*base);
  // An async or generator function's is its kind's own prototype
  // (%AsyncFunction.prototype% and the like).
  if (const FunctionKind fn_kind = function_kind_of(v); fn_kind != FunctionKind::Normal)
    if (Vm* vm = running_vm())
      if (Value proto = function_kind_prototype(*vm, fn_kind); proto.is_object()) return static_result(proto);
  // A primitive's wrapper object has its primitive's prototype.
  if (v.is_object())
    if (auto p = get_own(v, "__primitive__"); p && !p->is_object()) v = *p;
  std::string kind = "Object";
  if (v.is_array()) kind = "Array";
  else if (is_callable(v)) kind = "Function";
  else if (v.is_heap_kind(HeapKind::Regex)) kind = "RegExp";
  else if (v.is_str()) kind = "String";
  else if (v.is_number()) kind = "Number";
  else if (v.is_bool()) kind = "Boolean";
  else if (v.kind() == ValueKind::Symbol) kind = "Symbol";
  else if (v.kind() == ValueKind::BigInt) kind = "BigInt";
  else if (is_promise(v)) kind = "Promise";
  else if (auto name = v.is_object() ? get_own(v, "__errname__") : std::nullopt; name && name->is_str())
    kind = name->to_string();  // an error the engine made has its class's prototype
  std::optional<Value> proto = builtin_prototype(kind);
  // A class's own prototype carries its brand too: its prototype is Error's,
  // or Object's for Error.prototype itself.
  if (proto && v.is_object() && proto->props() == v.props() && kind != "Object")
    proto = builtin_prototype(kind == "Error" ? "Object" : "Error");
  if (!proto) proto = builtin_prototype("Object");
  if (!proto) {
    auto own = get_own(self, "prototype");
    proto = own && own->is_object() ? own : std::nullopt;
  }
  if (!proto) return static_result(Value::null());
  // Object.prototype itself ends the chain.
  if (v.is_object() && proto->props() == v.props()) return static_result(Value::null());
  return static_result(*proto);
}

bool prototype_ok(const Value& p) { return p.is_null() || p.is_object_type(); }

// The next link of a chain of any kind: an Object's or an array's
// prototype, a function's "__staticbase__"; none at the end.
std::optional<Value> next_chain_link(const Value& level) {
  if (level.is_function()) {
    std::optional<Value> base = get_own(level, "__staticbase__");
    return base && base->is_object_type() ? base : std::nullopt;
  }
  if (std::optional<Value> p = get_prototype(level)) return p;
  return function_or_array_prototype(level);
}

// Whether the chain from `proto` reaches `target` (ECMA-262 §10.1.2 step 8:
// a link that leads back would make the chain a loop).
bool chain_reaches(const Value& proto, const Value& target) {
  std::optional<Value> level = proto;
  for (int depth = 0; level && depth < 64; ++depth) {
    if (level->bits() == target.bits() || (level->is_object() && target.is_object() && level->props() == target.props()))
      return true;
    level = next_chain_link(*level);
  }
  return false;
}

// A function's [[Prototype]] (ECMA-262 §10.1.2 OrdinarySetPrototypeOf) lives
// in its "__staticbase__" slot, the link a derived class gets to the class it
// extends: reads of members it lacks go on along that chain.
Completion set_function_prototype(const Value& fn, const Value& proto) {
  std::optional<Value> current = get_own(fn, "__staticbase__");
  if (current && current->bits() == proto.bits()) return static_result(fn);
  if (!is_extensible_value(fn)) return throw_error("TypeError: #<Function> is not extensible");
  if (chain_reaches(proto, fn)) return throw_error("TypeError: Cyclic __proto__ value");
  set_property(fn, "__staticbase__", proto);
  set_property(fn, "__proto_set__", Value::boolean(true));
  return static_result(fn);
}

Completion object_set_prototype_of(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  const Value& proto = arg_at(args, argc, 1);
  if (o.is_nullish()) return throw_error("TypeError: Object.setPrototypeOf called on null or undefined");
  if (!prototype_ok(proto))
    return throw_error("TypeError: Object prototype may only be an Object or null: " + proto.to_string());
  if (o.is_array() && proto.is_object()) {
    // An array keeps a prototype given to it among its named properties.
    if (!is_extensible_value(o)) return throw_error("TypeError: #<Object> is not extensible");
    if (chain_reaches(proto, o)) return throw_error("TypeError: Cyclic __proto__ value");
    array_extra_prop_set(o, "__proto_override__", proto);
    return static_result(o);
  }
  if (o.is_function()) return set_function_prototype(o, proto);
  if (!o.is_object()) return static_result(o);
  if (is_proxy(o)) {
    Value cur = o;
    while (is_proxy(cur)) {
      ProxyTrapCall call = call_proxy_trap(cur, "setPrototypeOf", {proto});
      if (!call.trapped) {
        cur = call.target;
        continue;
      }
      if (call.result.thrown) return call.result;
      if (!call.result.value.to_boolean()) return throw_error("TypeError: 'setPrototypeOf' on proxy: trap returned falsish");
      if (Completion c = check_set_prototype_true(call.target, proto); c.thrown) return c;
      return static_result(o);
    }
    Value forwarded[2] = {cur, proto};
    Completion r = object_set_prototype_of(Value(), forwarded, 2);
    return r.thrown ? r : static_result(o);
  }
  std::optional<Value> current = get_own(o, "__proto_override__");
  bool same = current && (current->is_object() && proto.is_object() ? current->props() == proto.props()
                                                                      : current->is_null() && proto.is_null());
  if (same) return static_result(o);
  // Object.prototype keeps its null link (ECMA-262 §10.4.7, an immutable prototype exotic object).
  if (std::optional<Value> root = builtin_prototype("Object"); root && root->props() == o.props()) {
    if (proto.is_null() && !current) return static_result(o);
    return throw_error("TypeError: Immutable prototype object '#<Object>' cannot have their prototype set");
  }
  if (!is_extensible_value(o)) return throw_error("TypeError: #<Object> is not extensible");
  if (chain_reaches(proto, o)) return throw_error("TypeError: Cyclic __proto__ value");
  set_property(o, "__proto_override__", proto);
  return static_result(o);
}

Completion object_create(const Value&, const Value* args, size_t argc) {
  const Value& proto = arg_at(args, argc, 0);
  if (!prototype_ok(proto))
    return throw_error("TypeError: Object prototype may only be an Object or null: " + proto.to_string());
  Value o = Value::object_from_pairs({{"__proto_override__", proto}});
  const Value& props = arg_at(args, argc, 1);
  if (props.is_undefined()) return static_result(o);
  Vm* vm = running_vm();
  if (!vm) return throw_error("no script is running");
  return define_properties_from(*vm, o, props);
}

Completion object_from_entries(const Value&, const Value* args, size_t argc) {
  const Value& iterable = arg_at(args, argc, 0);
  if (iterable.is_nullish()) return throw_error("TypeError: " + iterable.to_string() + " is not iterable");
  Vm* vm = running_vm();
  if (!vm) return throw_error("no script is running");
  // Each entry is read and added before the next step (ECMA-262 §20.1.2.7):
  // its "0", its "1", then the key's conversion.
  Value out = Value::new_object();
  Completion filled = add_each_iterated(*vm, iterable, [&](const Value& e) -> std::optional<Completion> {
    if (!e.is_object_type())
      return throw_error("TypeError: Iterator value " + e.to_string() + " is not an entry object");
    Completion k = read_index(*vm, e, Value::number(0));
    if (k.thrown) return k;
    Completion v = read_index(*vm, e, Value::number(1));
    if (v.thrown) return v;
    Value key = k.value;
    if (key.is_object() || key.is_function() || key.is_array()) {
      Completion p = to_primitive(*vm, key, "string");
      if (p.thrown) return p;
      key = p.value;
    }
    set_property(out, script_property_key(key), v.value);
    return std::nullopt;
  });
  if (filled.thrown) return filled;
  return static_result(out);
}

// SetIntegrityLevel and TestIntegrityLevel (ECMA-262 §7.3.15, §7.3.16) of
// a proxy, through its traps; other values keep their markers.
Completion proxy_set_integrity(const Value& o, bool frozen) {
  Completion prevented = extensibility_of(o, true);
  if (prevented.thrown) return prevented;
  if (!prevented.value.as_bool()) return throw_error("TypeError: 'preventExtensions' on proxy: trap returned falsish");
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(o, keys); c.thrown) return c;
  for (const std::string& k : keys) {
    GivenDescriptor d;
    d.configurable = false;
    if (frozen) {
      std::optional<OwnDescriptor> current;
      if (Completion c = get_own_property(o, k, current); c.thrown) return c;
      if (!current) continue;
      if (!current->accessor) d.writable = false;
    }
    if (Completion c = define_own_property(o, k, d); c.thrown) return c;
  }
  return static_result(o);
}

Completion proxy_test_integrity(const Value& o, bool frozen) {
  Completion extensible = extensibility_of(o, false);
  if (extensible.thrown || extensible.value.as_bool()) return extensible.thrown ? extensible : static_bool(false);
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(o, keys); c.thrown) return c;
  for (const std::string& k : keys) {
    std::optional<OwnDescriptor> d;
    if (Completion c = get_own_property(o, k, d); c.thrown) return c;
    if (d && (d->configurable || (frozen && !d->accessor && d->writable))) return static_bool(false);
  }
  return static_bool(true);
}

Completion object_freeze(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (is_proxy(o)) return proxy_set_integrity(o, true);
  set_integrity_level(o, true);
  return static_result(o);
}
Completion object_seal(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (is_proxy(o)) return proxy_set_integrity(o, false);
  set_integrity_level(o, false);
  return static_result(o);
}
Completion object_prevent_extensions(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (!is_proxy(o)) {
    prevent_extensions(o);
    return static_result(o);
  }
  Completion r = extensibility_of(o, true);
  if (r.thrown) return r;
  if (!r.value.as_bool()) return throw_error("TypeError: 'preventExtensions' on proxy: trap returned falsish");
  return static_result(o);
}
Completion object_is_frozen(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  return is_proxy(o) ? proxy_test_integrity(o, true) : static_bool(test_integrity_level(o, true));
}
Completion object_is_sealed(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  return is_proxy(o) ? proxy_test_integrity(o, false) : static_bool(test_integrity_level(o, false));
}
Completion object_is_extensible(const Value&, const Value* args, size_t argc) {
  return extensibility_of(arg_at(args, argc, 0), false);
}

Completion object_has_own(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return nullish_error();
  std::string key;
  if (Completion k = property_key_from(arg_at(args, argc, 1), key); k.thrown) return k;
  std::optional<OwnDescriptor> d;
  if (Completion c = get_own_property(o, key, d); c.thrown) return c;
  return static_bool(d.has_value());
}

// SameValue (ECMA-262 §7.2.10): NaN is itself, +0 and -0 differ.
Completion object_is(const Value&, const Value* args, size_t argc) {
  const Value &a = arg_at(args, argc, 0), &b = arg_at(args, argc, 1);
  if (a.is_number() && b.is_number()) {
    double x = a.as_number(), y = b.as_number();
    if (x != x && y != y) return static_bool(true);
    return static_bool(x == y && std::signbit(x) == std::signbit(y));
  }
  return static_bool(strict_equals(a, b));
}

// Each static with the "length" ECMA-262 §20.1.2 gives it.
constexpr NativeRow kObjectStatics[] = {
    {"getOwnPropertyNames", object_get_own_property_names, 1},
    {"assign", object_assign, 2},
    {"getPrototypeOf", object_get_prototype_of, 1},
    {"setPrototypeOf", object_set_prototype_of, 2},
    {"fromEntries", object_from_entries, 1},
    {"create", object_create, 2},
    {"freeze", object_freeze, 1},
    {"isFrozen", object_is_frozen, 1},
    {"seal", object_seal, 1},
    {"isSealed", object_is_sealed, 1},
    {"isExtensible", object_is_extensible, 1},
    {"preventExtensions", object_prevent_extensions, 1},
    {"hasOwn", object_has_own, 2},
    {"is", object_is, 2},
    {"getOwnPropertySymbols", object_get_own_property_symbols, 1},
    {"getOwnPropertyDescriptor", object_get_own_property_descriptor, 2},
    {"getOwnPropertyDescriptors", object_get_own_property_descriptors, 1},
    {"defineProperties", object_define_properties, 2},
    {"defineProperty", object_define_property, 3},
    {"__construct__", object_construct, 1},
};

}  // namespace

NativeFn object_static_native(std::string_view name) {
  for (const NativeRow& s : kObjectStatics)
    if (s.name == name) return s.fn;
  return nullptr;
}

Value object_static_value(std::string_view name) {
  for (const NativeRow& s : kObjectStatics)
    if (s.name == name) return named_native(s.fn, s.name, s.length);
  return Value();
}

namespace {

// The values whose tag the realm holds only as an @@toStringTag property
// (on their prototype, or on themselves): their builtin tag is "Object",
// so a script that deletes or replaces that property is heard.
bool tagged_by_property_only(std::string_view tag) {
  for (std::string_view t : {"Map", "Set", "WeakMap", "WeakSet", "Promise", "Symbol", "BigInt", "JSON", "Math", "Reflect",
                             "Iterator", "Array Iterator", "String Iterator", "Map Iterator", "Set Iterator"})
    if (tag == t) return true;
  return false;
}

}  // namespace

// Object.prototype.toString (ECMA-262 §20.1.3.6): the builtin tag (an
// Array seen through proxies, anything callable "Function", else the class
// tag), which a string @@toStringTag read as script reads it replaces.
Completion object_prototype_to_string(const Value& self, const Value*, size_t) {
  std::string tag = class_name_of(self);
  if (tagged_by_property_only(tag)) tag = "Object";
  if (!self.is_nullish()) {
    bool array = false;
    if (Completion c = is_array_seen_through(self, array); c.thrown) return c;
    if (array) tag = "Array";
    else if (tag == "Object" && is_callable(self)) tag = "Function";
    if (Vm* vm = running_vm()) {
      Completion own = read_member(*vm, self, "@@toStringTag");
      if (own.thrown) return own;
      if (own.value.is_str()) tag = own.value.str();
    }
  }
  return static_result(Value::from_string("[object " + tag + "]"));
}

Completion prototype_of(const Value& o) { return object_get_prototype_of(Value(), &o, 1); }

}  // namespace js
