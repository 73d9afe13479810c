#pragma once
// Property attributes as marker entries of an object's own list, the one
// encoding every Object native, Reflect and the interpreter's writes read:
//   "__get_K", "__set_K"   the accessor functions of K
//   "__enum_K"             accessor K is enumerable
//   "__nonenum_K"          K is not enumerable
//   "__nonwritable_K"      data property K is read-only
//   "__noconf_K__"         K is not configurable
//   "__frozen__"           the object is frozen (every property read-only and
//                          non-configurable, no new keys)
//   "__sealed__"           the object takes no new keys
// K is the stored key (a script key keeps its 0xFF mark), so script cannot
// name a marker.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/object.h"
#include "js/value.h"

namespace js {

struct Vm;

// What an own list says about one key, gathered in one pass over it.
struct PropertyScan {
  std::optional<size_t> data_at, get_at, set_at;
  bool enum_mark = false, nonenum = false, nonwritable = false, noconf = false;
  bool frozen = false, sealed = false, proxy = false;
  bool exists() const { return data_at || get_at || set_at; }
  bool accessor() const { return get_at || set_at; }
  bool writable() const { return !nonwritable && !frozen; }
  bool configurable() const { return !noconf && !frozen; }
  bool enumerable() const { return accessor() ? enum_mark || !nonenum : !nonenum; }
  bool extensible() const { return !frozen && !sealed; }
};
PropertyScan scan_property(const PropList& p, std::string_view key);

// A complete own property descriptor.
struct OwnDescriptor {
  bool accessor = false;
  Value value, get, set;
  bool writable = false, enumerable = false, configurable = false;
};
// The descriptor of an own property of any value (ECMA-262 §10.1.5.1 over
// the value's object form), or none.
std::optional<OwnDescriptor> own_descriptor_of(const Value& v, std::string_view key);
// {value, writable, enumerable, configurable} or {get, set, enumerable, configurable}.
Value descriptor_object(const OwnDescriptor& d);

// A descriptor as script gives it: each field may be absent.
struct GivenDescriptor {
  std::optional<Value> value, get, set;
  std::optional<bool> writable, enumerable, configurable;
  bool is_accessor() const { return get.has_value() || set.has_value(); }
  bool is_data() const { return value.has_value() || writable.has_value(); }
};
// SameValue (ECMA-262 §7.2.10).
bool same_value(const Value& a, const Value& b);
// Whether ValidateAndApplyPropertyDescriptor (ECMA-262 §10.1.6.3) lets `d`
// change an existing property described by `current`.
bool change_allowed(const OwnDescriptor& current, const GivenDescriptor& d);
// ToPropertyDescriptor (ECMA-262 §6.2.6.5): the fields are read as script
// reads them (inherited ones and getters too).
Completion read_given_descriptor(Vm& vm, const Value& desc, GivenDescriptor& out);
// [[DefineOwnProperty]] with ValidateAndApplyPropertyDescriptor (ECMA-262
// §10.1.6.3) over the markers; a refused change throws the TypeError
// "Cannot redefine property: K" (a new key on an object that takes none:
// "#<Object> is not extensible"). `throws` false answers false instead.
Completion define_own_property(const Value& o, std::string_view key, const GivenDescriptor& d, bool throws = true);
// CreateDataPropertyOrThrow (ECMA-262 §7.3.7): a written, enumerable,
// configurable data property, or the TypeError of a refused define.
Completion create_data_property_or_throw(const Value& o, std::string_view key, const Value& v);

// The object that holds the named properties of `v` (itself, a function's
// own-property object, made on first use), or none for other values.
std::optional<Value> attribute_holder(const Value& v);
bool is_extensible_value(const Value& v);
// Whether a RegExp's lastIndex may be written: until a define or a freeze
// made it read-only.
bool regexp_last_index_writable(const Value& re);
// A RegExp's lastIndex as script last set it: a whole number from 0 to
// 2^53 - 1 lives in the record, any other value (an object, a fraction, -0,
// a string) beside it under a hidden key, as it was set (ECMA-262 §22.2.3.1:
// lastIndex is an ordinary data property; exec converts it when it reads it).
Value regexp_last_index_value(const Value& re);
void set_regexp_last_index(const Value& re, const Value& v);
// Whether lastIndex holds a value other than a whole number (whose
// conversion may run script).
bool regexp_last_index_is_odd(const Value& re);
// Whether an assignment to element `at` (or, with `length`, to "length") of
// an Array is refused by its markers: read-only, frozen, or past the end of
// an array that takes no new elements.
bool array_write_refused(const ArrayData& data, size_t at, bool length = false);
// [[Delete]]: removes the property with all its markers; false (and
// nothing removed) when it is not configurable.
bool delete_own_property(const Value& v, std::string_view key);
// A function's "name" and "length" are read from its definition until a
// define gives it its own; a delete leaves this mark, after which it has
// neither (ECMA-262 §10.2.9: both are configurable, neither writable).
bool function_key_deleted(const Value& fn, std::string_view key);
// Whether `key` is a function's "name" or "length" still read from its definition.
bool function_key_from_definition(const Value& fn, std::string_view key);
// A function's "prototype" is made by its first read; this makes it now for
// the functions that have one (ECMA-262 §10.2.5 MakeConstructor; arrows and
// async functions have none), before a define, delete or set of it.
void make_function_prototype_own(const Value& v);
// Object.freeze/seal (SetIntegrityLevel) and their tests (TestIntegrityLevel).
void set_integrity_level(const Value& v, bool frozen);
bool test_integrity_level(const Value& v, bool frozen);
void prevent_extensions(const Value& v);

// Integer-like keys first, ascending, the others after them in their order
// (ECMA-262 §10.1.11.1 OrdinaryOwnPropertyKeys).
void order_index_keys_first(std::vector<std::string>& keys);
// The own string keys of a value in order (element indexes first), each
// once, non-enumerable ones included, as stored.
std::vector<std::string> own_string_keys(const Value& v);
// The global object's properties are also the globals script made: its var
// and function declarations and the names its assignments bound (a let,
// const or class binds none), added to `keys` in the order they were made.
void add_script_made_global_keys(const Value& v, std::vector<std::string>& keys);
// The own symbol keys ("@@" keys that name script symbols) of an Object.
std::vector<std::string> own_symbol_keys(const Value& v);

// ToPropertyKey (ECMA-262 §7.1.19): an object key converts through its
// toString/valueOf (script runs); the result is the stored key text.
Completion property_key_from(const Value& key, std::string& out);

// The operations as a proxy answers them: through its handler's trap, else
// on its target (ECMA-262 §10.5). Plain values answer as above.
Completion get_own_property(const Value& o, std::string_view key, std::optional<OwnDescriptor>& out);
// [[GetPrototypeOf]] as Object.getPrototypeOf answers it (an object or null),
// a proxy's trap and its invariant check included.
Completion prototype_of(const Value& o);
// [[IsExtensible]] (`prevent` false) or [[PreventExtensions]] as a boolean.
Completion extensibility_of(const Value& o, bool prevent);
// Own keys, strings then symbols, as stored.
Completion own_property_keys(const Value& o, std::vector<std::string>& out);
// EnumerableOwnProperties' keys (ECMA-262 §7.3.23): the own enumerable
// string keys in order, a proxy's through its ownKeys and
// getOwnPropertyDescriptor traps.
Completion enumerable_own_keys_of(const Value& o, std::vector<std::string>& out);
// IsArray (ECMA-262 §7.2.2): an Array, or a proxy whose target is one; a
// revoked proxy on the way throws TypeError.
Completion is_array_seen_through(const Value& v, bool& out);
// LengthOfArrayLike (ECMA-262 §7.3.18): ToLength of "length" as script reads
// it; past the engine's array limit a RangeError.
Completion length_of_array_like(Vm& vm, const Value& o, size_t& out);
// The same without the array limit: ToLength's 0 to 2^53 - 1, for the
// methods that walk an array-like without building a list of it.
Completion length_of_any_array_like(Vm& vm, const Value& o, uint64_t& out);
// OrdinaryGet and OrdinarySet (ECMA-262 §10.1.8.1, §10.1.9.2) of `target`
// with a receiver other than it: accessors run with the receiver as this,
// and a data write defines the property on the receiver (through its traps
// when it is a proxy). The set answers whether the write was taken.
Completion ordinary_get_with_receiver(Vm& vm, const Value& target, std::string_view key, const Value& receiver);
Completion ordinary_set_with_receiver(Vm& vm, const Value& target, std::string_view key, const Value& v,
                                      const Value& receiver);
// The key as a script value: a symbol for an "@@" key, else its shown text.
Value key_as_value(std::string_view stored);
// A descriptor object holding only the fields given.
Value given_descriptor_object(const GivenDescriptor& d);

// Whether `key` names a String wrapper's "length" or one of its characters:
// own, read-only, not configurable (ECMA-262 §10.4.3).
bool is_string_wrapper_own_key(const Value& o, std::string_view key);

// The wrapper object of a primitive (ToObject): "__primitive__" and "__class__".
Value box_primitive(const Value& v);

}  // namespace js
