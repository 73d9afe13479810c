// Property reads and writes from bytecode.
#include "member_access.h"

#include <cmath>
#include <span>

#include "base/thread_cell.h"
#include "base/utf8.h"
#include "buffers/typed_array_properties.h"
#include "builtins/dom_hooks.h"
#include "builtins/property_attributes.h"
#include "builtins/prototype_members.h"
#include "interp/arguments_object.h"
#include "builtins/proxy_invariants.h"
#include "dom/document.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/thread_lookups.h"
#include "js/vm.h"

namespace js {

namespace {

// `get [Symbol.species]` of a built-in constructor marked "__species_self__"
// answers its this value (ECMA-262 §27.2.4.9), also for the classes that
// extend it. A plain slot rather than an accessor, so that reads of the
// constructor's other members keep their inline cache.
bool species_is_this(const Value& object) {
  Value level = object;
  for (int depth = 0; depth < 64 && (level.is_function() || level.is_object()); ++depth) {
    if (has_own(level, "__species_self__")) return true;
    level = get_own(level, "__staticbase__").value_or(Value());
  }
  return false;
}

Completion nullish_property_error(const Value& object, std::string_view verb, std::string_view name) {
  std::string m = "Cannot ";
  m += verb;
  m += " properties of ";
  m += object.is_null() ? "null" : "undefined";
  m += " (";
  m += verb == "read" ? "reading" : "setting";
  m += " '";
  m += shown_key(name);
  m += "')";
  return Completion::thrown_value(error_from_string(std::move(m)));
}

// Why an assignment was refused, as a strict-mode TypeError names it.
enum class Refusal : uint8_t { ReadOnly, GetterOnly, NotExtensible, ProxyFalse };

// A refused write: the value as the assignment's result, or in strict code
// the TypeError.
Completion refused_write(bool strict, Refusal why, std::string_view name, const Value& v) {
  if (!strict) return Completion::normal(v);
  std::string key(shown_key(name));
  switch (why) {
    case Refusal::ReadOnly: return throw_error("TypeError: Cannot assign to read only property '" + key + "' of object");
    case Refusal::GetterOnly:
      return throw_error("TypeError: Cannot set property " + key + " of #<Object> which has only a getter");
    case Refusal::NotExtensible: return throw_error("TypeError: Cannot add property " + key + ", object is not extensible");
    case Refusal::ProxyFalse:
      return throw_error("TypeError: 'set' on proxy: trap returned falsish for property '" + key + "'");
  }
  return Completion::normal(v);
}

// The entry whose key is `prefix` followed by `name`, compared in place.
const Value* find_prefixed(const Value& object, std::string_view prefix, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const PropEntries& entries = object.props()->entries;
  if (entries.indexed()) {
    std::string key;
    key.reserve(prefix.size() + name.size());
    key.append(prefix).append(name);
    std::optional<size_t> at = entries.find(key);
    return at ? &entries[*at].second : nullptr;
  }
  for (const auto& [k, v] : object.props()->entries) {
    if (k.size() == prefix.size() + name.size() && std::string_view(k).starts_with(prefix) &&
        std::string_view(k).substr(prefix.size()) == name)
      return &v;
  }
  return nullptr;
}

}  // namespace

namespace {

bool is_engine_slot_name(std::string_view name) { return name.size() >= 2 && name[0] == '_' && name[1] == '_'; }

// Whether a member name may be numeric, and so an element of a typed array
// or none (the quick test before the canonical one).
[[gnu::always_inline]] inline bool may_name_typed_array_element(std::string_view name) {
  if (name.empty()) return false;
  const char c = name[0];
  return (c >= '0' && c <= '9') || c == '-' || c == 'I' || c == 'N';
}

// One pass over a list: the position of the name, else the value the list's
// prototype is taken from (its "__proto_override__" Object, else the
// "__protolink__" Object fixed when `new` made it), as `prototype_slot`
// finds it.
struct PlainLevel {
  std::optional<size_t> at;
  const Value* next = nullptr;
};

// The whole pass (out of line: the quick answers below are inlined into the
// chain walk).
[[gnu::noinline]] PlainLevel scan_plain_level_fully(const PropList& p, std::string_view name) {
  const Value* override_slot = nullptr;
  const Value* link = nullptr;
  if (p.entries.indexed()) {
    ReadBorrow reading(p.borrow);
    if (std::optional<size_t> at = p.entries.find(name)) return {at, nullptr};
    if (std::optional<size_t> at = p.entries.find("__proto_override__")) override_slot = &p.entries[*at].second;
    if (std::optional<size_t> at = p.entries.find("__protolink__")) link = &p.entries[*at].second;
  } else {
    ReadBorrow reading(p.borrow);
    for (size_t i = 0; i < p.entries.size(); ++i) {
      const std::string& k = p.entries[i].first;
      if (same_key(k, name)) return {i, nullptr};
      if (!override_slot && same_key(k, "__proto_override__")) override_slot = &p.entries[i].second;
      else if (!link && same_key(k, "__protolink__")) link = &p.entries[i].second;
    }
  }
  if (override_slot && override_slot->is_object()) return {std::nullopt, override_slot};
  // A prototype set to null cuts the chain, whatever `new` linked.
  if (override_slot && override_slot->is_null()) return {};
  return {std::nullopt, link && link->is_object() ? link : nullptr};
}

[[gnu::always_inline]] inline PlainLevel scan_plain_level(const PropList& p, std::string_view name,
                                                          size_t hint = SIZE_MAX, uint64_t name_bit = 0) {
  const bool may_hold = p.entries.may_hold_bit(name_bit ? name_bit : PropEntries::key_bit(name));
  // Keys are unique in a list: the name at the hinted position is the entry.
  if (may_hold && hint < p.entries.size()) {
    ReadBorrow reading(p.borrow);
    if (same_key(p.entries[hint].first, name)) return {hint, nullptr};
  }
  // The key summary rules out the name and an override: the prototype is
  // the link fixed at construction, which objects made by `new` hold first.
  if (!may_hold && !p.entries.may_hold("__proto_override__")) {
    if (!p.entries.may_hold("__protolink__")) return {};
    ReadBorrow reading(p.borrow);
    if (!p.entries.empty() && same_key(p.entries[0].first, "__protolink__"))
      return {std::nullopt, p.entries[0].second.is_object() ? &p.entries[0].second : nullptr};
  }
  return scan_plain_level_fully(p, name);
}

}  // namespace

namespace {

// Whether a list that holds accessors reads as a plain one for this name:
// it is no proxy and holds neither half of an accessor of the name, so its
// getters and setters are for other names. `bits` is the pair of accessor
// key bits, worked out at the first such list.
[[gnu::always_inline]] inline bool accessors_pass_over(const PropList& p, std::string_view name, uint64_t& bits) {
  if (p.entries.holds_hook_slots()) return false;
  if (!bits) bits = PropEntries::prefixed_key_bit("__get_", name) | PropEntries::prefixed_key_bit("__set_", name);
  return !p.entries.may_hold_bit(bits);
}

// How a chain whose last list holds no prototype Object ends: at
// Object.prototype (no prototype slot), at null (a prototype set to null),
// or some other way the full read decides.
PlainRead::End chain_end_of(const PropList& p) {
  if (!p.entries.may_hold("__proto_override__") && !p.entries.may_hold("__protolink__")) return PlainRead::End::Implicit;
  ReadBorrow reading(p.borrow);
  const Value* override_slot = nullptr;
  const Value* link = nullptr;
  if (p.entries.indexed()) {
    if (std::optional<size_t> at = p.entries.find("__proto_override__")) override_slot = &p.entries[*at].second;
    if (std::optional<size_t> at = p.entries.find("__protolink__")) link = &p.entries[*at].second;
  } else {
    for (const auto& [k, v] : p.entries) {
      if (!override_slot && same_key(k, "__proto_override__")) override_slot = &v;
      else if (!link && same_key(k, "__protolink__")) link = &v;
    }
  }
  if (override_slot) return override_slot->is_null() ? PlainRead::End::Null : PlainRead::End::Other;
  return link ? PlainRead::End::Other : PlainRead::End::Implicit;
}

// A prototype whose accessor bits match the name (ECMA-262 §10.1.8.1: the
// first level holding the name answers): when the level is no proxy, holds
// no hook slot and no data entry of the name, and has a callable getter of
// it, that getter is the read's answer; anything else the full read decides.
// (WebIDL attributes are such getters, on every interface prototype.)
PlainRead inherited_getter_read(const PropList& p, std::string_view name, int depth) {
  if (p.entries.holds_hook_slots() || p.promise) return {};
  ReadBorrow reading(p.borrow);
  const Value* getter = nullptr;
  size_t getter_at = 0;
  if (p.entries.indexed()) {
    if (p.entries.find(name)) return {};
    if (std::optional<size_t> at = p.entries.find("__get_" + std::string(name))) {
      getter = &p.entries[*at].second;
      getter_at = *at;
    }
  } else {
    for (size_t i = 0; i < p.entries.size(); ++i) {
      const std::string& k = p.entries[i].first;
      if (same_key(k, name)) return {};
      if (!getter && is_getter_key_of(k, name)) {
        getter = &p.entries[i].second;
        getter_at = i;
      }
    }
  }
  if (!getter || !(getter->is_function() || getter->is_heap_kind(HeapKind::Native))) return {};
  PlainRead read;
  read.getter = getter;
  read.at = getter_at;
  read.depth = static_cast<uint32_t>(depth);
  return read;
}

}  // namespace

PlainRead plain_chain_read(const Value& object, std::string_view name, size_t hint) {
  if (is_engine_slot_name(name)) return {};
  const uint64_t name_bit = PropEntries::key_bit(name);
  uint64_t accessor_bits = 0;
  bool plain = true;  // no list passed holds a hook slot or a promise
  const Value* level = &object;
  for (int depth = 0; level && depth <= 64; ++depth) {
    const PropList& p = *level->props();
    if (p.accessor_listed && !accessors_pass_over(p, name, accessor_bits))
      return depth > 0 && plain ? inherited_getter_read(p, name, depth) : PlainRead{};
    plain = plain && !p.entries.holds_hook_slots() && !p.promise;
    PlainLevel found = scan_plain_level(p, name, hint, name_bit);
    if (found.at) {
      const Value& v = p.entries[*found.at].second;
      // An inherited "constructor" may be the one a script constructor's
      // prototype names (see read_member).
      // (The length is tested first: the text compare is a call.)
      if (v.is_undefined() || (depth > 0 && name.size() == 11 && name == "constructor")) return {};
      return {&v, *found.at, plain, PlainRead::End::Other, static_cast<uint32_t>(depth)};
    }
    if (!found.next) {
      PlainRead missing;
      missing.plain = plain;
      if (plain) missing.end = chain_end_of(p);
      return missing;
    }
    level = found.next;
  }
  return {};
}

namespace {

// Where a walk up an Object's chain stops: at a list holding an entry of
// the name (when one is given), at a prototype set to null, at the end
// where Object.prototype follows, or past 64 levels.
enum class ChainStop { Held, Null, ObjectPrototype, TooLong };

ChainStop walk_to_chain_end(const Value& object, std::optional<std::string_view> name) {
  const Value* level = &object;
  for (int depth = 0; depth < 64 && level->is_object(); ++depth) {
    const PropList& p = *level->props();
    if (name && find_own_property(p, *name)) return ChainStop::Held;
    if (p.entries.may_hold("__proto_override__"))
      if (std::optional<size_t> at = find_own_property(p, "__proto_override__"); at && p.entries[*at].second.is_null())
        return ChainStop::Null;
    level = prototype_slot(*level);
    if (!level) return ChainStop::ObjectPrototype;
  }
  return ChainStop::TooLong;
}

// Whether a read of the name that the chain left unanswered goes on to
// Object.prototype: the chain ends there, not at null, and no list on it
// holds an entry of the name (one holding undefined answers undefined).
bool reaches_object_prototype(const Value& object, std::string_view name) {
  return walk_to_chain_end(object, name) == ChainStop::ObjectPrototype;
}

}  // namespace

bool chain_ends_at_null(const Value& object) { return walk_to_chain_end(object, std::nullopt) == ChainStop::Null; }

bool is_proxy_prototype(const Value& v) {
  return v.is_object() && v.props()->entries.size() <= 3 && is_proxy(v);
}

namespace {

// Finds a value or a getter along the prototype chain of `object` (not
// `object` itself); true when found. A proxy on the chain answers through
// its traps with `object` as the receiver (ECMA-262 §10.1.8.1 step 2.c).
// An accessor of the name without a getter (a setter alone, or a getter
// defined as undefined) ends the walk too: the read answers undefined
// (ECMA-262 §10.1.8.1 steps 5-6), and `no_getter` says so.
bool lookup_along_chain(Vm& vm, const Value& object, std::string_view name, Completion& out, bool& no_getter) {
  auto next = get_prototype(object);
  Value last = object;
  for (int depth = 0; depth < 64; ++depth) {
    if (!next) {
      // A function or an array at the chain's end reads as it reads itself
      // (its statics and the methods of its kind).
      std::optional<Value> other = function_or_array_prototype(last);
      if (!other) return false;
      const int64_t index = other->is_array() ? array_index_of_key(name) : -1;
      out = index >= 0 ? read_index(vm, *other, Value::number(static_cast<double>(index)))
                       : read_member(vm, *other, name, std::nullopt);
      return true;
    }
    Value cur = std::move(*next);
    last = cur;
    if (const Value* v = find_prefixed(cur, "", name == "__proto__" ? "__proto_override__" : name)) {
      out = Completion::normal(*v);
      return true;
    }
    const Value* g = find_prefixed(cur, "__get_", name);
    if (g && (g->is_function() || g->is_heap_kind(HeapKind::Native))) {
      Value getter = *g;
      out = call_function(vm, getter, object, nullptr, 0);
      return true;
    }
    if (g || find_prefixed(cur, "__set_", name)) {
      no_getter = true;
      out = Completion::normal(Value());
      return true;
    }
    if (is_proxy_prototype(cur)) {
      out = proxy_get(vm, cur, name, object);
      return true;
    }
    next = get_prototype(cur);
  }
  return false;
}

// Getters, setters and traps run only when they are script or native
// functions.
bool is_accessor_callable(const Value& v) { return v.is_function() || v.is_heap_kind(HeapKind::Native); }

// One pass over an Object's own list (the attribute scan every object
// native uses): the entry of the name, its accessor ("__get_" or "__set_"
// + name), whether it is a proxy and the write marks. The values are copies, so
// script may run once the pass is over.
struct OwnScan {
  std::optional<size_t> at;
  Value value, accessor;
  bool has_accessor = false, proxy = false, frozen = false, sealed = false, nonwritable = false;
  // The accessor has only the other half (a setter when reading, a getter
  // when writing): the name is an accessor all the same.
  bool other_half_only = false;
};

OwnScan scan_own(const PropList& p, std::string_view name, bool setter) {
  PropertyScan found = scan_property(p, name);
  OwnScan s;
  ReadBorrow reading(p.borrow);
  if (found.data_at) {
    s.at = found.data_at;
    s.value = p.entries[*found.data_at].second;
  }
  if (std::optional<size_t> accessor = setter ? found.set_at : found.get_at) {
    s.has_accessor = true;
    s.accessor = p.entries[*accessor].second;
  } else if (setter ? found.get_at : found.set_at) {
    s.other_half_only = true;
  }
  s.proxy = found.proxy;
  s.frozen = found.frozen;
  s.sealed = found.sealed;
  s.nonwritable = found.nonwritable;
  return s;
}

void fill_member_cache(Vm& vm, std::optional<uint64_t> ic_at, size_t index) {
  if (!ic_at || index > 0xFFFFFFFFu) return;
  if (*ic_at >= vm.ic.size()) vm.ic.resize(*ic_at + 1, 0);
  vm.ic[*ic_at] = member_cache_word(ic_epoch(), index);
}

}  // namespace

namespace {

std::optional<Value> global_binding(Vm& vm, std::string_view name) {
  auto it = vm.globals.find(name);
  if (it == vm.globals.end() || it->second.is_undefined()) return std::nullopt;
  // A let, const or class at the top level is a binding, no property.
  if (const ScriptGlobalNote* note = vm.globals.script_name(name); note && note->made_by == ScriptGlobal::Lexical)
    return std::nullopt;
  return it->second;
}

Value builtin_prototype_addition(Vm& vm, const Value& object, std::string_view name);

// An instance a script constructor made, its prototype still the one fixed
// then: the constructor that prototype names, so the name never reaches a
// built-in prototype further up the chain (a class extending Error or
// Promise would read Error or Promise).
std::optional<Value> constructor_of_instance(const Value& o) {
  std::optional<Value> link = get_own(o, "__protolink__");
  if (!link || !link->is_object() || has_own(o, "constructor")) return std::nullopt;
  if (std::optional<Value> over = get_own(o, "__proto_override__"))
    if (!over->is_object() || over->props() != link->props()) return std::nullopt;
  return get_own(*link, "constructor");
}

// The value `constructor` reads when nothing else answers, by kind.
Value constructor_fallback(Vm& vm, const Value& o) {
  const char* binding = nullptr;
  switch (o.kind()) {
    case ValueKind::Number: binding = "Number"; break;
    case ValueKind::BigInt: binding = "BigInt"; break;
    case ValueKind::Symbol: binding = "Symbol"; break;
    case ValueKind::Str: binding = "String"; break;
    case ValueKind::Bool: binding = "Boolean"; break;
    case ValueKind::Array: binding = "Array"; break;
    case ValueKind::Regex: binding = "RegExp"; break;
    case ValueKind::Function:
      // A generator or async function's prototype names its own constructor.
      if (const FunctionKind fn_kind = function_kind_of(o); fn_kind != FunctionKind::Normal)
        if (Value proto = function_kind_prototype(vm, fn_kind); proto.is_object())
          if (std::optional<Value> c = get_own(proto, "constructor"); c && !c->is_undefined()) return *c;
      binding = "Function";
      break;
    case ValueKind::Native: case ValueKind::Intrinsic: binding = "Function"; break;
    case ValueKind::Object: {
      if (auto link = get_own(o, "__protolink__"); link && link->is_object())
        if (auto c = get_own(*link, "constructor"); c && !c->is_undefined()) return *c;
      if (auto name = get_own(o, "__errname__"); name && name->is_str()) {
        return global_binding(vm, name->str()).value_or(Value());
      }
      // A wrapper's constructor is the one its prototype names.
      if (has_own(o, "__primitive__")) return builtin_prototype_addition(vm, o, "constructor");
      // An object whose chain was cut (Object.create(null)) inherits nothing.
      if (std::optional<Value> link = get_own(o, "__proto_override__"); link && link->is_null()) return Value();
      binding = is_promise(o) ? "Promise" : "Object";
      break;
    }
    default: return Value();
  }
  return global_binding(vm, binding).value_or(Value());
}

// The constructor whose prototype a value of this kind inherits from before
// Object.prototype, or null for an ordinary object.
const char* kind_prototype_owner(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Array: return "Array";
    case ValueKind::Str: return "String";
    case ValueKind::Number: return "Number";
    case ValueKind::Bool: return "Boolean";
    case ValueKind::Symbol: return "Symbol";
    case ValueKind::BigInt: return "BigInt";
    case ValueKind::Regex: return "RegExp";
    case ValueKind::Object:
      // A primitive's wrapper object inherits from its primitive's prototype.
      if (std::optional<Value> p = get_own(v, "__primitive__"); p && !p->is_heap_kind(HeapKind::Object))
        return kind_prototype_owner(*p);
      return is_callable(v) ? "Function" : nullptr;
    default: return is_callable(v) ? "Function" : nullptr;
  }
}

// What a script added to the built-in prototype a value inherits from
// (`Object.prototype.q = 1` read as `({}).q`, `String.prototype.f = …` read
// as `"x".f`; ECMA-262 §7.3.2 reads a primitive through its wrapper's
// prototype): the own data properties of its kind's prototype (Array,
// Function, String, Number, Boolean, Symbol, BigInt), then of
// Object.prototype.
// What the built-in prototypes a value inherits from after its own chain
// hold for a name, nearest first: its kind's (every callable inherits from
// Function.prototype; an error from its class's prototype, then
// Error.prototype), then Object's unless a script set the prototype. The
// first own data property answers, else a getter a script defined there.
struct BuiltinMember {
  Value data, getter;
};

// The "prototype" Object of a constructor bound as a global, if it has one.
std::optional<Value> prototype_of_constructor(const Value* ctor) {
  if (!ctor || !(ctor->is_object() || ctor->is_function())) return std::nullopt;
  std::optional<Value> proto = get_own(*ctor, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  return proto;
}

// What the "prototype" Object of a constructor bound as a global holds for
// the name: its own data value, else a getter a script defined there.
bool prototype_level_member(const Value& proto, std::string_view name, BuiltinMember& found) {
  if (std::optional<Value> v = get_own(proto, name); v && !v->is_undefined()) {
    found.data = std::move(*v);
    return true;
  }
  if (!proto.props()->accessor_listed) return false;
  if (const Value* g = find_prefixed(proto, "__get_", name); g && is_accessor_callable(*g)) {
    found.getter = *g;
    return true;
  }
  return false;
}

bool builtin_prototype_level(const Value* ctor, std::string_view name, BuiltinMember& found) {
  std::optional<Value> proto = prototype_of_constructor(ctor);
  return proto && prototype_level_member(*proto, name, found);
}

// Visits the built-in prototypes a value inherits from after its own chain,
// nearest first, until `level` (given each prototype Object) answers true:
// its kind's, an error's class's and Error's, then Object's unless the chain
// ends at null or a list on it holds the name.
template <class Level>
void visit_builtin_prototypes(Vm& vm, const Value& object, std::string_view name, Level&& level) {
  auto visit = [&](const Value* ctor) {
    std::optional<Value> proto = prototype_of_constructor(ctor);
    return proto && level(*proto);
  };
  auto visit_global = [&](std::string_view owner) {
    auto c = vm.globals.find(owner);
    return visit(c == vm.globals.end() ? nullptr : &c->second);
  };
  if (const char* owner = kind_prototype_owner(object); owner && visit_global(owner)) return;
  if (object.is_object()) {
    // The error's name stays alive in this copy while its prototypes are read.
    if (std::optional<Value> err = get_own(object, "__errname__"); err && err->is_str()) {
      if (visit_global(err->str()) || (err->str() != "Error" && visit_global("Error"))) return;
    }
    if (!reaches_object_prototype(object, name)) return;
  }
  visit(vm.globals.object_constructor_entry());
}

BuiltinMember builtin_prototype_member(Vm& vm, const Value& object, std::string_view name) {
  BuiltinMember found;
  visit_builtin_prototypes(vm, object, name, [&](const Value& proto) { return prototype_level_member(proto, name, found); });
  return found;
}

// What the built-in prototypes after a value's own chain make of a write of
// the name (ECMA-262 §10.1.9.2 OrdinarySetWithOwnDescriptor, steps 2-3, on
// the levels the engine keeps apart from the chain): a setter a script
// defined there runs with the value as its receiver; a getter alone, or a
// read-only data property, refuses the write. None when the write goes on to
// the value itself.
std::optional<Completion> builtin_prototype_write(Vm& vm, const Value& object, std::string_view name, const Value& v,
                                                  bool strict) {
  std::optional<Completion> out;
  const uint64_t accessor_bits =
      PropEntries::prefixed_key_bit("__get_", name) | PropEntries::prefixed_key_bit("__set_", name);
  visit_builtin_prototypes(vm, object, name, [&](const Value& proto) {
    const PropList& p = *proto.props();
    if (p.accessor_listed && p.entries.may_hold_bit(accessor_bits)) {
      if (const Value* set = find_prefixed(proto, "__set_", name); set && is_accessor_callable(*set)) {
        Value setter = *set;
        Completion r = call_function(vm, setter, object, &v, 1);
        out = r.thrown ? r : Completion::normal(v);
        return true;
      }
      if (find_prefixed(proto, "__get_", name)) {
        out = refused_write(strict, Refusal::GetterOnly, name, v);
        return true;
      }
    }
    if (!p.entries.may_hold(name)) return false;
    PropertyScan s = scan_property(p, name);
    if (!s.data_at) return false;
    if (p.write_marks && !s.writable()) out = refused_write(strict, Refusal::ReadOnly, name, v);
    return true;
  });
  return out;
}

// What a watched prototype holds, learnt afresh (see Vm::PrototypeWatch);
// nothing is kept when its global is unbound or has no prototype Object.
[[gnu::noinline]] void learn_prototype_watch(Vm& vm, Vm::PrototypeWatch& w, Vm::WatchedPrototype which) {
  w.forget();
  static constexpr std::string_view kOwners[] = {"Object", "Array",  "Function", "String",
                                                 "Number", "Boolean", "RegExp",   "Symbol"};
  const Value* global = nullptr;
  if (which == Vm::WatchedPrototype::Object) {
    global = vm.globals.object_constructor_entry();
  } else {
    auto it = vm.globals.find(kOwners[static_cast<size_t>(which)]);
    if (it != vm.globals.end()) global = &it->second;
  }
  std::optional<Value> proto = prototype_of_constructor(global);
  if (!proto || !global->is_heap()) return;
  w.global = global;
  w.ctor_bits = global->bits();
  w.ctor = global->cell();
  w.proto = proto->cell();
  pin_heap_cell(w.ctor);
  pin_heap_cell(w.proto);
  w.list = proto->props();
  w.proto_keys = w.list->entries.key_changes();
  w.taken_names = w.accessor_names = 0;
  const std::string proto_key = script_key("__proto__");
  {
    ReadBorrow reading(w.list->borrow);
    for (const auto& entry : w.list->entries) {
      std::string_view key = entry.first;
      // Object.prototype's own __proto__ accessor takes no other name's write.
      if (key.starts_with("__get_") || key.starts_with("__set_")) {
        if (key.substr(6) != proto_key) w.accessor_names |= PropEntries::key_bit(key.substr(6));
      }
      else if (key.starts_with("__nonwritable_")) w.taken_names |= PropEntries::key_bit(key.substr(14));
      else if (key == "__frozen__") w.taken_names = ~uint64_t{0};
    }
  }
  w.taken_names |= w.accessor_names;
  w.generation = vm.globals.generation();
}

// Whether the realm's Object, Array or Function prototype may hold a setter,
// a getter or a read-only mark for the name, so that a write past its
// holder's own chain must ask it (builtin_prototype_write). A few compares
// while nothing moved.
[[gnu::always_inline]] inline const Vm::PrototypeWatch& watch_of(Vm& vm, Vm::WatchedPrototype which) {
  Vm::PrototypeWatch& w = vm.prototype_watch[static_cast<size_t>(which)];
  if (!(w.generation == vm.globals.generation() && w.global->bits() == w.ctor_bits &&
        w.list->entries.key_changes() == w.proto_keys)) [[unlikely]]
    learn_prototype_watch(vm, w, which);
  return w;
}

}  // namespace

const PropList* watched_regexp_prototype_list(Vm& vm) { return watch_of(vm, Vm::WatchedPrototype::RegExp).list; }

namespace {

[[gnu::always_inline]] inline bool prototype_may_take_write(Vm& vm, Vm::WatchedPrototype which, std::string_view name) {
  const Vm::PrototypeWatch& w = watch_of(vm, which);
  return w.taken_names != 0 && w.list && (w.taken_names & PropEntries::key_bit(name)) != 0;
}

// The same for a read, which only a getter changes.
[[gnu::always_inline]] inline bool prototype_may_answer_read(Vm& vm, Vm::WatchedPrototype which, std::string_view name) {
  const Vm::PrototypeWatch& w = watch_of(vm, which);
  return w.accessor_names != 0 && w.list && (w.accessor_names & PropEntries::key_bit(name)) != 0;
}

// One watched prototype's answer for array_prototypes_hold_index.
bool prototype_holds_index(Vm& vm, Vm::WatchedPrototype which, std::string_view name) {
  const Vm::PrototypeWatch& w = watch_of(vm, which);
  if (!w.list) return false;
  if ((w.accessor_names & PropEntries::key_bit(name)) != 0) return true;
  return w.list->entries.may_hold(name) && find_own_property(*w.list, name).has_value();
}

// The watched prototype a primitive reads its members through.
std::optional<Vm::WatchedPrototype> watched_primitive_prototype(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Str: return Vm::WatchedPrototype::String;
    case ValueKind::Number: return Vm::WatchedPrototype::Number;
    case ValueKind::Bool: return Vm::WatchedPrototype::Boolean;
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic: return Vm::WatchedPrototype::Function;
    case ValueKind::Regex: return Vm::WatchedPrototype::RegExp;
    case ValueKind::Symbol: return Vm::WatchedPrototype::Symbol;
    default: return std::nullopt;
  }
}

// Whether an Object inherits from a built-in prototype before Object's: a
// primitive's wrapper, an error, a callable object.
bool may_inherit_a_kind_prototype(const Value& object) {
  const PropEntries& e = object.props()->entries;
  return e.may_be_callable() || e.may_hold("__primitive__") || e.may_hold("__errname__");
}

// Whether an Object is the realm's global object, whose bindings are its
// properties too.
bool is_global_object(const Vm& vm, const Value& object) {
  const Value* global = vm.globals.global_this_entry();
  return global && global->is_object() && global->props() == object.props();
}

// A name that an ordinary Object and every list on its chain lack, each of
// them plain (no hook slot, no promise; see PlainRead): what the full read
// below answers, found without its fallbacks, which have nothing to say for
// such an object: undefined past a null prototype, else what the realm's
// Object.prototype holds. None where a fallback could answer:
// Object.prototype's methods and "constructor" (the built-in tables answer
// those) and the global object.
std::optional<Completion> plain_chain_miss(Vm& vm, const Value& object, std::string_view name, PlainRead::End end) {
  static constexpr std::string_view kTableNames[] = {"constructor",   "toString",      "toLocaleString",
                                                     "valueOf",       "hasOwnProperty", "isPrototypeOf",
                                                     "propertyIsEnumerable", "@@species"};
  for (std::string_view table_name : kTableNames)
    if (name == table_name) return std::nullopt;
  // Annex B's accessor methods, whose names script keys carry marked.
  if (!name.empty() && name[0] == kScriptKeyMark) return std::nullopt;
  if (is_global_object(vm, object)) return std::nullopt;
  if (end == PlainRead::End::Null) return Completion::normal(Value());
  BuiltinMember m;
  builtin_prototype_level(vm.globals.object_constructor_entry(), name, m);
  if (m.getter.is_heap()) return call_function(vm, m.getter, object, nullptr, 0);
  return Completion::normal(std::move(m.data));
}

// The watched prototype whose own members answer the member reads of an
// array or a primitive before the built-in tables do.
std::optional<Vm::WatchedPrototype> member_prototype_of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Array: return Vm::WatchedPrototype::Array;
    case ValueKind::Str: return Vm::WatchedPrototype::String;
    case ValueKind::Number: return Vm::WatchedPrototype::Number;
    case ValueKind::Bool: return Vm::WatchedPrototype::Boolean;
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic: return Vm::WatchedPrototype::Function;
    case ValueKind::Regex: return Vm::WatchedPrototype::RegExp;
    case ValueKind::Symbol: return Vm::WatchedPrototype::Symbol;
    default: return std::nullopt;
  }
}

