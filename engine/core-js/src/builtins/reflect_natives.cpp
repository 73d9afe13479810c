// The Reflect namespace (ECMA-262 §28.1): the object operations as
// functions that answer true or false where the Object natives throw.
#include "buffers/typed_array_properties.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "builtins/proxy_invariants.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// Prototype chains a receiver walk follows, as the member paths do.
constexpr int kReceiverChainLimit = 64;

// Strings, symbols and BigInts are heap values as well, so being on the heap does not by itself
// make an object. The same test serves for targets, prototype operands, argument lists and
// receivers below.
bool is_target(const Value& v) {
  return v.is_heap() && !v.is_str() && !v.is_heap_kind(HeapKind::Symbol) && !v.is_heap_kind(HeapKind::BigInt);
}

// The running Vm and a checked target, or the thrown TypeError.
Completion reflect_checked(const char* name, const Value& target, Vm*& vm) {
  // The out parameter is set before either check and is null when the first one throws, so callers
  // must return on a thrown completion before they dereference it.
  vm = current_vm();
  if (!vm) return throw_error("no script is running");
  if (!is_target(target)) return throw_error(std::string("TypeError: Reflect.") + name + " called on non-object");
  return Completion::normal(Value());
}

// Argument 1 as a property key (ToPropertyKey: an object key's toString runs).
Completion key_argument(const Value* args, size_t argc, std::string& out) {
  return property_key_from(arg_at(args, argc, 1), out);
}

// A receiver other than the target matters only to accessors, which run
// with it as `this` (ECMA-262 §10.1.8.1 OrdinaryGet, §10.1.9.2
// OrdinarySetWithOwnDescriptor). A proxy along the chain keeps the plain
// member paths, which run its traps.
bool has_distinct_receiver(const Value& target, const Value* args, size_t argc, size_t at) {
  // The argument count tells an omitted receiver from an explicit undefined. Reflect.get(o, "x",
  // undefined) has argc 3 and at 2, and undefined's bits differ from the object's, so a getter
  // runs with undefined as its this; Reflect.get(o, "x") has argc 2 and counts as having no
  // receiver of its own.
  return argc > at && args[at].bits() != target.bits();
}
bool chain_has_proxy(const Value& target) {
  // The target itself is depth 0. The walk answers at the first proxy it meets, before that proxy
  // is asked for its prototype.
  std::optional<Value> cur = target;
  for (int depth = 0; cur && depth < kReceiverChainLimit; ++depth) {
    if (cur->is_object() && has_own(*cur, "__proxy_target__")) return true;
    cur = get_prototype(*cur);
  }
  return false;
}

// The descriptor `key` resolves to along the chain of `target`, or none.
std::optional<OwnDescriptor> inherited_descriptor(const Value& target, std::string_view key) {
  std::optional<Value> cur = target;
  for (int depth = 0; cur && depth < kReceiverChainLimit; ++depth) {
    // The nearest descriptor wins, so an own property shadows one further up the chain. An empty
    // result means different things to the two callers: a get still tries read_member, while a set
    // goes on to define a new property.
    if (std::optional<OwnDescriptor> d = own_descriptor_of(*cur, key)) return d;
    cur = get_prototype(*cur);
  }
  return std::nullopt;
}

Completion reflect_get(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("get", target, vm); c.thrown) return c;
  if (is_proxy(target)) {
    std::string key;
    if (Completion k = key_argument(args, argc, key); k.thrown) return k;
    // An omitted receiver becomes the proxy itself, which is what the get trap then sees as its
    // third argument.
    return proxy_get(*vm, target, key, argc > 2 ? args[2] : target);
  }
  bool receiver = has_distinct_receiver(target, args, argc, 2) && !chain_has_proxy(target);
  // This read takes the raw argument and must stay ahead of key_argument: converting an object key
  // there as well would run its toString an extra time.
  if (!receiver && (target.is_array() || target.is_str())) return read_index(*vm, target, arg_at(args, argc, 1));
  std::string key;
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  if (receiver) return ordinary_get_with_receiver(*vm, target, key, args[2]);
  return read_member(*vm, target, key);
}

