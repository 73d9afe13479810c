// ToPrimitive and ToString as ECMA-262 defines them (7.1.1 ToPrimitive,
// 7.1.1.1 OrdinaryToPrimitive, 7.1.17 ToString) over this engine's objects:
// wrappers answer with their "__primitive__" slot, proxies read through their
// handler, and the conversion methods are looked up own first, then along the
// prototype chain. Script methods run through call_function; property lists
// are only read through copies, so a called method may change the object.
#include "js/conversions.h"

#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "interp/member_access.h"

namespace js {

namespace {

constexpr std::string_view kToPrimitiveKey = "@@toPrimitive";

// The two kinds the conversions call: bytecode functions and natives.
bool conversion_callable(const Value& v) { return v.is_function() || v.is_heap_kind(HeapKind::Native); }

// Arrays and Objects: a conversion method answering one has not produced a primitive.
bool object_like_result(const Value& v) { return v.is_object() || v.is_array(); }

// The method names in the order a hint asks for them.
struct MethodOrder {
  std::string_view first, second;
};
MethodOrder method_order(std::string_view hint) {
  if (hint == "string") return {"toString", "valueOf"};
  return {"valueOf", "toString"};
}

Completion conversion_type_error(std::string_view message) {
  Value text = Value::from_str(message);
  return Completion::thrown_value(new_error_object("TypeError", &text, 1));
}

Value display_text(const Value& v) { return Value::from_string(v.to_string()); }

// A Str of `v`'s display text unless it already is one.
Value as_str(Value v) { return v.is_str() ? std::move(v) : display_text(v); }

// The symbol value a trap sees for a "@@" key, a Str for any other.
Value trap_key(std::string_view key) {
  if (key.starts_with("@@")) return Value::new_symbol_from_str(key);
  return Value::from_str(key);
}

// A read through a proxy: the handler's callable "get" trap with (target,
// key, proxy), else the target's own property or its chain's.
Completion proxy_get(Vm& vm, const Value& proxy, const Value& target, const Value& handler, std::string_view key) {
  std::optional<Value> trap;
  if (handler.is_object()) trap = get_own_slot(handler, "get");
  if (trap && conversion_callable(*trap)) {
    Value args[3] = {target, trap_key(key), proxy};
    return call_function(vm, *trap, handler, args, 3);
  }
  if (target.is_function()) return Completion::normal(get_own(target, key).value_or(Value()));
  return Completion::normal(get_own_slot(target, key).value_or(Value()));
}

// Calls `method` on `self` with the hint as its one argument (the
// @@toPrimitive form).
Completion call_with_hint(Vm& vm, const Value& method, const Value& self, std::string_view hint) {
  Value arg = Value::from_str(hint);
  return call_function(vm, method, self, &arg, 1);
}

// Steps of a bytecode function: its own valueOf/toString only, else its source text.
Completion function_to_primitive(Vm& vm, const Value& fn, std::string_view hint) {
  MethodOrder order = method_order(hint);
  for (std::string_view name : {order.first, order.second}) {
    std::optional<Value> m = get_own(fn, name);
    if (!m || !conversion_callable(*m)) continue;
    Completion c = call_function(vm, *m, fn, nullptr, 0);
    if (c.thrown || !object_like_result(c.value)) return c;
  }
  return Completion::normal(primitive_of(fn));
}

// What one pass over an Object's own list finds for a conversion: the
// wrapper and proxy slots, the @@toPrimitive entry and its getter, and the
// two method names of the hint. Copies, so script may run afterwards.
struct OwnConversionSlots {
  bool wrapper = false;
  std::optional<Value> proxy_target, proxy_handler, exotic_getter, exotic;
  std::optional<Value> methods[2];
  // Own getters of the two names ("get valueOf() {...}").
  std::optional<Value> getters[2];
};

OwnConversionSlots scan_conversion_slots(const Value& o, const MethodOrder& order) {
  OwnConversionSlots s;
  const PropList& p = *o.props();
  ReadBorrow reading(p.borrow);
  for (const auto& [key, value] : p.entries) {
    std::string_view k = key;
    if (k == order.first) {
      if (!s.methods[0]) s.methods[0] = value;
    } else if (k == order.second) {
      if (!s.methods[1]) s.methods[1] = value;
    } else if (k.starts_with("__")) {
      if (k == "__primitive__") s.wrapper = true;
      else if (k == "__proxy_target__" && !s.proxy_target) s.proxy_target = value;
      else if (k == "__proxy_handler__" && !s.proxy_handler) s.proxy_handler = value;
      else if (k == "__get_@@toPrimitive" && !s.exotic_getter) s.exotic_getter = value;
      else if (k.starts_with("__get_") && k.substr(6) == order.first && !s.getters[0]) s.getters[0] = value;
      else if (k.starts_with("__get_") && k.substr(6) == order.second && !s.getters[1]) s.getters[1] = value;
    } else if (k == kToPrimitiveKey && !s.exotic) {
      s.exotic = value;
    }
  }
  return s;
}

// Whether an object's chain ends in null (Object.create(null), or built on
// one) rather than at the realm's Object.prototype.
bool chain_ends_in_null(const Value& o) {
  Value level = o;
  for (int depth = 0; depth < 64; ++depth) {
    std::optional<Value> link = get_own(level, "__proto_override__");
    if (!link) return false;
    if (link->is_null()) return true;
    if (!link->is_object()) return false;
    level = std::move(*link);
  }
  return false;
}

// OrdinaryToPrimitive over an Object, given its own entries of the two names.
Completion ordinary_to_primitive(Vm& vm, const Value& o, const MethodOrder& order, OwnConversionSlots& own) {
  std::string_view names[2] = {order.first, order.second};
  for (int i = 0; i < 2; ++i) {
    std::optional<Value>& m = own.methods[i];
    if (!m && own.getters[i] && conversion_callable(*own.getters[i])) {
      // Get(input, name) runs an own accessor (ECMA-262 §7.1.1.1 step 3.a).
      Completion got = call_function(vm, *own.getters[i], o, nullptr, 0);
      if (got.thrown) return got;
      m = std::move(got.value);
    }
    if (!m) m = proto_chain_lookup(o, names[i]);
    else if (!conversion_callable(*m)) continue;  // an own non-callable shadows the chain
    // The chain ends at Object.prototype: what the realm holds there, for an
    // object whose own kind (error, date) does not answer with its own text.
    // A callable object inherits from Function.prototype first.
    if (!m && is_callable(o)) m = builtin_prototype_own(vm, "Function", names[i]);
    if (!m && !has_own(o, "__errname__") && !has_own(o, "__time__") && !chain_ends_in_null(o))
      m = builtin_prototype_own(vm, "Object", names[i]);
    if (m && conversion_callable(*m)) {
      Completion c = call_function(vm, *m, o, nullptr, 0);
      if (c.thrown || !object_like_result(c.value)) return c;
      continue;
    }
    // An object whose chain ends in null has neither method: a TypeError.
    if (names[i] == "toString" && !chain_ends_in_null(o)) return Completion::normal(display_text(o));
  }
  return conversion_type_error("Cannot convert object to primitive value");
}

// A @@toPrimitive method's call: an object-like answer is a TypeError.
Completion exotic_to_primitive(Vm& vm, const Value& method, const Value& o, std::string_view hint) {
  Completion c = call_with_hint(vm, method, o, hint);
  if (!c.thrown && object_like_result(c.value)) return conversion_type_error("Cannot convert object to primitive value");
  return c;
}

// A primitive's wrapper: its prototype's valueOf and toString answer the
// primitive, so only methods a script put on the wrapper itself run, in the
// hint's order (OrdinaryToPrimitive, ECMA-262 §7.1.1.1).
Completion wrapper_to_primitive(Vm& vm, const Value& o, OwnConversionSlots& own) {
  for (std::optional<Value>& m : own.methods) {
    if (!m) return Completion::normal(primitive_of(o));
    if (!conversion_callable(*m)) continue;
    Completion c = call_function(vm, *m, o, nullptr, 0);
    if (c.thrown || !object_like_result(c.value)) return c;
  }
  return conversion_type_error("Cannot convert object to primitive value");
}

Completion object_to_primitive(Vm& vm, const Value& o, std::string_view hint) {
  MethodOrder order = method_order(hint);
  OwnConversionSlots own = scan_conversion_slots(o, order);
  if (own.wrapper && !own.exotic && !own.exotic_getter) return wrapper_to_primitive(vm, o, own);
  if (own.proxy_target)
    return proxy_to_primitive(vm, o, *own.proxy_target, own.proxy_handler.value_or(Value()), hint);
  if (own.exotic_getter && conversion_callable(*own.exotic_getter)) {
    Completion got = call_function(vm, *own.exotic_getter, o, nullptr, 0);
    if (got.thrown) return got;
    if (conversion_callable(got.value)) return exotic_to_primitive(vm, got.value, o, hint);
  }
  // GetMethod(input, @@toPrimitive) reads along the prototype chain (ECMA-262 §7.1.1), as Date.prototype's.
  if (!own.exotic && !own.exotic_getter) own.exotic = proto_chain_lookup(o, kToPrimitiveKey);
  if (own.exotic && !own.exotic->is_nullish()) {
    if (!conversion_callable(*own.exotic)) return conversion_type_error("Symbol.toPrimitive is not a function");
    return exotic_to_primitive(vm, *own.exotic, o, hint);
  }
  return ordinary_to_primitive(vm, o, order, own);
}

}  // namespace

std::optional<Value> get_method(const Value& v, std::string_view name) {
  if (!v.is_object()) return std::nullopt;
  std::optional<Value> found = get_own(v, name);
  if (!found) found = proto_chain_lookup(v, name);
  if (!found || !conversion_callable(*found)) return std::nullopt;
  return found;
}

Completion to_primitive(Vm& vm, const Value& v, std::string_view hint) {
  if (!v.is_heap()) return Completion::normal(v);
  if (v.is_function()) return function_to_primitive(vm, v, hint);
  if (!v.is_object()) return Completion::normal(primitive_of(v));
  return object_to_primitive(vm, v, hint);
}

Completion proxy_to_primitive(Vm& vm, const Value& proxy, const Value& target, const Value& handler,
                              std::string_view hint) {
  Completion exotic = proxy_get(vm, proxy, target, handler, kToPrimitiveKey);
  if (exotic.thrown) return exotic;
  if (conversion_callable(exotic.value)) {
    Completion c = call_with_hint(vm, exotic.value, proxy, hint);
    if (c.thrown || !object_like_result(c.value)) return c;
  }
  MethodOrder order = method_order(hint);
  for (std::string_view name : {order.first, order.second}) {
    Completion m = proxy_get(vm, proxy, target, handler, name);
    if (m.thrown) return m;
    if (!conversion_callable(m.value)) continue;
    Completion c = call_function(vm, m.value, proxy, nullptr, 0);
    if (c.thrown || !object_like_result(c.value)) return c;
  }
  // What Function.prototype.toString gives for a callable proxy.
  if (is_callable(target)) return Completion::normal(Value::from_string(function_source_text(proxy)));
  return Completion::normal(display_text(target));
}

Completion coerce_to_string(Vm& vm, const Value& v) {
  if (v.is_str()) return Completion::normal(v);
  if (!v.is_object()) return Completion::normal(as_str(primitive_of(v)));
  // ToPrimitive with hint string (ECMA-262 §7.1.17 step 10): an own toString
  // that is not callable, or one giving an object, leaves the turn to valueOf.
  Completion c = object_to_primitive(vm, v, "string");
  if (c.thrown) return c;
  if (c.value.is_heap_kind(HeapKind::Symbol)) return conversion_type_error("Cannot convert a Symbol value to a string");
  c.value = as_str(std::move(c.value));
  return c;
}

}  // namespace js