constexpr std::string_view kNumberMembers[] = {"toExponential", "toFixed", "toPrecision", "toString", "valueOf",
                                               "toLocaleString"};
constexpr std::string_view kBooleanMembers[] = {"toString", "valueOf"};
constexpr std::string_view kFunctionMembers[] = {"apply", "bind", "call", "toString"};
constexpr std::string_view kRegExpMembers[] = {"exec", "test", "toString"};
constexpr std::string_view kSymbolMembers[] = {"toString", "valueOf"};

std::span<const std::string_view> built_in_members_of(Vm::WatchedPrototype which) {
  switch (which) {
    case Vm::WatchedPrototype::Array: return array_prototype_member_names();
    case Vm::WatchedPrototype::String: return string_prototype_member_names();
    case Vm::WatchedPrototype::Number: return kNumberMembers;
    case Vm::WatchedPrototype::Boolean: return kBooleanMembers;
    case Vm::WatchedPrototype::Function: return kFunctionMembers;
    case Vm::WatchedPrototype::RegExp: return kRegExpMembers;
    case Vm::WatchedPrototype::Symbol: return kSymbolMembers;
    default: return {};
  }
}

// Where a member of an array or a primitive is found on its kind's
// prototype as that prototype holds it now, a script's replacement or
// deletion included (ECMA-262 §10.1.8.1 on the prototype the value inherits
// from): its own data value or getter there; none left of a built-in member
// a script deleted (Object.prototype answers next); or nothing to say, where
// the value's own members (an array's length and named properties, a
// string's length and characters) or the built-in tables answer.
struct KindMember {
  enum class Where { Tables, Data, Getter, Deleted } where = Where::Tables;
  Value value;
};

