// `key in object`: own keys, the hidden collection slots, the constructor's
// "prototype" object and finally an ordinary member read.
#include <cmath>

#include "js/builtins.h"
#include "js/typed_array_access.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "member_access.h"
#include "relational_ops.h"

namespace js {

namespace {

Completion found(bool b) { return Completion::normal(Value::boolean(b)); }

// A live collection's index text: an optional "+", then decimal digits, the
// value below 2^64.
std::optional<uint64_t> collection_index(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<uint64_t>(c - '0');
    if (n > (~uint64_t{0} - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// An own data entry of the key, or its getter or setter.
bool owns_key(const Value& object, std::string_view key) {
  if (has_own(object, key)) return true;
  std::string accessor = "__get_";
  accessor += key;
  if (has_own(object, accessor)) return true;
  accessor[2] = 's';
  return has_own(object, accessor);
}

// The key along the prototype chain or the class chain of an Object.
bool inherits_key(const Value& object, std::string_view key) {
  if (proto_chain_lookup(object, key) || proto_chain_lookup(object, "__get_" + std::string(key))) return true;
  std::optional<Value> chain = get_ctor_chain(*object.props());
  if (!chain || !chain->is_array()) return false;
  for (const Value& member : array_snapshot(Rc<ArrayData>::share(chain->array_data()))) {
    if (!member.is_function() && !member.is_object()) continue;
    std::optional<Value> proto = get_own(member, "prototype");
    if (proto && proto->is_object() && owns_key(*proto, key)) return true;
  }
  return false;
}

// The chain past an object whose prototype is implicit (a plain object's
// Object.prototype, a wrapper's or a function's kind prototype): `in` of
// the prototype Object.getPrototypeOf answers, when that finds the key.
// The depth is bounded, so no chain of kinds recurses without end.
thread_local int t_script_prototype_depth = 0;
[[gnu::noinline]] std::optional<Completion> in_script_prototype(Vm& vm, const Value& k, const Value& o) {
  if (t_script_prototype_depth >= 64) return std::nullopt;
  const Value arg = o;
  Completion proto = object_static_native("getPrototypeOf")(Value(), &arg, 1);
  if (proto.thrown || !proto.value.is_object_type() || proto.value.bits() == o.bits()) return std::nullopt;
  ++t_script_prototype_depth;
  Completion c = in_operator(vm, k, proto.value);
  --t_script_prototype_depth;
  if (c.thrown || c.value.to_boolean()) return c;
  return std::nullopt;
}

// `in` of a function or an array that ends an Object's chain (out of line:
// the common chains end at Object.prototype).
[[gnu::noinline]] Completion in_chain_end(Vm& vm, const Value& k, const Value& end) { return in_operator(vm, k, end); }

Completion in_object(Vm& vm, const Value& o, const Value& k, std::string_view key) {
  if (has_own(o, "__proxy_handler__")) return proxy_has(vm, o, key);
  if (is_html_collection(*o.props())) {
    std::string_view shown = shown_key(key);
    if (shown == "length") return found(true);
    if (std::optional<uint64_t> i = collection_index(shown); i && live_collection_has_index(o, *i))
      return found(true);
    if (!owns_key(o, key) && is_public_key(shown) && !live_collection_named(o, shown).is_undefined())
      return found(true);
  }
  if (owns_key(o, key)) return found(true);
  // The global object's properties are also the realm's bindings but a
  // top-level let, const or class (ECMA-262 §9.1.1.4).
  if (const Value* global = vm.globals.global_this_entry(); global && global->is_object() && global->props() == o.props()) {
    const std::string_view name = shown_key(key);
    if (auto it = vm.globals.find(name); it != vm.globals.end() && !name.starts_with("__") && name != "this") {
      const ScriptGlobalNote* note = vm.globals.script_name(name);
      // A lexical binding is no property of the global object, nor is one
      // of the same name further up its chain (a redeclaration is refused).
      if (note && note->made_by == ScriptGlobal::Lexical) return found(false);
      return found(true);
    }
  }
  // A proxy on the prototype chain answers for what lies beyond it
  // (ECMA-262 §10.1.7.1 OrdinaryHasProperty).
  std::optional<Value> proto = get_prototype(o);
  Value last = o;
  for (int depth = 0; proto && depth < 64; ++depth) {
    if (is_proxy_prototype(*proto)) return proxy_has(vm, *proto, key);
    if (proto->is_object() && owns_key(*proto, key)) return found(true);
    last = *proto;
    proto = get_prototype(*proto);
  }
  // A function or an array at the chain's end answers as it does itself.
  if (!proto)
    if (std::optional<Value> other = function_or_array_prototype(last)) return in_chain_end(vm, k, *other);
  if (inherits_key(o, key)) return found(true);
  // A chain that ends without a prototype of its own ends at Object.prototype,
  // with what script added to it.
  if (!proto && !chain_ends_at_null(o) && object_prototype_has(vm, key)) return found(true);
  if (!get_member(o, key).is_undefined()) return found(true);
  // Only a miss asks the implicit prototype, so the found keys stay as cheap.
  if (!proto)
    if (std::optional<Completion> held = in_script_prototype(vm, k, last)) return *held;
  return found(false);
}

// ECMA-262 §10.4.5.2 [[HasProperty]] of a typed array: a canonical numeric
// key (§7.1.21: the text a number prints as, or "-0") names an element
// exactly when it is a valid integer index of the current length; other
// keys are looked up as on any object.
std::optional<bool> typed_array_has(const Value& o, const Value& k, std::string_view key) {
  const TypedArrayView* view = typed_array_view(o);
  if (!view) return std::nullopt;
  double d;
  if (k.is_number()) {
    d = k.as_number() + 0.0;  // the key of -0 is "0"
  } else {
    if (!k.is_str()) return std::nullopt;
    if (key == "-0") return false;
    d = k.to_number();
    if (number_to_string(d) != key) return std::nullopt;
  }
  if (!(d >= 0) || d >= 9007199254740992.0 || d != std::floor(d) || std::signbit(d)) return false;
  return view->data != nullptr && static_cast<uint64_t>(d) < view->length;
}

Completion in_array(Vm& vm, const Value& o, const Value& k, std::string_view key) {
  if (key == "length") return found(true);
  // A whole number or the canonical text of one names an element ("00" names none).
  if (int64_t i = element_index_of(k); i >= 0) {
    const ArrayData& data = *o.array_data();
    const bool past_end = static_cast<uint64_t>(i) >= data.items.size();
    if (!past_end && !array_hole_at(data, static_cast<size_t>(i))) return found(true);
    // A hole: an accessor defined there, else what the prototype chain holds
    // (past the end only the latter).
    if (array_extra_prop_get(o, "__get_" + std::string(key)) || array_extra_prop_get(o, "__set_" + std::string(key)))
      return found(true);
    if (get_prototype(o)) return found(!get_member(o, key).is_undefined());
    return found(array_prototypes_hold_index(vm, key));
  }
  if (array_extra_prop_get(o, key)) return found(true);
  if (std::optional<bool> held = kind_prototype_has(vm, o, key)) return found(*held);
  // Past Array.prototype's built-in members, Object.prototype's.
  if (object_prototype_has(vm, key)) return found(true);
  // The array methods answer as members.
  return found(!get_member(o, key).is_undefined());
}

}  // namespace

Completion in_operator(Vm& vm, const Value& k, const Value& o) {
  // Symbols keep their own key text, so well-known symbol keys are found.
  std::string key = script_property_key(k);
  if (shown_key(key) == "__proto__") key = "__proto__";
  if (o.is_object()) {
    if (std::optional<bool> element = typed_array_has(o, k, key)) return found(*element);
    Completion c = in_object(vm, o, k, key);
    // A global object that is a plain object (a worker's scope) holds the
    // realm's global bindings as its properties.
    if (!c.thrown && !c.value.to_boolean())
      if (auto global = vm.globals.find("globalThis"); global != vm.globals.end() && strict_equals(global->second, o)) {
        const std::string_view name = shown_key(key);
        const ScriptGlobalNote* note = vm.globals.script_name(name);
        return found(vm.globals.find(name) != vm.globals.end() && !(note && note->made_by == ScriptGlobal::Lexical));
      }
    return c;
  }
  if (o.is_array()) return in_array(vm, o, k, key);
  // A function's own keys are found whatever they hold (undefined too).
  if (o.is_function() && owns_key(o, key)) return found(true);
  if (std::optional<bool> held = kind_prototype_has(vm, o, key)) return found(*held);
  if (o.is_function() && object_prototype_has(vm, key)) return found(true);
  if (!get_member(o, key).is_undefined()) return found(true);
  if (o.is_function())
    if (std::optional<Completion> held = in_script_prototype(vm, k, o)) return *held;
  // A custom element has its class's members.
  if (o.is_heap_kind(HeapKind::Dom) && !o.is_window() && custom_class_holder(o, key)) return found(true);
  if (o.is_window()) {
    // A top-level let or const is a binding, not a property of the window.
    const std::string_view name = shown_key(key);
    auto it = vm.globals.find(name);
    const ScriptGlobalNote* note = vm.globals.script_name(name);
    return found(it != vm.globals.end() && !(note && note->made_by == ScriptGlobal::Lexical));
  }
  return found(false);
}

}  // namespace js
