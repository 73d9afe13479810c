// Object.prototype's legacy accessor methods (ECMA-262 Annex B.2.2.2-5):
// __defineGetter__, __defineSetter__, __lookupGetter__, __lookupSetter__,
// and the functions of its __proto__ accessor (B.2.2.1), which descriptor
// reads and listings show (member reads and writes of __proto__ take the
// engine's own path).
// Scripts written for older engines (the web-platform tests' IndexedDB
// support script among them) still call them.
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

// A value that keeps properties of its own (everything but primitives).
bool holds_own_properties(const Value& v) {
  return v.is_heap() && !v.is_str() && !v.is_heap_kind(HeapKind::Symbol) && !v.is_heap_kind(HeapKind::BigInt);
}

// ToObject(this value): a primitive's wrapper, a TypeError for undefined and null.
Completion legacy_this_object(const Value& self, Value& out) {
  if (self.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  out = holds_own_properties(self) ? self : box_primitive(self);
  return Completion::normal(Value());
}

// B.2.2.2 / B.2.2.3: DefinePropertyOrThrow(O, key, {[[Get]] or [[Set]]: fn,
// enumerable: true, configurable: true}); the function is checked before
// the key is converted.
template <bool Getter>
Completion define_accessor(const Value& self, const Value* args, size_t argc) {
  Value o;
  if (Completion c = legacy_this_object(self, o); c.thrown) return c;
  const Value& fn = arg_at(args, argc, 1);
  if (!is_callable(fn))
    return throw_error(Getter ? "TypeError: Object.prototype.__defineGetter__: Expecting function"
                              : "TypeError: Object.prototype.__defineSetter__: Expecting function");
  std::string key;
  if (Completion c = property_key_from(arg_at(args, argc, 0), key); c.thrown) return c;
  GivenDescriptor d;
  (Getter ? d.get : d.set) = fn;
  d.enumerable = true;
  d.configurable = true;
  if (Completion c = define_own_property(o, key, d); c.thrown) return c;
  return Completion::normal(Value());
}

// Prototype links followed before the walk gives up: a chain that long is
// a cycle the engine's links allow, or hostile.
constexpr int kMaxLookupChain = 10000;

// B.2.2.4 / B.2.2.5: the accessor function of the first object on the
// chain that has the key as its own property; undefined when that property
// is a data property or no object has it.
template <bool Getter>
Completion lookup_accessor(const Value& self, const Value* args, size_t argc) {
  Value o;
  if (Completion c = legacy_this_object(self, o); c.thrown) return c;
  std::string key;
  if (Completion c = property_key_from(arg_at(args, argc, 0), key); c.thrown) return c;
  NativeFn prototype_of = object_static_native("getPrototypeOf");
  for (int depth = 0; depth < kMaxLookupChain; ++depth) {
    std::optional<OwnDescriptor> d;
    if (Completion c = get_own_property(o, key, d); c.thrown) return c;
    if (d) return Completion::normal(d->accessor ? (Getter ? d->get : d->set) : Value());
    Completion next = prototype_of(Value(), &o, 1);
    if (next.thrown) return next;
    if (!holds_own_properties(next.value) || next.value.props() == o.props()) break;
    o = next.value;
  }
  return Completion::normal(Value());
}

// B.2.2.1.1: the prototype of ToObject(this).
Completion proto_getter(const Value& self, const Value*, size_t) {
  Value o;
  if (Completion c = legacy_this_object(self, o); c.thrown) return c;
  return object_static_native("getPrototypeOf")(Value(), &o, 1);
}

// B.2.2.1.2: a prototype that is neither an object nor null, or a this that
// is a primitive, changes nothing; a refused change is a TypeError.
Completion proto_setter(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: Object.prototype.__proto__ called on null or undefined");
  const Value& proto = arg_at(args, argc, 0);
  const bool settable = proto.is_null() || (holds_own_properties(proto) && !proto.is_heap_kind(HeapKind::Symbol));
  if (!settable || !holds_own_properties(self)) return Completion::normal(Value());
  Value given[2] = {self, proto};
  if (Completion c = object_static_native("setPrototypeOf")(Value(), given, 2); c.thrown) return c;
  return Completion::normal(Value());
}

struct LegacyMethod {
  const char* name;
  NativeFn fn;
  uint8_t length;
};
constexpr LegacyMethod kLegacyMethods[] = {{"__defineGetter__", define_accessor<true>, 2},
                                           {"__defineSetter__", define_accessor<false>, 2},
                                           {"__lookupGetter__", lookup_accessor<true>, 1},
                                           {"__lookupSetter__", lookup_accessor<false>, 1}};

}  // namespace

void add_legacy_accessor_methods(std::vector<std::pair<std::string, Value>>& prototype) {
  // The names are double-underscore names, which script keys carry marked.
  for (const LegacyMethod& m : kLegacyMethods) {
    const std::string key = script_key(m.name);
    prototype.emplace_back(key, shared_named_native(m.fn, m.name, m.length));
    prototype.emplace_back("__nonenum_" + key, Value::boolean(true));
  }
  const std::string proto = script_key("__proto__");
  prototype.emplace_back("__get_" + proto, shared_named_native(proto_getter, "get __proto__", 0));
  prototype.emplace_back("__set_" + proto, shared_named_native(proto_setter, "set __proto__", 1));
  prototype.emplace_back("__nonenum_" + proto, Value::boolean(true));
}

Value legacy_accessor_method(std::string_view name) {
  if (!name.empty() && name[0] == kScriptKeyMark) name.remove_prefix(1);
  for (const LegacyMethod& m : kLegacyMethods)
    if (name == m.name) return shared_named_native(m.fn, m.name, m.length);
  return Value();
}

}  // namespace js
