// Object.defineProperty and its relatives: descriptors over property lists,
// with the flags kept as hidden marker entries ("__nonwritable_k",
// "__nonenum_k", "__noconf_k__") and accessors as "__get_k"/"__set_k".
#include <algorithm>
#include <cmath>

#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

bool is_object_like(const Value& v) { return v.is_object() || v.is_array() || v.is_function(); }

// The marks for key "a" are "__nonwritable_a", "__nonenum_a" and "__noconf_a__". Setting and
// testing the configurable mark must both go through here, or the suffix is missed.
std::string flag_key(const char* marker, const std::string& key) {
  // The configurable mark ends with "__" so that it stays an engine key.
  if (std::string_view(marker) == "__noconf_") return marker + key + "__";
  return marker + key;
}

// A mark's presence means the attribute is false and its absence true, so a property without marks
// is writable, enumerable and configurable.
void set_flag(const Value& o, const char* marker, const std::string& key, bool off) {
  std::string k = flag_key(marker, key);
  if (off) set_property(o, k, Value::boolean(true));
  else delete_property(o, k);
}

// Nothing is distinct from false: define_one leaves an existing property's flag alone when the
// descriptor omits the attribute.
std::optional<bool> descriptor_flag(const Value& desc, const char* name) {
  auto v = get_own_slot(desc, name);
  if (!v) return std::nullopt;
  return v->to_boolean();
}

// Checks the descriptor and the existing property before it writes, so a throw leaves the object
// as it was. An array then stores an element and returns; other objects store the value or
// accessors, and the flags after that.
Completion define_one(const Value& o, const std::string& key, const Value& desc) {
  if (!desc.is_object()) return throw_error("TypeError: Property description must be an object");
  auto getter = get_own_slot(desc, "get");
  auto setter = get_own_slot(desc, "set");
  auto value = get_own_slot(desc, "value");
  if ((getter || setter) && (value || get_own_slot(desc, "writable")))
    return throw_error("TypeError: Invalid property descriptor. Cannot both specify accessors and a value or writable attribute");
  // Taken before the writes below, since the defaults depend on it. An accessor has no entry under
  // its plain key, so its two hidden keys are looked up as well.
  bool existed = has_own(o, key) || has_own(o, "__get_" + key) || has_own(o, "__set_" + key);
  if (existed && has_own(o, flag_key("__noconf_", key))) {
    // A non-configurable property only accepts a value when it is writable.
    if (getter || setter || has_own(o, "__nonwritable_" + key)) {
      auto current = get_own(o, key);
      // Restating the held value is accepted without a write: a fixed, read-only 1 takes {value:
      // 1} and refuses {value: 2}.
      if (!getter && !setter && value && current && strict_equals(*current, *value)) return Completion::normal(o);
      return throw_error("TypeError: Cannot redefine property: " + key);
    }
  }
  if (o.is_array()) {
    int64_t i = -1;
    // Fewer than ten digits keeps stoll in range and the index at 999999999 or below; -1 stands
    // for a key that is no index.
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos && key.size() < 10) i = std::stoll(key);
    auto& items = o.array_data()->items;
    if (i >= 0 && value) {
      // Defining index 5 on two items grows the list to six, with default Values at 2 to 4.
      if (static_cast<size_t>(i) >= items.size()) items.resize(static_cast<size_t>(i) + 1);
      items[static_cast<size_t>(i)] = *value;
    }
    return Completion::normal(o);
  }
  if (getter || setter) {
    delete_property(o, key);
    // Just the halves the descriptor gives are replaced, so defining a setter later keeps the
    // earlier getter.
    if (getter) set_property(o, "__get_" + key, *getter);
    if (setter) set_property(o, "__set_" + key, *setter);
    delete_property(o, "__nonwritable_" + key);
  } else {
    if (value) set_property(o, key, *value);
    else if (!existed) set_property(o, key, Value());
    auto writable = descriptor_flag(desc, "writable");
    // An omitted attribute is false on a new property and unchanged on an old one. {value: 1} on a
    // new key therefore sets all three marks.
    if (writable) set_flag(o, "__nonwritable_", key, !*writable);
    else if (!existed) set_flag(o, "__nonwritable_", key, true);
  }
  auto enumerable = descriptor_flag(desc, "enumerable");
  if (enumerable) set_flag(o, "__nonenum_", key, !*enumerable);
  else if (!existed) set_flag(o, "__nonenum_", key, true);
  auto configurable = descriptor_flag(desc, "configurable");
  if (configurable) set_flag(o, "__noconf_", key, !*configurable);
  else if (!existed) set_flag(o, "__noconf_", key, true);
  return Completion::normal(o);
}

Completion g_define_property(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (!is_object_like(o)) return throw_error("TypeError: Object.defineProperty called on non-object");
  return define_one(o, script_property_key(arg_at(args, argc, 1)), arg_at(args, argc, 2));
}