KindMember kind_prototype_member(Vm& vm, const Value& object, std::string_view name) {
  std::optional<Vm::WatchedPrototype> which = member_prototype_of(object);
  if (!which || name.empty() || name == "length" || name == "constructor") return {};
  if (object.is_str() && name[0] >= '0' && name[0] <= '9') return {};
  if (object.is_array() && array_extra_prop_get(object, name)) return {};
  // A function's own members and a class's inherited statics come first,
  // and a RegExp's own members and flags; past them only the prototype's
  // methods are asked here.
  if (*which == Vm::WatchedPrototype::Function &&
      (!names_prototype_member(kFunctionMembers, name) || has_own(object, name) || has_own(object, "__staticbase__")))
    return {};
  if (*which == Vm::WatchedPrototype::RegExp && (!names_prototype_member(kRegExpMembers, name) || has_own(object, name)))
    return {};
  const Vm::PrototypeWatch& w = watch_of(vm, *which);
  if (!w.list) return {};
  const PropList& p = *w.list;
  if (std::optional<size_t> at = find_own_property(p, name)) {
    ReadBorrow reading(p.borrow);
    return {KindMember::Where::Data, p.entries[*at].second};
  }
  if (p.accessor_listed) {
    if (std::optional<size_t> at = find_own_property(p, "__get_" + std::string(name))) {
      ReadBorrow reading(p.borrow);
      return {KindMember::Where::Getter, p.entries[*at].second};
    }
  }
  if (!names_prototype_member(built_in_members_of(*which), name)) return {};
  return {KindMember::Where::Deleted, Value()};
}