Completion reflect_set(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("set", target, vm); c.thrown) return c;
  std::string key;
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  if (is_proxy(target)) return proxy_set(*vm, target, key, arg_at(args, argc, 2), argc > 3 ? args[3] : target);
  if (has_distinct_receiver(target, args, argc, 3) && !chain_has_proxy(target))
    return ordinary_set_with_receiver(*vm, target, key, arg_at(args, argc, 2), args[3]);
  if (std::optional<Value> holder = attribute_holder(target)) {
    PropertyScan s = scan_property(*holder->props(), key);
    // The write below answers true for anything that does not throw, so a read-only own data
    // property has to be answered with false here. Accessors are let through, because their
    // writable state means nothing and the member write deals with them.
    if (s.exists() && !s.accessor() && !s.writable()) return Completion::normal(Value::boolean(false));
    if (!s.exists() && !s.extensible()) return Completion::normal(Value::boolean(false));
  }
  // An Array's elements, and a typed array's bytes, take the index write.
  bool indexed = target.is_array() || typed_array_info(target).kind != TypedArrayKind::None;
  Completion r = indexed ? write_index(*vm, target, arg_at(args, argc, 1), arg_at(args, argc, 2))
                                   : write_member(*vm, target, key, arg_at(args, argc, 2));
  return r.thrown ? r : Completion::normal(Value::boolean(true));
}

Completion reflect_has(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("has", target, vm); c.thrown) return c;
  // The key converts before the lookup (ToPropertyKey may run script).
  std::string key;
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  // No proxy branch is needed, since the `in` operator consults the has trap itself. The converted
  // key is passed on rather than the argument, so that an object key's toString does not run
  // again.
  return in_operator(*vm, key_as_value(key), target);
}

Completion reflect_own_keys(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("ownKeys", target, vm); c.thrown) return c;
  std::vector<std::string> keys;
  // Listing can throw, as a proxy's ownKeys trap may run. The array built below keeps the order in
  // which the keys were given.
  if (Completion c = own_property_keys(target, keys); c.thrown) return c;
  std::vector<Value> out;
  for (const std::string& k : keys) out.push_back(key_as_value(k));
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion reflect_define_property(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("defineProperty", target, vm); c.thrown) return c;
  std::string key;
  // The key converts before the descriptor object is read. Both steps can run script, so swapping
  // them would change the order in which a key's toString and the descriptor's getters are seen to
  // run.
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  GivenDescriptor d;
  if (Completion r = read_given_descriptor(*vm, arg_at(args, argc, 2), d); r.thrown) return r;
  return define_own_property(target, key, d, false);
}

Completion reflect_apply(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& fn = arg_at(args, argc, 0);
  // Callability is tested before the list is touched, so a bad function throws without running a
  // length getter on the argument list.
  if (!is_callable(fn)) return throw_error("TypeError: Function.prototype.apply was called on " + fn.to_string() +
                                           ", which is not a function");
  const Value& list = arg_at(args, argc, 2);
  std::vector<Value> values;
  if (!is_target(list)) return throw_error("TypeError: CreateListFromArrayLike called on non-object");
  // The arguments are copied into a vector of this call's own, so the callee may change the array
  // it was applied with without disturbing them.
  if (Completion c = create_list_from_array_like(*vm, list, values); c.thrown) return c;
  return call_function(*vm, fn, arg_at(args, argc, 1), values.data(), values.size());
}

Completion reflect_get_own_property_descriptor(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("getOwnPropertyDescriptor", target, vm); c.thrown) return c;
  std::string key;
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  std::optional<OwnDescriptor> d;
  if (Completion c = get_own_property(target, key, d); c.thrown) return c;
  // An absent property is an ordinary answer here: an empty d gives undefined, not an error.
  return Completion::normal(d ? descriptor_object(*d) : Value());
}

Completion reflect_delete_property(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("deleteProperty", target, vm); c.thrown) return c;
  std::string key;
  if (Completion k = key_argument(args, argc, key); k.thrown) return k;
  return delete_member(target, key);
}

Completion reflect_is_extensible(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("isExtensible", target, vm); c.thrown) return c;
  // The flag chooses between the two operations: false only asks, while the true passed by
  // reflect_prevent_extensions also makes the target non-extensible.
  return extensibility_of(target, false);
}

Completion reflect_prevent_extensions(const Value&, const Value* args, size_t argc) {
  Vm* vm;
  const Value& target = arg_at(args, argc, 0);
  if (Completion c = reflect_checked("preventExtensions", target, vm); c.thrown) return c;
  return extensibility_of(target, true);
}

