// The language's constructor and namespace objects of a realm: their
// members in the order scripts see them, and the natives behind the calls.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "base/utf8.h"
#include "js/iteration.h"
#include "js/number_text.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/date.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "builtins/argument_conversions.h"
#include "builtins/array_from_async.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "builtins/prototype_members.h"
#include "interp/member_access.h"
#include "realm/global_natives.h"

namespace js {

namespace {

using Pairs = std::vector<std::pair<std::string, Value>>;

Value native(NativeFn fn) { return Value::new_native(fn); }
Value proto_of_kind(const char* kind) { return Value::object_from_pairs({{"__proto_kind__", Value::from_str(kind)}}); }

// ECMA-262 §22.1.2.1: each argument is a UTF-16 code unit; a surrogate
// pair makes one scalar value and a lone surrogate (which a UTF-8 text
// cannot hold) becomes U+FFFD.
Completion string_from_char_code(const Value&, const Value* args, size_t argc) {
  // ToUint16 of every argument first, in order (§7.1.9): valueOf may throw.
  std::vector<char32_t> units(argc);
  for (size_t i = 0; i < argc; ++i) {
    double d = 0;
    if (std::optional<Completion> failed = number_of_arg(args[i], d)) return *failed;
    units[i] = std::isfinite(d) ? static_cast<char32_t>(std::fmod(std::trunc(d), 65536.0) + (d < 0 ? 65536.0 : 0.0)) & 0xFFFF
                                : 0;
  }
  std::string out;
  for (size_t i = 0; i < argc; ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < argc) {
      const char32_t low = units[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        base::utf8_append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    base::utf8_append(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

Completion string_from_code_point(const Value&, const Value* args, size_t argc) {
  std::string out;
  for (size_t i = 0; i < argc; ++i) {
    const double n = args[i].to_number();
    if (!(n >= 0 && n <= 0x10FFFF) || n != std::floor(n))
      return throw_error("RangeError: Invalid code point " + args[i].to_string());
    const auto cp = static_cast<char32_t>(n);
    base::utf8_append(out, cp >= 0xD800 && cp <= 0xDFFF ? char32_t{0xFFFD} : cp);
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

// A number's text (ECMA-262 §6.1.6.1.20 Number::toString) as a string
// value: ASCII, one character a byte, so its record needs no scan.
Value number_text_value(double n) {
  char digits[kNumberTextMax];
  const size_t length = number_to_chars(n, digits);
  return Value::from_rc_str(make_rc<StrData>(std::string(digits, length), true, length));
}

Completion string_call(const Value&, const Value* args, size_t argc) {
  if (!argc) return Completion::normal(Value::from_str(""));
  if (args[0].is_number()) return Completion::normal(number_text_value(args[0].as_number()));
  if (args[0].is_heap_kind(HeapKind::Symbol)) return Completion::normal(Value::from_string(args[0].to_string()));
  if (Vm* vm = current_vm(); vm && args[0].is_object()) return coerce_to_string(*vm, args[0]);
  return Completion::normal(Value::from_string(primitive_of(args[0]).to_string()));
}
Completion number_call(const Value&, const Value* args, size_t argc) {
  if (!argc) return Completion::normal(Value::number(0));
  // A BigInt converts by its value here (ECMA-262 §21.1.1.1), not through ToNumber.
  if (args[0].is_heap_kind(HeapKind::BigInt)) return Completion::normal(Value::number(args[0].to_number()));
  Completion c = to_number_value(args[0]);
  // Every NaN is the one canonical NaN.
  if (!c.thrown && c.value.is_number() && std::isnan(c.value.as_number())) c.value = Value::number(NAN);
  return c;
}
Completion boolean_call(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(argc && args[0].to_boolean()));
}
// `new Number(v)`, `new String(v)`, `new Boolean(v)`: the converted value in
// a wrapper object (ECMA-262 §21.1.1.1 step 4, §22.1.1.1, §20.3.1.1).
Completion boxed(Completion converted) {
  if (converted.thrown) return converted;
  return Completion::normal(box_primitive(converted.value));
}
Completion number_construct(const Value& self, const Value* args, size_t argc) {
  return boxed(number_call(self, args, argc));
}
Completion string_construct(const Value& self, const Value* args, size_t argc) {
  // A symbol has no implicit text (ECMA-262 §22.1.1.1 step 2 applies to calls only).
  if (argc && args[0].is_heap_kind(HeapKind::Symbol))
    return throw_error("TypeError: Cannot convert a Symbol value to a string");
  return boxed(string_call(self, args, argc));
}
Completion boolean_construct(const Value& self, const Value* args, size_t argc) {
  return boxed(boolean_call(self, args, argc));
}
// Symbol([description]) (ECMA-262 §20.4.1.1): the description through
// ToString, none for undefined; `new Symbol()` is refused.
Completion symbol_call(const Value&, const Value* args, size_t argc) {
  thread_local uint64_t counter = 0;
  std::string key = "@@sym:" + std::to_string(++counter) + ":";
  if (argc && !args[0].is_undefined()) {
    std::string description;
    if (std::optional<Completion> failed = text_of_arg(args[0], description)) return *failed;
    key += description;
  }
  return Completion::normal(Value::new_symbol_from_str(key));
}
Completion symbol_construct(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Symbol is not a constructor");
}
// thisSymbolValue (ECMA-262 §20.4.3): a symbol or a Symbol wrapper, else a
// TypeError naming the method.
std::optional<Completion> this_symbol_value(const Value& self, std::string_view method, Value& out) {
  if (self.is_heap_kind(HeapKind::Symbol)) out = self;
  else if (auto p = self.is_object() ? get_own(self, "__primitive__") : std::nullopt;
           p && p->is_heap_kind(HeapKind::Symbol))
    out = *p;
  else
    return throw_error("TypeError: Symbol.prototype." + std::string(method) + " requires that 'this' be a Symbol");
  return std::nullopt;
}
Completion symbol_proto_to_string(const Value& self, const Value*, size_t) {
  Value sym;
  if (std::optional<Completion> failed = this_symbol_value(self, "toString", sym)) return *failed;
  return Completion::normal(Value::from_string(sym.to_string()));
}
Completion symbol_proto_value_of(const Value& self, const Value*, size_t) {
  Value sym;
  if (std::optional<Completion> failed = this_symbol_value(self, "valueOf", sym)) return *failed;
  return Completion::normal(sym);
}
Completion symbol_proto_to_primitive(const Value& self, const Value*, size_t) {
  Value sym;
  if (std::optional<Completion> failed = this_symbol_value(self, "[Symbol.toPrimitive]", sym)) return *failed;
  return Completion::normal(sym);
}
Completion symbol_proto_description(const Value& self, const Value*, size_t) {
  Value sym;
  if (std::optional<Completion> failed = this_symbol_value(self, "description", sym)) return *failed;
  return Completion::normal(get_member(sym, "description"));
}
// IsArray sees through proxies (ECMA-262 §7.2.2).
Completion array_is_array(const Value&, const Value* args, size_t argc) {
  bool is_array = false;
  if (Completion c = is_array_seen_through(arg_at(args, argc, 0), is_array); c.thrown) return c;
  return Completion::normal(Value::boolean(is_array));
}
// Array.of (ECMA-262 §23.1.2.3): a constructor receiver other than Array
// makes the result, which gets each item by CreateDataPropertyOrThrow and
// then its "length".
Completion array_of(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const bool own_array = !is_constructor(self) || (self.is_object() && has_own(self, "__intrinsic_array__"));
  if (!vm || own_array) return Completion::normal(Value::new_array(std::vector<Value>(args, args + argc)));
  const Value count = Value::number(static_cast<double>(argc));
  Completion made = construct(*vm, self, &count, 1, "this");
  if (made.thrown) return made;
  for (size_t k = 0; k < argc; ++k)
    if (Completion c = create_data_property_or_throw(made.value, std::to_string(k), args[k]); c.thrown) return c;
  if (Completion c = write_member(*vm, made.value, "length", count, std::nullopt, true); c.thrown) return c;
  return made;
}
Completion array_construct(const Value&, const Value* args, size_t argc) {
  if (argc == 1 && args[0].is_number()) {
    double n = args[0].as_number();
    // ECMA-262 §23.1.1.1 step 5: a length that is not a uint32 is refused,
    // and so is one past the engine's element limit, before anything is made.
    if (!(n >= 0 && n <= static_cast<double>(kMaxArrayLength)) || std::trunc(n) != n)
      return throw_error("RangeError: Invalid array length");
    // Its positions are holes until something is written there.
    Value made = Value::new_array(std::vector<Value>(static_cast<size_t>(n)));
    mark_array_holes(*made.array_data(), 0, static_cast<size_t>(n));
    return Completion::normal(std::move(made));
  }
  return Completion::normal(Value::new_array(std::vector<Value>(args, args + argc)));
}
// The Function constructor as a native.
Completion function_construct(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return construct_dynamic_function(*vm, args, argc);
}

// A binding made so far, shared; else a fresh native of the same function.
Value shared_or_fresh(const GlobalBindings& built, std::string_view name, NativeFn fn) {
  if (auto it = built.find(name); it != built.end()) return it->second;
  return native(fn);
}

}  // namespace

Value make_global_object(const GlobalBindings&) { return Value::new_object(); }

Value make_this_global(const GlobalBindings& built) {
  if (auto it = built.find("globalThis"); it != built.end()) return it->second;
  return Value::new_object();
}

Value make_nan_global(const GlobalBindings&) { return Value::number(NAN); }
Value make_infinity_global(const GlobalBindings&) { return Value::number(INFINITY); }
Value make_undefined_global(const GlobalBindings&) { return Value(); }
Value make_false_global(const GlobalBindings&) { return Value::boolean(false); }

namespace {

// Marks a constructor's members as the standard has them: `fixed` ones
// (constants, well-known symbols, "prototype") neither writable,
// enumerable nor configurable, the others (methods) not enumerable.
void mark_members(Pairs& pairs, std::initializer_list<std::string_view> fixed) {
  const size_t members = pairs.size();
  for (size_t i = 0; i < members; ++i) {
    const std::string key = pairs[i].first;
    if (key.starts_with("__")) continue;
    pairs.emplace_back("__nonenum_" + key, Value::boolean(true));
    if (std::find(fixed.begin(), fixed.end(), key) == fixed.end()) continue;
    pairs.emplace_back("__nonwritable_" + key, Value::boolean(true));
    pairs.emplace_back("__noconf_" + key + "__", Value::boolean(true));
  }
}

}  // namespace

Value make_symbol_object(const GlobalBindings&) {
  Pairs pairs;
  // The well-known symbols (ECMA-262 §20.4.2), each a fixed member.
  for (const char* name : {"toPrimitive", "iterator", "asyncIterator", "hasInstance", "toStringTag", "match",
                           "matchAll", "replace", "search", "split", "species", "isConcatSpreadable", "unscopables"})
    pairs.emplace_back(name, Value::new_symbol_from_str(std::string("@@") + name));
  // Symbol.prototype (ECMA-262 §20.4.3): its methods not enumerable, the
  // @@toPrimitive method and the tag not writable, the description a getter.
  Value prototype = Value::object_from_pairs({
      {"__proto_kind__", Value::from_str("symbol")},
      {"toString", named_native(symbol_proto_to_string, "toString", 0)},
      {"valueOf", named_native(symbol_proto_value_of, "valueOf", 0)},
      {"@@toPrimitive", named_native(symbol_proto_to_primitive, "[Symbol.toPrimitive]", 1)},
      {"@@toStringTag", Value::from_str("Symbol")},
      {"__get_description", named_native(symbol_proto_description, "get description", 0)},
      {"__nonenum_toString", Value::boolean(true)},
      {"__nonenum_valueOf", Value::boolean(true)},
      {"__nonenum_@@toPrimitive", Value::boolean(true)},
      {"__nonwritable_@@toPrimitive", Value::boolean(true)},
      {"__nonenum_@@toStringTag", Value::boolean(true)},
      {"__nonwritable_@@toStringTag", Value::boolean(true)},
  });
  pairs.emplace_back("prototype", std::move(prototype));
  pairs.emplace_back("for", named_native(symbol_for, "for", 1));
  pairs.emplace_back("keyFor", named_native(symbol_key_for, "keyFor", 1));
  pairs.emplace_back("__call__", native(symbol_call));
  pairs.emplace_back("__construct__", native(symbol_construct));
  mark_members(pairs, {"toPrimitive", "iterator", "asyncIterator", "hasInstance", "toStringTag", "match", "matchAll",
                       "replace", "search", "split", "species", "isConcatSpreadable", "unscopables", "prototype"});
  return Value::object_from_pairs(std::move(pairs));
}

// The prototype of a kind with its built-in methods as own members.
Value kind_prototype_with_members(const char* kind, const Value& probe, std::span<const std::string_view> names) {
  Value proto = proto_of_kind(kind);
  install_prototype_members(proto, probe, names);
  return proto;
}

Value make_string_constructor(const GlobalBindings&) {
  // The statics are not enumerable, the prototype fixed (ECMA-262 §22.1.2).
  Pairs pairs{
      {"prototype", kind_prototype_with_members("string", Value::from_str(""), string_prototype_member_names())},
      {"fromCharCode", native(string_from_char_code)},
      {"fromCodePoint", native(string_from_code_point)},
      {"raw", native(string_raw_native)},
      {"__strctor__", Value::boolean(true)},
      {"__call__", native(string_call)},
      {"__construct__", native(string_construct)},
  };
  mark_members(pairs, {"prototype"});
  return Value::object_from_pairs(std::move(pairs));
}

Value make_number_constructor(const GlobalBindings& built) {
  // Number.prototype (ECMA-262 §21.1.3) holds its methods as own,
  // non-enumerable members; a number reads the same functions.
  Pairs methods{{"__proto_kind__", Value::from_str("number")}};
  for (const char* name : {"toExponential", "toFixed", "toPrecision", "toString", "valueOf"})
    methods.emplace_back(name, number_format_native(name));
  methods.emplace_back("toLocaleString", number_method_native("toLocaleString"));
  mark_members(methods, {});
  Pairs pairs{
      {"prototype", Value::object_from_pairs(std::move(methods))},
      {"POSITIVE_INFINITY", Value::number(INFINITY)},
      {"NEGATIVE_INFINITY", Value::number(-INFINITY)},
      {"MAX_VALUE", Value::number(1.7976931348623157e308)},
      {"MIN_VALUE", Value::number(5e-324)},
      {"NaN", Value::number(NAN)},
      {"EPSILON", Value::number(2.220446049250313e-16)},
      {"MAX_SAFE_INTEGER", Value::number(9007199254740991.0)},
      {"MIN_SAFE_INTEGER", Value::number(-9007199254740991.0)},
      {"isNaN", native(number_is_nan_native)},
      {"isFinite", native(number_is_finite_native)},
      {"isInteger", native(number_is_integer_native)},
      {"isSafeInteger", native(number_is_safe_integer_native)},
      {"parseFloat", shared_or_fresh(built, "parseFloat", parse_float_native)},
      {"parseInt", shared_or_fresh(built, "parseInt", parse_int_native)},
      {"__call__", native(number_call)},
      {"__construct__", native(number_construct)},
  };
  mark_members(pairs, {"prototype", "POSITIVE_INFINITY", "NEGATIVE_INFINITY", "MAX_VALUE", "MIN_VALUE", "NaN",
                       "EPSILON", "MAX_SAFE_INTEGER", "MIN_SAFE_INTEGER"});
  return Value::object_from_pairs(std::move(pairs));
}

Value make_boolean_constructor(const GlobalBindings&) {
  // Boolean.prototype (ECMA-262 §20.3.3) is itself a Boolean of value false;
  // its two methods are not enumerable.
  Value prototype = Value::object_from_pairs({{"__proto_kind__", Value::from_str("boolean")},
                                              {"toString", boolean_method_native("toString")},
                                              {"valueOf", boolean_method_native("valueOf")},
                                              {"__nonenum_toString", Value::boolean(true)},
                                              {"__nonenum_valueOf", Value::boolean(true)}});
  return Value::object_from_pairs({{"prototype", prototype},
                                   {"__call__", native(boolean_call)},
                                   {"__construct__", native(boolean_construct)}});
}

Value make_array_constructor(const GlobalBindings&) {
  // Array.prototype is an Array of length 0 (ECMA-262 §23.1.3): its length
  // is written, neither enumerable nor configurable.
  Value prototype = kind_prototype_with_members("array", Value::new_array({}), array_prototype_member_names());
  define_data_property(prototype, "length", Value::number(0), false, false);
  set_property(prototype, "__noconf_length__", Value::boolean(true));
  // Array.prototype[@@unscopables] (ECMA-262 §23.1.3.41): a null-prototype
  // object naming the methods a `with` statement does not bind; read-only.
  Pairs unscopables = {{"__proto_override__", Value::null()}};
  for (const char* name : {"at", "copyWithin", "entries", "fill", "find", "findIndex", "findLast", "findLastIndex",
                           "flat", "flatMap", "includes", "keys", "toReversed", "toSorted", "toSpliced", "values"})
    unscopables.emplace_back(name, Value::boolean(true));
  define_data_property(prototype, "@@unscopables", Value::object_from_pairs(std::move(unscopables)), false, true);
  return Value::object_from_pairs({
      {"prototype", prototype},
      {"isArray", named_native(array_is_array, "isArray", 1)},
      {"from", Value::new_intrinsic(IntrinsicId::ArrayFrom)},
      {"fromAsync", array_from_async_native()},
      {"of", named_native(array_of, "of", 0)},
      // The statics are written and configurable, not enumerable (ECMA-262 §18).
      {"__nonenum_isArray", Value::boolean(true)},
      {"__nonenum_from", Value::boolean(true)},
      {"__nonenum_fromAsync", Value::boolean(true)},
      {"__nonenum_of", Value::boolean(true)},
      // Called as a function it constructs too; "__call__" is what calls and
      // `Array.call`/`Array.apply` look for.
      {"__call__", native(array_construct)},
      {"__construct__", native(array_construct)},
      // get Array[@@species] answers Array (ECMA-262 §23.1.2.5); the mark
      // tells ArraySpeciesCreate that a result is a new Array.
      {"__species_self__", Value::boolean(true)},
      {"__intrinsic_array__", Value::boolean(true)},
  });
}

Value make_object_constructor(const GlobalBindings&) {
  auto statik = [](const char* name) { return object_static_value(name); };
  Pairs pairs;
  pairs.emplace_back("keys", Value::new_intrinsic(IntrinsicId::ObjectKeys));
  pairs.emplace_back("values", Value::new_intrinsic(IntrinsicId::ObjectValues));
  pairs.emplace_back("entries", Value::new_intrinsic(IntrinsicId::ObjectEntries));
  for (const char* name : {"getOwnPropertyNames", "assign", "getPrototypeOf", "setPrototypeOf"})
    pairs.emplace_back(name, statik(name));
  // Object.prototype's methods are not enumerable (ECMA-262 §20.1.3).
  Pairs prototype = {{"toString", named_native(object_prototype_to_string, "toString", 0)},
                     {"hasOwnProperty", named_native(native_has_own_property, "hasOwnProperty", 1)},
                     {"__nonenum_toString", Value::boolean(true)},
                     {"__nonenum_hasOwnProperty", Value::boolean(true)}};
  add_legacy_accessor_methods(prototype);
  // Its other methods, the natives every object's member reads fall back on.
  for (const char* name : {"valueOf", "isPrototypeOf", "propertyIsEnumerable", "toLocaleString"}) {
    prototype.emplace_back(name, object_prototype_native(name));
    prototype.emplace_back(std::string("__nonenum_") + name, Value::boolean(true));
  }
  pairs.emplace_back("prototype", Value::object_from_pairs(std::move(prototype)));
  for (const char* name : {"fromEntries", "create", "freeze", "isFrozen", "seal", "isSealed", "isExtensible",
                           "preventExtensions"})
    pairs.emplace_back(name, statik(name));
  pairs.emplace_back("groupBy", Value::new_intrinsic(IntrinsicId::GroupBy));
  for (const char* name : {"hasOwn", "is", "getOwnPropertySymbols", "getOwnPropertyDescriptor",
                           "getOwnPropertyDescriptors", "defineProperties", "defineProperty"})
    pairs.emplace_back(name, statik(name));
  // Called as a function it converts as `new` does; class lowerings reach a
  // parent `Object` through `Object.call`, which "__call__" answers.
  pairs.emplace_back("__call__", native(object_static_native("__construct__")));
  pairs.emplace_back("__construct__", native(object_static_native("__construct__")));
  // The constructor's members are not enumerable (ECMA-262 §20.1.2).
  size_t members = pairs.size() - 2;
  for (size_t i = 0; i < members; ++i) pairs.emplace_back("__nonenum_" + pairs[i].first, Value::boolean(true));
  return Value::object_from_pairs(std::move(pairs));
}

Value make_function_constructor(const GlobalBindings&) {
  return Value::object_from_pairs({
      {"__fnctor__", Value::boolean(true)},
      {"__call__", native(function_construct)},
      {"__construct__", native(function_construct)},
      // Function.prototype's own "length" 0 and "name" "" are read-only,
      // not enumerable and configurable (ECMA-262 §20.2.3).
      {"prototype", Value::object_from_pairs({{"call", Value::new_intrinsic(IntrinsicId::FnCall)},
                                              {"apply", Value::new_intrinsic(IntrinsicId::FnApply)},
                                              {"bind", Value::new_intrinsic(IntrinsicId::FnBind)},
                                              {"toString", function_to_string_native()},
                                              {"__nonenum_call", Value::boolean(true)},
                                              {"__nonenum_apply", Value::boolean(true)},
                                              {"__nonenum_bind", Value::boolean(true)},
                                              {"__nonenum_toString", Value::boolean(true)},
                                              {"length", Value::number(0)},
                                              {"name", Value::from_str("")},
                                              {"__nonenum_length", Value::boolean(true)},
                                              {"__nonwritable_length", Value::boolean(true)},
                                              {"__nonenum_name", Value::boolean(true)},
                                              {"__nonwritable_name", Value::boolean(true)}})},
  });
}

// Iterator is abstract (ECMA-262 §27.1.3.1): `new Iterator()` is refused,
// while a subclass's constructor reaches it through Iterator.call/apply,
// which "__call__" answers without doing anything.
Completion iterator_call(const Value&, const Value*, size_t) { return Completion::normal(Value()); }
Completion iterator_construct(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Abstract class Iterator not directly constructable");
}

// `super()` of an Iterator subclass: NewTarget is not Iterator, so the new
// object stays an ordinary one (ECMA-262 §27.1.3.1 step 2).
Completion iterator_construct_into(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

Value make_iterator_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"from", Value::new_intrinsic(IntrinsicId::IterFrom)},
                                   {"__nonenum_from", Value::boolean(true)},
                                   {"concat", named_native(iterator_concat_native, "concat", 0)},
                                   {"__nonenum_concat", Value::boolean(true)},
                                   {"prototype", shared_iterator_prototype()},
                                   {"__call__", native(iterator_call)},
                                   {"__construct__", native(iterator_construct)},
                                   {"__construct_into__", native(iterator_construct_into)}});
}

Value make_reflect_object(const GlobalBindings&) {
  Pairs pairs;
  for (const char* name : {"get", "has", "ownKeys"}) pairs.emplace_back(name, reflect_member(name));
  pairs.emplace_back("construct", Value::new_intrinsic(IntrinsicId::ReflectConstruct));
  for (const char* name : {"apply", "set", "defineProperty", "getOwnPropertyDescriptor", "deleteProperty",
                           "getPrototypeOf", "setPrototypeOf", "isExtensible", "preventExtensions"})
    pairs.emplace_back(name, reflect_member(name));
  // Its methods are not enumerable and it carries its tag (ECMA-262 §28.1).
  size_t members = pairs.size();
  for (size_t i = 0; i < members; ++i) pairs.emplace_back("__nonenum_" + pairs[i].first, Value::boolean(true));
  pairs.emplace_back("@@toStringTag", Value::from_str("Reflect"));
  pairs.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  pairs.emplace_back("__nonwritable_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(pairs));
}

Value make_proxy_constructor(const GlobalBindings&) {
  // The constructor has no "prototype" (ECMA-262 §28.2.2); revocable is not enumerable.
  return Value::object_from_pairs({{"__construct__", native(proxy_construct_native)},
                                   {"revocable", named_native(proxy_revocable_native, "revocable", 2)},
                                   {"__nonenum_revocable", Value::boolean(true)},
                                   {"__call__", native(proxy_call_native)}});
}

Value make_date_constructor(const GlobalBindings&) {
  Value proto = make_date_prototype();
  Value ctor = Value::object_from_pairs({
      {"now", named_native(date_now_native, "now", 0)},
      {"UTC", named_native(date_utc_native, "UTC", 7)},
      {"parse", named_native(date_parse_native, "parse", 1)},
      {"prototype", proto},
      {"__call__", native(date_call_native)},
      {"__construct__", native(date_construct_native)},
      {"__nonenum_now", Value::boolean(true)},
      {"__nonenum_UTC", Value::boolean(true)},
      {"__nonenum_parse", Value::boolean(true)},
      {"__nonenum_prototype", Value::boolean(true)},
  });
  define_data_property(proto, "constructor", ctor, false, false);
  return ctor;
}

}  // namespace js