// What Object.prototype holds for a name a kind's prototype lost.
BuiltinMember object_prototype_member(Vm& vm, std::string_view name) {
  BuiltinMember m;
  builtin_prototype_level(vm.globals.object_constructor_entry(), name, m);
  if (!m.getter.is_heap() && m.data.is_undefined()) m.data = get_member(Value::new_object(), name);
  return m;
}

std::optional<Completion> kind_prototype_read(Vm& vm, const Value& object, std::string_view name) {
  KindMember k = kind_prototype_member(vm, object, name);
  switch (k.where) {
    case KindMember::Where::Tables: return std::nullopt;
    case KindMember::Where::Data: return Completion::normal(std::move(k.value));
    case KindMember::Where::Getter:
      if (!is_accessor_callable(k.value)) return Completion::normal(Value());
      return call_function(vm, k.value, object, nullptr, 0);
    case KindMember::Where::Deleted: break;
  }
  BuiltinMember m = object_prototype_member(vm, name);
  if (m.getter.is_heap()) return call_function(vm, m.getter, object, nullptr, 0);
  return Completion::normal(std::move(m.data));
}

}  // namespace

bool object_prototype_has(Vm& vm, std::string_view name) {
  const Vm::PrototypeWatch& w = watch_of(vm, Vm::WatchedPrototype::Object);
  if (!w.list) return false;
  if (w.list->entries.may_hold(name) && find_own_property(*w.list, name)) return true;
  if ((w.accessor_names & PropEntries::key_bit(name)) == 0) return false;
  const std::string getter = "__get_" + std::string(name);
  return find_own_property(*w.list, getter) || find_own_property(*w.list, "__set_" + std::string(name));
}