// Reflect.getPrototypeOf and setPrototypeOf answer as the Object natives,
// the latter with false where they throw.
Completion reflect_get_prototype_of(const Value& self, const Value* args, size_t argc) {
  Vm* vm;
  // The standard lets Object.getPrototypeOf take a primitive but has Reflect.getPrototypeOf throw
  // for one, so the check must come before the call is handed on.
  if (Completion c = reflect_checked("getPrototypeOf", arg_at(args, argc, 0), vm); c.thrown) return c;
  return object_static_native("getPrototypeOf")(self, args, argc);
}

Completion reflect_set_prototype_of(const Value& self, const Value* args, size_t argc) {
  Vm* vm;
  if (Completion c = reflect_checked("setPrototypeOf", arg_at(args, argc, 0), vm); c.thrown) return c;
  const Value& proto = arg_at(args, argc, 1);
  // A bad prototype has to throw here, because an error raised by the native at the end would come
  // out as false.
  if (!(proto.is_null() || is_target(proto)))
    return throw_error("TypeError: Object prototype may only be an Object or null: " + proto.to_string());
  // A proxy answers through its trap, whose throw is heard.
  if (is_proxy(args[0])) {
    // A revoked proxy, or a trap that cannot be read or called, also comes back as trapped with a
    // thrown result, so it throws instead of answering false. With no trap defined, control falls
    // through to the native below.
    ProxyTrapCall call = call_proxy_trap(args[0], "setPrototypeOf", {proto});
    if (call.trapped) {
      if (call.result.thrown) return call.result;
      bool answer = call.result.value.to_boolean();
      // Only a true answer is held against the target's invariants; a trap may refuse at will.
      if (answer)
        if (Completion c = check_set_prototype_true(call.target, proto); c.thrown) return c;
      return Completion::normal(Value::boolean(answer));
    }
  }
  // The native reports a refusal by throwing. That is turned into false and its error value is
  // dropped.
  Completion r = object_static_native("setPrototypeOf")(self, args, argc);
  return Completion::normal(Value::boolean(!r.thrown));
}

// Each row holds the script name, the function and the length it reports. The length leaves out an
// optional receiver: get reports 2 though it reads args[2], and set reports 3 though it reads
// args[3].
constexpr NativeRow kReflectNatives[] = {
    {"get", reflect_get, 2},
    {"has", reflect_has, 2},
    {"ownKeys", reflect_own_keys, 1},
    {"apply", reflect_apply, 3},
    {"set", reflect_set, 3},
    {"defineProperty", reflect_define_property, 3},
    {"getOwnPropertyDescriptor", reflect_get_own_property_descriptor, 2},
    {"deleteProperty", reflect_delete_property, 2},
    {"getPrototypeOf", reflect_get_prototype_of, 1},
    {"setPrototypeOf", reflect_set_prototype_of, 2},
    {"isExtensible", reflect_is_extensible, 1},
    {"preventExtensions", reflect_prevent_extensions, 1},
};

}  // namespace

// Reached from Reflect.get with a distinct receiver, and from proxy_get once the walk over proxies
// without a get trap ends at an ordinary target. The receiver is used only as the this of a
// getter.
Completion ordinary_get_with_receiver(Vm& vm, const Value& target, std::string_view key, const Value& receiver) {
  // A data value that plain lists hold along the chain is what the
  // descriptors there say: the receiver plays no part.
  if (target.is_object())
    if (PlainRead plain = plain_chain_read(target, key); plain.value && plain.plain)
      return Completion::normal(*plain.value);
  std::optional<OwnDescriptor> d = inherited_descriptor(target, key);
  // Finding no descriptor does not yet mean undefined: read_member has the last word, and it reads
  // from the target without the receiver.
  if (!d) return read_member(vm, target, key);
  if (!d->accessor) return Completion::normal(std::move(d->value));
  // An accessor without a getter reads as undefined and does not throw.
  if (!is_callable(d->get)) return Completion::normal(Value());
  return call_function(vm, d->get, receiver, nullptr, 0);
}