Completion g_define_properties(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (!is_object_like(o)) return throw_error("TypeError: Object.defineProperties called on non-object");
  const Value& descs = arg_at(args, argc, 1);
  if (!descs.is_object()) return Completion::normal(o);
  // A copy, because define_one may write to this same list when the descriptors object is also the
  // target. A throw part-way keeps the properties already defined.
  auto entries = descs.props()->entries;
  for (auto& [k, d] : entries) {
    if (!is_public_key(k)) continue;
    Completion r = define_one(o, k, d);
    if (r.thrown) return r;
  }
  return Completion::normal(o);
}

// The head holds the value, or the get and set pair, and stays first; an accessor's descriptor has
// no writable entry.
Value flags_descriptor(std::vector<std::pair<std::string, Value>> head, bool writable, bool enumerable,
                       bool configurable, bool accessor) {
  if (!accessor) head.emplace_back("writable", Value::boolean(writable));
  head.emplace_back("enumerable", Value::boolean(enumerable));
  head.emplace_back("configurable", Value::boolean(configurable));
  return Value::object_from_pairs(std::move(head));
}

Completion g_get_own_property_descriptor(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (o.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  std::string key = script_property_key(arg_at(args, argc, 1));
  if (o.is_array()) {
    const auto& items = o.array_data()->items;
    if (key == "length")
      return Completion::normal(
          flags_descriptor({{"value", Value::number(static_cast<double>(items.size()))}}, true, false, false, false));
    // Comparing text keeps to the canonical spelling: "1" finds the second item, "01" finds none.
    for (size_t i = 0; i < items.size(); ++i)
      if (std::to_string(i) == key) return Completion::normal(flags_descriptor({{"value", items[i]}}, true, true, true, false));
    return Completion::normal(Value());
  }
  // A function's name and length are answered through get_member when no own entry exists, so an
  // own entry takes precedence.
  if (o.is_function() && !has_own(o, key) && (key == "name" || key == "length"))
    return Completion::normal(flags_descriptor({{"value", get_member(o, key)}}, false, false, true, false));
  if (!is_object_like(o) || !is_public_key(key)) return Completion::normal(Value());
  bool enumerable = !has_own(o, "__nonenum_" + key);
  bool configurable = !has_own(o, flag_key("__noconf_", key));
  auto getter = get_own(o, "__get_" + key);
  auto setter = get_own(o, "__set_" + key);
  // Tested before the value, as an accessor has no data entry; a missing half is reported as
  // undefined.
  if (getter || setter)
    return Completion::normal(flags_descriptor({{"get", getter.value_or(Value())}, {"set", setter.value_or(Value())}},
                                               false, enumerable, configurable, true));
  auto value = get_own(o, key);
  if (!value) return Completion::normal(Value());
  return Completion::normal(
      flags_descriptor({{"value", *value}}, !has_own(o, "__nonwritable_" + key), enumerable, configurable, false));
}

Completion g_get_own_property_names(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  std::vector<Value> out;
  if (o.is_array()) {
    for (size_t i = 0; i < o.array_data()->items.size(); ++i) out.push_back(Value::from_string(std::to_string(i)));
    out.push_back(Value::from_str("length"));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  Value props = o.is_function() ? o.fn_def()->props : o;
  if (props.is_object()) {
    std::vector<std::string> seen;
    for (const auto& [k, _] : props.props()->entries) {
      std::string name = k;
      // Both prefixes are six characters long. "__get_a" and "__set_a" name the one property "a",
      // which the seen list reports once; non-enumerable names are kept, as their marks are not
      // consulted.
      if (k.starts_with("__get_") || k.starts_with("__set_")) name = k.substr(6);
      else if (!is_public_key(k)) continue;
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      out.push_back(Value::from_str(shown_key(name)));
    }
  }
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion g_freeze(const Value&, const Value* args, size_t argc) {
  const Value& o = arg_at(args, argc, 0);
  if (!o.is_object()) return Completion::normal(o);
  // A copy, since set_flag adds entries to the very list being walked.
  auto entries = o.props()->entries;
  for (auto& [k, _] : entries) {
    if (!is_public_key(k)) continue;
    set_flag(o, "__nonwritable_", k, true);
    set_flag(o, "__noconf_", k, true);
  }
  set_property(o, "__frozen__", Value::boolean(true));
  return Completion::normal(o);
}

}  // namespace

// Gives null for a name not handled here, so the caller must test the result before calling it.
NativeFn object_reflection_native(std::string_view name) {
  if (name == "defineProperty") return g_define_property;
  if (name == "defineProperties") return g_define_properties;
  if (name == "getOwnPropertyDescriptor") return g_get_own_property_descriptor;
  if (name == "getOwnPropertyNames") return g_get_own_property_names;
  if (name == "freeze") return g_freeze;
  return nullptr;
}

}  // namespace js