std::optional<bool> kind_prototype_has(Vm& vm, const Value& object, std::string_view name) {
  KindMember k = kind_prototype_member(vm, object, name);
  if (k.where == KindMember::Where::Tables) return std::nullopt;
  if (k.where != KindMember::Where::Deleted) return true;
  BuiltinMember m = object_prototype_member(vm, name);
  return m.getter.is_heap() || !m.data.is_undefined();
}

namespace {

Value builtin_prototype_addition(Vm& vm, const Value& object, std::string_view name) {
  return builtin_prototype_member(vm, object, name).data;
}

}  // namespace

std::optional<Value> builtin_prototype_own(const Vm& vm, std::string_view ctor, std::string_view name) {
  auto c = vm.globals.find(ctor);
  if (c == vm.globals.end() || !(c->second.is_object() || c->second.is_function())) return std::nullopt;
  std::optional<Value> proto = get_own(c->second, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  std::optional<Value> v = get_own(*proto, name);
  if (!v || v->is_undefined()) return std::nullopt;
  return v;
}

// An array with a prototype of its own (an instance of a subclass of Array)
// reads what the levels between it and Array.prototype hold, getters run
// on the array; Array.prototype and beyond answer as for any array.
static std::optional<Completion> array_subclass_read(Vm& vm, const Value& array, std::string_view name) {
  const Value* link = prototype_slot(array);
  if (!link || name == "length" || array_extra_prop_get(array, name)) return std::nullopt;
  Value level = *link;
  for (int depth = 0; depth < 64 && level.is_object(); ++depth) {
    if (has_own(level, "__proto_kind__")) break;
    if (const Value* g = find_prefixed(level, "__get_", name); g && is_callable(*g)) {
      Value getter = *g;
      return call_function(vm, getter, array, nullptr, 0);
    }
    if (std::optional<Value> own = get_own(level, name); own && !own->is_undefined()) return Completion::normal(*own);
    std::optional<Value> next = get_prototype(level);
    if (!next) break;
    level = std::move(*next);
  }
  return std::nullopt;
}

// The prototype object along the classes a custom element was defined with
// (its class, then the classes that one extends, up to the interface) that
// holds `name` as data or accessor, or none: a defined element's class
// methods and accessors answer for it.
std::optional<Value> custom_class_holder(const Value& element, std::string_view name) {
  std::string tag;
  {
    const dom::SharedDocument& doc = element.dom_document();
    if (!doc) return std::nullopt;
    auto reading = doc->borrow();
    const size_t node = element.dom_node();
    if (!reading->contains(node) || !reading->node(node).is_element()) return std::nullopt;
    tag = reading->node(node).element()->tag;
  }
  // A custom element's name has a hyphen; no other tag has a definition.
  if (tag.find('-') == std::string::npos) return std::nullopt;
  std::optional<Value> level = ce_definition_lookup(tag);
  for (int depth = 0; level && depth < 64 && level->is_function(); ++depth) {
    std::optional<Value> proto = get_own(*level, "prototype");
    if (!proto || !proto->is_object()) return std::nullopt;
    if (find_prefixed(*proto, "", name) || find_prefixed(*proto, "__get_", name) || find_prefixed(*proto, "__set_", name))
      return proto;
    level = get_own(*level, "__staticbase__");
  }
  return std::nullopt;
}

Completion read_member(Vm& vm, const Value& object, std::string_view name, std::optional<uint64_t> ic_at) {
  if (object.is_nullish()) return nullish_property_error(object, "read", name);
  if (object.is_object()) {
    if (may_name_typed_array_element(name))
      if (std::optional<Value> element = typed_array_get_index(object, Value::from_str(name)))
        return Completion::normal(std::move(*element));
    if (name == "constructor")
      if (std::optional<Value> maker = constructor_of_instance(object)) return Completion::normal(std::move(*maker));
    if (object.props()->promise)
      if (std::optional<Completion> inherited = promise_prototype_read(vm, object, name)) return std::move(*inherited);
    // An index of a mapped arguments object reads its parameter now.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9' && object.props()->write_marks &&
        maps_parameters(*object.props()))
      refresh_mapped_arguments(object);
    PlainRead plain = plain_chain_read(object, name);
    if (plain.value) {
      fill_member_cache(vm, ic_at, plain.at);
      return Completion::normal(*plain.value);
    }
    if (plain.getter) {
      Value getter = *plain.getter;
      return call_function(vm, getter, object, nullptr, 0);
    }
    if (plain.end != PlainRead::End::Other)
      if (std::optional<Completion> missing = plain_chain_miss(vm, object, name, plain.end)) return std::move(*missing);
    // A private name is the object's own or absent: no proxy trap and no
    // prototype answers for it (ECMA-262 §7.3.27 PrivateElementFind), so a
    // class's cached field read misses on anything else and takes the
    // checked step.
    if (is_private_key(name)) {
      const PropList& own = *object.props();
      std::optional<size_t> at = find_own_property(own, name);
      if (!at) return Completion::normal(Value());
      Value v = own.entries[*at].second;
      if (!v.is_undefined()) fill_member_cache(vm, ic_at, *at);
      return Completion::normal(std::move(v));
    }
    // A proxy's list holds its slots only: its traps answer every name.
    if (is_proxy_list(*object.props())) return proxy_get(vm, object, name, object);
    // An index of a mapped arguments object reads its parameter now.
    // Proxy, then getter, then the own data property (which fills the cache).
    OwnScan own = scan_own(*object.props(), name, false);
    if (own.proxy) return proxy_get(vm, object, name, object);
    if (own.has_accessor && is_accessor_callable(own.accessor)) return call_function(vm, own.accessor, object, nullptr, 0);
    // An accessor without a getter reads undefined; it hides what the
    // prototype chain holds under the name (ECMA-262 §10.1.8.1).
    if (own.other_half_only || (own.has_accessor && own.accessor.is_undefined())) return Completion::normal(Value());
    if (own.at && !own.value.is_undefined()) {
      fill_member_cache(vm, ic_at, *own.at);
      return Completion::normal(std::move(own.value));
    }
    // An own data property holding undefined is still the object's own: it
    // hides what the prototype chain and the built-in tables hold under the
    // name (ECMA-262 §10.1.8.1 OrdinaryGet). The global object keeps its
    // bindings beside its entries, so it reads on.
    if (own.at && !is_global_object(vm, object)) return Completion::normal(Value());
    if (!own.at) {
      Completion found;
      bool no_getter = false;
      if (lookup_along_chain(vm, object, name, found, no_getter) &&
          (found.thrown || no_getter || !found.value.is_undefined()))
        return found;
    }
  } else if (object.is_function()) {
    // A class's static getter, its own or inherited through the classes it
    // extends, runs with the class read as its this.
    const std::string getter = "__get_" + std::string(name);
    Value level = object;
    for (int depth = 0; depth < 64 && (level.is_function() || level.is_object()); ++depth) {
      if (auto g = get_own(level, getter); g && is_callable(*g)) return call_function(vm, *g, object, nullptr, 0);
      if (has_own(level, name)) break;
      level = get_own(level, "__staticbase__").value_or(Value());
    }
    // A function's own data property, undefined too, answers before the
    // methods every function inherits (`F.call = undefined`).
    if (std::optional<Value> own = get_own(object, name)) return Completion::normal(std::move(*own));
    // The __proto__ getter answers the prototype the function was given.
    if (name.size() == 9 && name == "__proto__")
      if (std::optional<Value> base = get_own(object, "__staticbase__"); base && (base->is_null() || base->is_object_type()))
        return Completion::normal(std::move(*base));
  } else if (object.is_array()) {
    // A getter defined for a named property of an array runs with the array as its this.
    if (const Value* g = find_prefixed(object.array_data()->named, "__get_", name); g && is_callable(*g)) {
      Value getter = *g;
      return call_function(vm, getter, object, nullptr, 0);
    }
    if (std::optional<Completion> inherited = array_subclass_read(vm, object, name)) return std::move(*inherited);
  }
  // A RegExp's own properties answer before its flags and its prototype's
  // members (they live in an Object beside its record).
  if (object.is_heap_kind(HeapKind::Regex) && object.regex()->props.is_object()) {
    const Value& own = object.regex()->props;
    const std::string key(name);
    if (has_own(own, key) || has_own(own, "__get_" + key) || has_own(own, "__set_" + key))
      return ordinary_get_with_receiver(vm, own, name, object);
  }
  // A getter a script put on a primitive's prototype in place of one of the
  // engine's methods answers before the built-in tables do.
  if (std::optional<Vm::WatchedPrototype> kind = watched_primitive_prototype(object);
      kind && prototype_may_answer_read(vm, *kind, name)) {
    BuiltinMember m = builtin_prototype_member(vm, object, name);
    if (m.getter.is_heap()) return call_function(vm, m.getter, object, nullptr, 0);
  }
  if (std::optional<Completion> held = kind_prototype_read(vm, object, name)) return std::move(*held);
  // The general read: the built-in tables, then the fallbacks.
  if (name == "@@species" && species_is_this(object)) return Completion::normal(object);
  if (name == "@@iterator" && object.is_array())
    if (std::optional<Value> replaced = replaced_array_iteration(vm, object)) return Completion::normal(std::move(*replaced));
  if (object.is_heap_kind(HeapKind::Dom) && !object.is_window())
    if (std::optional<Value> holder = custom_class_holder(object, name))
      return ordinary_get_with_receiver(vm, *holder, name, object);
  Value r = get_member(object, name);
  if (name == "constructor") {
    if (r.is_undefined()) r = constructor_fallback(vm, object);
    return Completion::normal(std::move(r));
  }
  if (r.is_undefined()) r = get_own_slot(object, name).value_or(Value());
  if (!(object.is_object() && has_own(object, name))) {
    if (auto p = get_own_slot(object, name); p && is_callable(*p)) return Completion::normal(std::move(*p));
  }
  if (r.is_undefined() && object.is_object()) {
    if (auto chain = get_own(object, "__ctorchain__"); chain && chain->is_array()) {
      std::vector<Value> members = chain->array_data()->items;
      for (const Value& m : members) {
        if (!m.is_function() && !m.is_object()) continue;
        auto proto = get_own(m, "prototype");
        if (!proto || !proto->is_object()) continue;
        if (auto v = get_own(*proto, name); v && !v->is_undefined()) {
          r = *v;
          break;
        }
      }
    }
    if (r.is_undefined() && is_global_object(vm, object)) r = global_binding(vm, name).value_or(Value());
  }
  // An HTMLCollection's named properties come after its own and inherited
  // members (WebIDL [LegacyOverrideBuiltIns] is not on the interface).
  if (r.is_undefined() && object.is_object() && is_html_collection(*object.props()) && is_public_key(name))
    r = live_collection_named(object, shown_key(name));
  if (r.is_undefined()) {
    // Object.prototype's __proto__ accessor answers for what has no
    // prototype of its own making (the engine keeps it under a script key).
    BuiltinMember m = name == "__proto__" ? builtin_prototype_member(vm, object, script_key(name))
                                          : builtin_prototype_member(vm, object, name);
    if (m.getter.is_heap()) return call_function(vm, m.getter, object, nullptr, 0);
    r = name == "__proto__" ? Value() : std::move(m.data);
  }
  return Completion::normal(std::move(r));
}