// The property is looked up on the target, but a data write lands on the receiver. With target {x:
// 1}, an empty receiver and the value 5, the lookup finds a writable x, the receiver has none of
// its own, and a fresh x of 5 is defined there; the target's x stays 1.
Completion ordinary_set_with_receiver(Vm& vm, const Value& target, std::string_view key, const Value& v,
                                      const Value& receiver) {
  // This must precede the descriptor lookup, which should see the function's own prototype
  // property. The receiver gets the same treatment before its own lookup further down.
  if (key == "prototype") make_function_prototype_own(target);
  std::optional<OwnDescriptor> d;
  // A typed array's [[Set]] of a numeric key (ECMA-262 §10.4.5.5): its own
  // element write when it is the receiver; else nothing for a key that
  // names no element, and for one that does an ordinary set on the
  // receiver past the element's data property.
  if (std::optional<std::optional<OwnDescriptor>> element = typed_array_own_descriptor(target, key);
      element && is_canonical_numeric_key(Value::from_str(key))) {
    if (receiver.is_object() && receiver.bits() == target.bits()) {
      std::optional<Completion> written = typed_array_write(target, Value::from_str(key), v);
      if (written && written->thrown) return *written;
      return Completion::normal(Value::boolean(true));
    }
    // The outer optional says that typed array rules apply to the key, the inner one whether an
    // element is there. For an array of length 2 and the key "5" the inner one is empty, so the
    // answer is true and neither the prototype chain nor the receiver is touched.
    if (!element->has_value()) return Completion::normal(Value::boolean(true));
    d = std::move(*element);
  } else {
    d = inherited_descriptor(target, key);
  }
  // Object.prototype's __proto__ setter, which the engine keeps apart
  // (ECMA-262 §20.1.3.8.2): the receiver's [[SetPrototypeOf]], a proxy's
  // trap included, for an Object or null; any other value changes nothing.
  if (!d && key == "__proto__" && !chain_ends_at_null(target)) {
    // A property really named __proto__ would have given a descriptor and taken the ordinary path,
    // as does a target whose chain ends at null and so inherits no such setter.
    if (!is_target(receiver)) return Completion::normal(Value::boolean(true));
    if (!v.is_null() && !is_target(v)) return Completion::normal(Value::boolean(true));
    const Value args[2] = {receiver, v};
    Completion r = object_static_native("setPrototypeOf")(Value(), args, 2);
    // Here the native's error passes on to the caller, whereas reflect_set_prototype_of turns it
    // into false.
    return r.thrown ? r : Completion::normal(Value::boolean(true));
  }
  if (d && d->accessor) {
    // A missing setter is a refusal, answered with false. When there is one, its return value is
    // ignored and only a throw matters.
    if (!is_callable(d->set)) return Completion::normal(Value::boolean(false));
    Completion r = call_function(vm, d->set, receiver, &v, 1);
    return r.thrown ? r : Completion::normal(Value::boolean(true));
  }
  // This holds for inherited properties too: a read-only x on a prototype blocks the write even
  // when the receiver has no x.
  if (d && !d->writable) return Completion::normal(Value::boolean(false));
  // A primitive receiver cannot hold a data property. The test comes after the accessor branch
  // because a setter may still run with a primitive as its this.
  if (!is_target(receiver)) return Completion::normal(Value::boolean(false));
  if (key == "prototype") make_function_prototype_own(receiver);
  std::optional<OwnDescriptor> mine;
  if (Completion c = get_own_property(receiver, key, mine); c.thrown) return c;
  if (mine) {
    // An accessor on the receiver itself is not called: the target's lookup already settled on a
    // data write, so the answer is false.
    if (mine->accessor || !mine->writable) return Completion::normal(Value::boolean(false));
    // Only the value is given, so the existing property keeps its enumerable and configurable
    // attributes.
    GivenDescriptor only_value;
    only_value.value = v;
    return define_own_property(receiver, key, only_value, false);
  }
  GivenDescriptor fresh;
  fresh.value = v;
  // All three attributes must be spelled out, since a new property takes false for those its
  // descriptor leaves out.
  fresh.writable = fresh.enumerable = fresh.configurable = true;
  return define_own_property(receiver, key, fresh, false);
}

NativeFn reflect_native(std::string_view name) {
  for (const NativeRow& r : kReflectNatives)
    if (r.name == name) return r.fn;
  // An unknown name gives a null function, so callers must test the result; reflect_member answers
  // undefined in that case.
  return nullptr;
}

Value reflect_member(std::string_view name) {
  for (const NativeRow& r : kReflectNatives)
    if (r.name == name) return named_native(r.fn, r.name, r.length);
  return Value();
}

}  // namespace js