namespace {

// An array's "length" write: a whole number from 0 resizes the element
// list; any other value is refused (ECMA-262 ArraySetLength).
Completion write_array_length(const Value& array, const Value& v, bool strict) {
  if (array_write_refused(*array.array_data(), 0, true)) return refused_write(strict, Refusal::ReadOnly, "length", v);
  double n = v.to_number();
  if (!(n >= 0 && std::isfinite(n) && std::trunc(n) == n)) return throw_error("RangeError: Invalid array length");
  if (n > static_cast<double>(kMaxArrayLength)) return throw_error("RangeError: Invalid array length");
  ArrayData& list = *array.array_data();
  std::vector<Value> removed;  // released once the borrow has ended
  WriteBorrow writing(list.borrow);
  auto len = static_cast<size_t>(n);
  if (len < list.items.size()) {
    removed.assign(std::make_move_iterator(list.items.begin() + static_cast<std::ptrdiff_t>(len)),
                   std::make_move_iterator(list.items.end()));
  }
  resize_array_elements(list, len);
  return Completion::normal(v);
}

// Replaces the value at a known position of an own list.
void replace_own_value(const Value& object, size_t at, const Value& v) {
  PropList& p = *object.props();
  Value old;  // released once the borrow has ended
  WriteBorrow writing(p.borrow);
  old = std::move(p.entries[at].second);
  p.entries[at].second = v;
}

// A write that lands on a plain data property: the object holds no accessor,
// proxy key or write mark, and when it lacks the name no prototype passed on
// the way to the first one that holds it has any either (none of them could
// take or refuse the write). Replaces the own value or appends the entry and
// fills the cache; false, having done nothing, for every other write.
bool plain_write(Vm& vm, const Value& object, std::string_view name, const Value& v, std::optional<uint64_t> ic_at) {
  if (is_engine_slot_name(name)) return false;
  PropList& p = *object.props();
  if (p.accessor_listed || p.write_marks) return false;
  PlainLevel own = scan_plain_level(p, name);
  if (own.at) {
    replace_own_value(object, *own.at, v);
    fill_member_cache(vm, ic_at, *own.at);
    return true;
  }
  const PropList* last = &p;
  const Value* level = own.next;
  bool held = false;
  for (int depth = 0; level && depth < 64; ++depth) {
    const PropList& lp = *level->props();
    if (lp.accessor_listed || lp.write_marks) return false;
    PlainLevel found = scan_plain_level(lp, name);
    if (found.at) {
      held = true;
      break;
    }
    last = &lp;
    level = found.next;
  }
  // Past the chain's last list comes Object.prototype, which may hold a
  // setter, a getter or a read-only mark a script gave it.
  if (!held && chain_end_of(*last) == PlainRead::End::Implicit &&
      prototype_may_take_write(vm, Vm::WatchedPrototype::Object, name))
    return false;
  append_property(object, name, v);
  fill_member_cache(vm, ic_at, p.entries.size() - 1);
  return true;
}

// The __proto__ setter (ECMA-262 §20.1.3.8.2): an object or null becomes
// the link through [[SetPrototypeOf]], refusals included; another value
// changes nothing.
Completion write_proto_setter(const Value& object, const Value& v) {
  if (!v.is_null() && !v.is_object_type()) return Completion::normal(v);
  const Value args[2] = {object, v};
  Completion r = object_static_native("setPrototypeOf")(Value(), args, 2);
  return r.thrown ? r : Completion::normal(v);
}

// The write to an Object: proxy, setter, inherited setter, the freeze, seal
// and read-only marks, then the plain write (which fills the cache).
Completion write_object_member(Vm& vm, const Value& object, std::string_view name, const Value& v,
                               std::optional<uint64_t> ic_at, bool strict) {
  if (may_name_typed_array_element(name))
    if (std::optional<Completion> written = typed_array_write(object, Value::from_str(name), v)) return *written;
  if (std::optional<Completion> refused = typed_array_slot_write(object, name, strict))
    return refused->thrown ? *refused : Completion::normal(v);
  if (name.size() == 9 && name == "__proto__" && !is_proxy(object)) return write_proto_setter(object, v);
  if (plain_write(vm, object, name, v, ic_at)) return Completion::normal(v);
  OwnScan own = scan_own(*object.props(), name, true);
  if (own.proxy) {
    Completion r = proxy_set(vm, object, name, v, object);
    if (r.thrown) return r;
    return r.value.to_boolean() ? Completion::normal(v) : refused_write(strict, Refusal::ProxyFalse, name, v);
  }
  if (own.has_accessor && is_accessor_callable(own.accessor)) {
    Completion r = call_function(vm, own.accessor, object, &v, 1);
    return r.thrown ? r : Completion::normal(v);
  }
  // An accessor without a setter refuses the write.
  if (own.other_half_only || (own.has_accessor && own.accessor.is_undefined()))
    return refused_write(strict, Refusal::GetterOnly, name, v);
  if (!own.at) {
    // A live collection's members are its own read-only properties.
    if (is_html_collection(*object.props()) && own_descriptor_of(object, name))
      return refused_write(strict, Refusal::ReadOnly, name, v);
    auto next = get_prototype(object);
    bool held = false;
    for (int depth = 0; next && depth < 64; ++depth) {
      Value cur = std::move(*next);
      if (const Value* s = find_prefixed(cur, "__set_", name); s && is_accessor_callable(*s)) {
        Value setter = *s;
        Completion r = call_function(vm, setter, object, &v, 1);
        return r.thrown ? r : Completion::normal(v);
      }
      // A proxy on the chain takes the write through its traps, with the
      // object as the receiver.
      if (is_proxy_prototype(cur)) {
        Completion r = proxy_set(vm, cur, name, v, object);
        if (r.thrown) return r;
        return r.value.to_boolean() ? Completion::normal(v) : refused_write(strict, Refusal::ProxyFalse, name, v);
      }
      // An inherited read-only data property (or a frozen prototype's)
      // refuses the write (ECMA-262 §10.1.9.2 OrdinarySetWithOwnDescriptor),
      // as strict code hears.
      if (cur.is_object() && cur.props()->write_marks) {
        if (PropertyScan s = scan_property(*cur.props(), name); s.data_at && !s.writable())
          return refused_write(strict, Refusal::ReadOnly, name, v);
      }
      // So does an inherited getter without a setter (step 3.e).
      if (find_prefixed(cur, "__get_", name)) return refused_write(strict, Refusal::GetterOnly, name, v);
      if (has_own(cur, name)) {
        held = true;
        break;
      }
      next = get_prototype(cur);
    }
    if (!held && (prototype_may_take_write(vm, Vm::WatchedPrototype::Object, name) || may_inherit_a_kind_prototype(object)))
      if (std::optional<Completion> taken = builtin_prototype_write(vm, object, name, v, strict)) return std::move(*taken);
  }
  if (own.nonwritable || (own.frozen && own.at)) return refused_write(strict, Refusal::ReadOnly, name, v);
  if (own.frozen || (own.sealed && !own.at)) return refused_write(strict, Refusal::NotExtensible, name, v);
  if (own.at) {
    replace_own_value(object, *own.at, v);
    fill_member_cache(vm, ic_at, *own.at);
    // A mapped index of an arguments object writes its parameter too.
    if (object.props()->write_marks) write_mapped_argument(object, name, v);
    return Completion::normal(v);
  }
  set_property(object, name, v);
  const PropList& p = *object.props();
  if (!p.entries.empty() && p.entries.back().first == name) fill_member_cache(vm, ic_at, p.entries.size() - 1);
  return Completion::normal(v);
}

}  // namespace

// The refusal a function's or an array's marked property list gives a
// write of `name`, if any.
namespace {

bool is_regexp_getter_name(std::string_view name) {
  for (std::string_view getter :
       {"source", "flags", "global", "ignoreCase", "multiline", "dotAll", "sticky", "unicode", "hasIndices"})
    if (name == getter) return true;
  return false;
}

}  // namespace

namespace {

// The setter (or getter alone) a write of `name` to a function meets: its
// own, else one of the classes along its heritage ("__staticbase__", at
// most 64), passing only lists that were given an accessor; none when a
// data property of that name comes first.
std::optional<Completion> static_accessor_write(Vm& vm, const Value& fn, std::string_view name, const Value& v,
                                                bool strict) {
  Value level = fn;
  for (int depth = 0; depth < 64 && level.is_function(); ++depth) {
    const Value& props = level.fn_def()->props;
    if (!props.is_object()) return std::nullopt;
    if (in_accessor_set(props.props())) {
      if (const Value* set = find_prefixed(props, "__set_", name); set && is_callable(*set)) {
        Value setter = *set;
        Completion r = call_function(vm, setter, fn, &v, 1);
        return r.thrown ? r : Completion::normal(v);
      }
      if (find_prefixed(props, "__get_", name)) return refused_write(strict, Refusal::GetterOnly, name, v);
    }
    if (find_prefixed(props, "", name)) return std::nullopt;
    level = get_own(level, "__staticbase__").value_or(Value());
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> marked_list_refusal(const Value& list, std::string_view name) {
  if (!list.is_object() || !list.props()->write_marks) return std::nullopt;
  PropertyScan s = scan_property(*list.props(), name);
  if (s.exists() && !s.accessor() && !s.writable()) return Refusal::ReadOnly;
  if (!s.exists() && !s.extensible()) return Refusal::NotExtensible;
  return std::nullopt;
}

Completion write_member(Vm& vm, const Value& object, std::string_view name, const Value& v,
                        std::optional<uint64_t> ic_at, bool strict) {
  if (object.is_nullish()) return nullish_property_error(object, "set", name);
  if (object.is_object()) return write_object_member(vm, object, name, v, ic_at, strict);
  if (object.is_function()) {
    if (name.size() == 9 && name == "__proto__") return write_proto_setter(object, v);
    // A function's own properties obey the same markers as an object's.
    if (std::optional<Refusal> why = marked_list_refusal(object.fn_def()->props, name))
      return refused_write(strict, *why, name, v);
    // "name" and "length" read from the definition are read-only.
    if (function_key_from_definition(object, name)) return refused_write(strict, Refusal::ReadOnly, name, v);
    // An accessor of the function's or of a class it extends runs with it
    // as this (a static accessor, ECMA-262 §10.1.9.2 OrdinarySetWithOwnDescriptor).
    if (std::optional<Completion> taken = static_accessor_write(vm, object, name, v, strict)) return std::move(*taken);
    // "name" and "length" are left out: a class's static member of that
    // name is put in place by a write once the definition's is deleted.
    if (name != "name" && name != "length" &&
        (prototype_may_take_write(vm, Vm::WatchedPrototype::Function, name) ||
         prototype_may_take_write(vm, Vm::WatchedPrototype::Object, name)) &&
        !has_own(object, name))
      if (std::optional<Completion> taken = builtin_prototype_write(vm, object, name, v, strict)) return std::move(*taken);
    set_property(object, name, v);
    return Completion::normal(v);
  }
  if (object.is_array()) {
    if (name == "length") return write_array_length(object, v, strict);
    // Named properties defined read-only, or a frozen array's, keep their value.
    if (std::optional<Refusal> why = marked_list_refusal(object.array_data()->named, name))
      return refused_write(strict, *why, name, v);
    // So does a setter defined for one; a getter alone refuses the write.
    if (const Value* set = find_prefixed(object.array_data()->named, "__set_", name); set && is_callable(*set)) {
      Value setter = *set;
      Completion r = call_function(vm, setter, object, &v, 1);
      return r.thrown ? r : Completion::normal(v);
    }
    if (find_prefixed(object.array_data()->named, "__get_", name)) return refused_write(strict, Refusal::GetterOnly, name, v);
    if ((prototype_may_take_write(vm, Vm::WatchedPrototype::Array, name) ||
         prototype_may_take_write(vm, Vm::WatchedPrototype::Object, name)) &&
        !array_extra_prop_get(object, name))
      if (std::optional<Completion> taken = builtin_prototype_write(vm, object, name, v, strict)) return std::move(*taken);
    array_extra_prop_set(object, name, v);
    return Completion::normal(v);
  }
  if (object.is_heap_kind(HeapKind::Dom)) {
    // A setter of the element's class runs in place of the element's own write.
    if (std::optional<Value> holder = object.is_window() ? std::nullopt : custom_class_holder(object, name)) {
      if (const Value* set = find_prefixed(*holder, "__set_", name); set && is_callable(*set)) {
        Value setter = *set;
        Completion r = call_function(vm, setter, object, &v, 1);
        return r.thrown ? r : Completion::normal(v);
      }
      if (find_prefixed(*holder, "__get_", name)) return refused_write(strict, Refusal::GetterOnly, name, v);
    }
    if (const DomHooks* hooks = dom_hooks()) {
      Completion r = object.is_window() && hooks->window_write
                         ? hooks->window_write(object.dom_document(), name, v)
                         : hooks->write(object.dom_document(), object.dom_node(), name, v);
      return r.thrown ? r : Completion::normal(v);
    }
    return Completion::normal(v);
  }
  if (object.is_heap_kind(HeapKind::CanvasCtx)) {
    if (const DomHooks* hooks = dom_hooks(); hooks && hooks->canvas_write) hooks->canvas_write(object, name, v);
    return Completion::normal(v);
  }
  if (object.is_heap_kind(HeapKind::Regex)) {
    const Value& props = object.regex()->props;
    if (name == "lastIndex") {
      // Read-only once defined so, or once the RegExp is frozen.
      if (!regexp_last_index_writable(object)) return refused_write(strict, Refusal::ReadOnly, name, v);
      set_regexp_last_index(object, v);
      return Completion::normal(v);
    }
    if (std::optional<Refusal> why = marked_list_refusal(props, name)) return refused_write(strict, *why, name, v);
    // The flags and the source are getters of RegExp.prototype (ECMA-262
    // §22.2.6): a write without an own property of that name is refused.
    if (is_regexp_getter_name(name) && !(props.is_object() && has_own(props, name)))
      return refused_write(strict, Refusal::GetterOnly, name, v);
    set_property(object, name, v);
    return Completion::normal(v);
  }
  // A primitive keeps no properties (ECMA-262 §10.1.9.2, step 2.c): the
  // write is refused, unless its prototype holds a setter for the name;
  // strict code hears the refusal.
  const bool primitive = !object.is_heap() || object.is_str() || object.is_heap_kind(HeapKind::Symbol) ||
                         object.is_heap_kind(HeapKind::BigInt);
  if (primitive) {
    if (const char* owner = kind_prototype_owner(object)) {
      auto ctor = vm.globals.find(owner);
      std::optional<Value> proto = ctor == vm.globals.end() ? std::nullopt : get_own(ctor->second, "prototype");
      if (const Value* set = proto ? find_prefixed(*proto, "__set_", name) : nullptr; set && is_callable(*set)) {
        Value setter = *set;
        Completion r = call_function(vm, setter, object, &v, 1);
        return r.thrown ? r : Completion::normal(v);
      }
    }
    if (strict) {
      const std::string shown = object.is_heap_kind(HeapKind::Symbol) ? std::string("Symbol()") : object.to_string();
      const std::string key(shown_key(name));
      // A string's length and characters are its own, read-only (ECMA-262 §10.4.3).
      const int64_t index = array_index_of_key(key);
      if (object.is_str() && (key == "length" || (index >= 0 && static_cast<size_t>(index) < object.str_data()->chars)))
        return throw_error("TypeError: Cannot assign to read only property '" + key + "' of string '" + shown + "'");
      return throw_error("TypeError: Cannot create property '" + key + "' on " + type_of(object) + " '" + shown + "'");
    }
  }
  return Completion::normal(v);  // other refused writes are silent
}

bool array_prototypes_hold_index(Vm& vm, std::string_view key) {
  return prototype_holds_index(vm, Vm::WatchedPrototype::Array, key) ||
         prototype_holds_index(vm, Vm::WatchedPrototype::Object, key);
}

Completion read_index(Vm& vm, const Value& object, const Value& key) {
  if (object.is_nullish()) return nullish_property_error(object, "read", to_property_key(key));
  if (std::optional<Value> element = typed_array_get_index(object, key)) return Completion::normal(std::move(*element));
  // An Object key (an Array too) names the property its string conversion gives.
  if (key.is_object() || key.is_array()) {
    Completion k = to_primitive(vm, key, "string");
    if (k.thrown) return k;
    return read_index(vm, object, k.value);
  }
  if (object.is_array()) {
    int64_t i = element_index_of(key);
    // A plain list standing for an arguments object answers other keys as
    // the object does.
    if ((i < 0 || static_cast<size_t>(i) >= object.array_data()->items.size()) && is_arguments_list(object))
      return read_index(vm, arguments_object_of_list(object), key);
    if (i >= 0) {
      const ArrayData& data = *object.array_data();
      // A hole reads what an accessor defined there or the prototype chain gives.
      if (static_cast<size_t>(i) < data.items.size() && !array_hole_at(data, static_cast<size_t>(i)))
        return Completion::normal(data.items[static_cast<size_t>(i)]);
      const std::string name = script_property_key(key);
      // Past the end, only an index a script put on Array.prototype or
      // Object.prototype answers.
      if (static_cast<size_t>(i) >= data.items.size() && !array_prototypes_hold_index(vm, name))
        return Completion::normal(Value());
      if (data.named.is_object()) {
        // An accessor defined there: its getter, or undefined without one.
        const PropList& named = *data.named.props();
        if (PropertyScan s = scan_property(named, name); s.accessor()) {
          Value getter = s.get_at ? named.entries[*s.get_at].second : Value();
          if (!is_callable(getter)) return Completion::normal(Value());
          return call_function(vm, getter, object, nullptr, 0);
        }
      }
      return read_member(vm, object, name);
    }
  }
  if (object.is_str()) {
    int64_t i = element_index_of(key);
    if (i >= 0) return Completion::normal(get_index(object, key));
  }
  // An own data index at its own position (an arguments object's elements):
  // read without making its key text.
  if (object.is_object() && key.is_number()) {
    const int64_t i = element_index_of(key);
    if (const Value* own = i >= 0 ? own_index_in_place(*object.props(), static_cast<size_t>(i)) : nullptr)
      return Completion::normal(*own);
  }
  // A live collection's index names its member now (an own property of
  // that name, set by script, still wins).
  if (object.is_object() && is_html_collection(*object.props())) {
    int64_t i = element_index_of(key);
    if (i >= 0 && !has_own(object, script_property_key(key)))
      return Completion::normal(live_collection_member(object, static_cast<uint64_t>(i)));
  }
  return read_member(vm, object, script_property_key(key));
}

Completion write_index(Vm& vm, const Value& object, const Value& key, const Value& v, bool strict) {
  if (object.is_nullish()) return nullish_property_error(object, "set", to_property_key(key));
  if (std::optional<Completion> written = typed_array_write(object, key, v)) return *written;
  if (key.is_object() || key.is_array()) {
    Completion k = to_primitive(vm, key, "string");
    if (k.thrown) return k;
    return write_index(vm, object, k.value, v, strict);
  }
  if (object.is_array()) {
    // Only a valid index (a whole number, or its canonical decimal text)
    // names an element; every other key is a named property.
    int64_t i = element_index_of(key);
    if (i >= 0) {
      ArrayData& list = *object.array_data();
      auto at = static_cast<size_t>(i);
      if (at >= list.items.size() && at >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
      if (array_write_refused(list, at))
        return refused_write(strict, at < list.items.size() ? Refusal::ReadOnly : Refusal::NotExtensible,
                             script_property_key(key), v);
      if (array_hole_at(list, at) && list.named.is_object()) {
        // A hole takes no new element on an array that takes no new
        // properties; an accessor defined there answers the write.
        const PropertyScan s = scan_property(*list.named.props(), script_property_key(key));
        if (!s.extensible()) return refused_write(strict, Refusal::NotExtensible, script_property_key(key), v);
        if (s.accessor()) return write_member(vm, object, script_property_key(key), v, std::nullopt, strict);
      }
      Value old;  // released once the borrow has ended
      WriteBorrow writing(list.borrow);
      // A write past the end leaves holes between the old end and it.
      if (at >= list.items.size()) {
        const size_t end = list.items.size();
        list.items.resize(at + 1);
        mark_array_holes(list, end, at);
      }
      old = std::move(list.items[at]);
      list.items[at] = v;
      fill_array_hole(list, at);
      return Completion::normal(v);
    }
  }
  // Computed names obey what dot writes obey: proxies, setters, the marks.
  return write_member(vm, object, script_property_key(key), v, std::nullopt, strict);
}

Completion delete_member(const Value& proxied, std::string_view name) {
  if (proxied.is_nullish()) return nullish_property_error(proxied, "read", name);
  Value object = proxied;
  while (is_proxy(object)) {
    ProxyTrapCall call = call_proxy_trap(object, "deleteProperty", {key_as_value(name)});
    if (!call.trapped) {
      object = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    bool answer = call.result.value.to_boolean();
    if (answer)
      if (Completion c = check_delete_true(call.target, name); c.thrown) return c;
    return Completion::normal(Value::boolean(answer));
  }
  if (object.is_array()) {
    // "length" is never configurable; an element is unless its markers say
    // otherwise; a deleted one leaves a hole.
    if (name == "length") return Completion::normal(Value::boolean(false));
    ArrayData& data = *object.array_data();
    const Value& named = data.named;
    if (int64_t i = array_index_of_key(name); i >= 0 && static_cast<size_t>(i) < data.items.size()) {
      if (named.is_object() && !scan_property(*named.props(), name).configurable())
        return Completion::normal(Value::boolean(false));
      // The element's attributes, or the accessor held for it, go with it.
      if (named.is_object()) delete_own_property(named, name);
      Value old;  // released once the borrow has ended
      WriteBorrow writing(data.borrow);
      old = std::exchange(data.items[static_cast<size_t>(i)], Value());
      mark_array_holes(data, static_cast<size_t>(i), static_cast<size_t>(i) + 1);
      return Completion::normal(Value::boolean(true));
    }
    if (named.is_object()) return Completion::normal(Value::boolean(delete_own_property(named, name)));
    return Completion::normal(Value::boolean(true));
  }
  // A typed array's element stays; a numeric key past them, or one of its
  // slots, is no own property (ECMA-262 §10.4.5.6).
  if (std::optional<std::optional<OwnDescriptor>> element = typed_array_own_descriptor(object, name))
    return Completion::normal(Value::boolean(!element->has_value()));
  return Completion::normal(Value::boolean(delete_own_property(object, name)));
}

}  // namespace js
