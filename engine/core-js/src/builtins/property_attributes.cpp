// Property attributes over the marker entries: reading a property's
// attributes in one pass, defining from a descriptor, the integrity levels
// and the own-key listings.
#include "builtins/property_attributes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_set>

#include "buffers/typed_array_properties.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "builtins/proxy_invariants.h"
#include "interp/arguments_object.h"
#include "interp/member_access.h"
#include "js/child_frames.h"
#include "js/dom_bindings.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/json.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kGet = "__get_", kSet = "__set_", kEnum = "__enum_", kNonEnum = "__nonenum_",
                           kNonWritable = "__nonwritable_", kNoConf = "__noconf_";

std::string attr_marker(std::string_view prefix, std::string_view key) {
  std::string k(prefix);
  k += key;
  if (prefix == kNoConf) k += "__";  // keeps it an engine key of the "__...__" form
  return k;
}


bool is_true(const Value& v) { return v.is_bool() && v.as_bool(); }

void write_mark(const Value& o, std::string_view prefix, std::string_view key, bool on, bool present) {
  if (on == present) return;
  if (on) set_property(o, attr_marker(prefix, key), Value::boolean(true));
  else delete_property(o, attr_marker(prefix, key));
}

Completion attr_refuse(bool throws, std::string message) {
  if (!throws) return Completion::normal(Value::boolean(false));
  return throw_error("TypeError: " + message);
}

Completion redefine_refused(bool throws, std::string_view key) {
  return attr_refuse(throws, "Cannot redefine property: " + std::string(shown_key(key)));
}

int64_t index_of_key(std::string_view key) { return array_index_of_key(key); }

OwnDescriptor data_descriptor(Value v, bool writable, bool enumerable, bool configurable) {
  OwnDescriptor d;
  d.value = std::move(v);
  d.writable = writable;
  d.enumerable = enumerable;
  d.configurable = configurable;
  return d;
}

// The attributes of an Array's elements and of its "length" are markers in
// the Array's named-property object under the index text (and "length");
// the elements stay in the element list, which holds data values only.
OwnDescriptor element_descriptor(const PropertyScan& s, Value v) {
  return data_descriptor(std::move(v), s.writable(), !s.nonenum, s.configurable());
}

// WebIDL §3.9.1 LegacyPlatformObjectGetOwnProperty: a live collection's
// indices and its supported names that nothing on its prototype chain
// hides are its own read-only, configurable properties; names are not
// enumerable ([LegacyUnenumerableNamedProperties] on HTMLCollection and
// NamedNodeMap).
std::optional<OwnDescriptor> live_collection_descriptor(const Value& v, std::string_view key) {
  if (const int64_t index = index_of_key(key); index >= 0) {
    if (!live_collection_has_index(v, static_cast<uint64_t>(index))) return std::nullopt;
    return data_descriptor(live_collection_member(v, static_cast<uint64_t>(index)), false, true, true);
  }
  if (!is_public_key(key)) return std::nullopt;
  Value named = live_collection_named(v, shown_key(key));
  if (named.is_undefined()) return std::nullopt;
  // The name is seen only when a read gives the member, not an inherited
  // member of the same name.
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  Completion seen = read_member(*vm, v, key);
  if (seen.thrown || !strict_equals(seen.value, named)) return std::nullopt;
  return data_descriptor(std::move(named), false, false, true);
}

Completion species_self(const Value& self, const Value*, size_t) { return Completion::normal(self); }

// A built-in constructor's get [Symbol.species] is its "__species_self__"
// mark (ECMA-262 §23.1.2.5, §24.1.2.3, §27.2.4.9 ...): as a descriptor, an
// accessor answering its this value, configurable, not enumerable.
OwnDescriptor species_mark_descriptor() {
  OwnDescriptor d;
  d.accessor = true;
  d.get = shared_named_native(species_self, "get [Symbol.species]", 0);
  d.configurable = true;
  return d;
}

std::optional<OwnDescriptor> object_descriptor(const Value& o, std::string_view key) {
  PropertyScan s = scan_property(*o.props(), key);
  if (!s.exists()) return std::nullopt;
  const PropList& p = *o.props();
  ReadBorrow reading(p.borrow);
  OwnDescriptor d;
  d.enumerable = s.enumerable();
  d.configurable = s.configurable();
  if (s.accessor()) {
    d.accessor = true;
    if (s.get_at) d.get = p.entries[*s.get_at].second;
    if (s.set_at) d.set = p.entries[*s.set_at].second;
    return d;
  }
  d.value = p.entries[*s.data_at].second;
  d.writable = s.writable();
  return d;
}

// The text a String wrapper holds when `key` names its "length" or one of
// its characters (ECMA-262 §10.4.3: own, read-only, not configurable).
std::optional<Value> string_wrapper_text_owning(const Value& o, std::string_view key) {
  int64_t i = key == "length" ? 0 : index_of_key(key);
  if (i < 0) return std::nullopt;
  std::optional<Value> p = get_own(o, "__primitive__");
  if (!p || !p->is_str() || (key != "length" && static_cast<size_t>(i) >= p->str_data()->chars)) return std::nullopt;
  return p;
}

// The keys an own list names a property under, in order of first mention.
void collect_list_keys(const PropList& p, std::vector<std::string>& out) {
  ReadBorrow reading(p.borrow);
  // A name met before (an accessor's getter and setter) is listed once.
  std::unordered_set<std::string_view> seen;
  auto add = [&](std::string_view k) {
    if (seen.insert(k).second) out.emplace_back(k);
  };
  for (const auto& [k, v] : p.entries) {
    std::string_view key = k;
    if ((key.starts_with(kGet) || key.starts_with(kSet)) && key.size() > 6) add(key.substr(6));
    else if (is_public_key(key)) add(key);
  }
}

}  // namespace

Completion create_data_property_or_throw(const Value& o, std::string_view key, const Value& v) {
  GivenDescriptor d;
  d.value = v;
  d.writable = d.enumerable = d.configurable = true;
  return define_own_property(o, key, d, true);
}

bool is_string_wrapper_own_key(const Value& o, std::string_view key) {
  return o.is_object() && string_wrapper_text_owning(o, key).has_value();
}

namespace {

// The same answers from a list's hashed index: each marker of the key
// looked up by its text.
PropertyScan scan_indexed_property(const PropList& p, std::string_view data_key, std::string_view key) {
  PropertyScan s;
  const PropEntries& entries = p.entries;
  ReadBorrow reading(p.borrow);
  auto marked = [&](std::string_view k) {
    std::optional<size_t> at = entries.find(k);
    return at && is_true(entries[*at].second);
  };
  s.data_at = entries.find(data_key);
  std::string marker;
  auto find_marker = [&](std::string_view prefix, std::string_view suffix = {}) {
    marker.assign(prefix).append(key).append(suffix);
    return entries.find(marker);
  };
  s.get_at = find_marker(kGet);
  s.set_at = find_marker(kSet);
  s.enum_mark = find_marker(kEnum).has_value();
  s.nonenum = marked(marker.assign(kNonEnum).append(key));
  s.noconf = marked(marker.assign(kNoConf).append(key).append("__"));
  s.nonwritable = marked(marker.assign(kNonWritable).append(key));
  s.frozen = marked("__frozen__");
  s.sealed = marked("__sealed__");
  s.proxy = entries.find("__proxy_target__").has_value();
  return s;
}

}  // namespace

PropertyScan scan_property(const PropList& p, std::string_view key) {
  std::string_view data_key = key == "__proto__" ? std::string_view("__proto_override__") : key;
  if (p.entries.indexed()) return scan_indexed_property(p, data_key, key);
  PropertyScan s;
  // Each entry is told apart by its length first: a marker of the key is
  // its prefix's length longer than the key and ends with it, so most
  // entries are passed over without comparing a byte (the list is searched
  // once per call, whatever its markers).
  // Keys are short: a byte loop beats a call to memcmp here.
  auto same_bytes = [](const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  };
  auto ends_with_key = [&](std::string_view k, size_t at) { return same_bytes(k.data() + at, key.data(), key.size()); };
  ReadBorrow reading(p.borrow);
  for (size_t i = 0; i < p.entries.size(); ++i) {
    std::string_view k = p.entries[i].first;
    const Value& v = p.entries[i].second;
    if (k.size() == data_key.size() && same_bytes(k.data(), data_key.data(), k.size())) {
      if (!s.data_at) s.data_at = i;
      continue;
    }
    if (k.size() < 2 || k[0] != '_' || k[1] != '_') continue;
    if (k.size() == 10) {
      if (k == "__frozen__") s.frozen = s.frozen || is_true(v);
      else if (k == "__sealed__") s.sealed = s.sealed || is_true(v);
    } else if (k.size() == 16 && k == "__proxy_target__") {
      s.proxy = true;
    }
    if (k.size() <= key.size()) continue;
    switch (k.size() - key.size()) {
      case 6:
        if (!ends_with_key(k, 6)) break;
        if (!s.get_at && k.starts_with(kGet)) s.get_at = i;
        else if (!s.set_at && k.starts_with(kSet)) s.set_at = i;
        break;
      case 7:
        if (ends_with_key(k, 7) && k.starts_with(kEnum)) s.enum_mark = true;
        break;
      case 10:
        if (ends_with_key(k, 10) && k.starts_with(kNonEnum)) s.nonenum = is_true(v);
        break;
      case 11:  // "__noconf_" + key + "__"
        if (ends_with_key(k, 9) && k.starts_with(kNoConf) && k.ends_with("__")) s.noconf = is_true(v);
        break;
      case 14:
        if (ends_with_key(k, 14) && k.starts_with(kNonWritable)) s.nonwritable = is_true(v);
        break;
      default: break;
    }
  }
  return s;
}

void define_data_property(const Value& o, std::string_view key, Value v, bool enumerable, bool read_only) {
  set_property(o, key, std::move(v));
  if (enumerable) delete_property(o, attr_marker(kNonEnum, key));
  else set_property(o, attr_marker(kNonEnum, key), Value::boolean(true));
  if (read_only) set_property(o, attr_marker(kNonWritable, key), Value::boolean(true));
  else delete_property(o, attr_marker(kNonWritable, key));
}

Completion property_key_from(const Value& key, std::string& out) {
  if (key.is_heap() && !key.is_str() && !key.is_heap_kind(HeapKind::Symbol) && !key.is_heap_kind(HeapKind::BigInt)) {
    Vm* vm = current_vm();
    if (!vm) return throw_error("no script is running");
    Completion p = to_primitive(*vm, key, "string");
    if (p.thrown) return p;
    out = script_property_key(p.value);
    return Completion::normal(Value());
  }
  out = script_property_key(key);
  return Completion::normal(Value());
}

std::optional<Value> attribute_holder(const Value& v) {
  if (v.is_object()) return v;
  if (v.is_array()) {
    ArrayData& data = *v.array_data();
    if (!data.named.is_object()) {
      data.named = Value::new_object();
      list_array_with_named_props(data);
    }
    return data.named;
  }
  if (own_props_slot(v)) return own_props_made(v);
  return std::nullopt;
}

std::optional<OwnDescriptor> own_descriptor_of(const Value& v, std::string_view key) {
  if (v.is_object()) {
    if (std::optional<std::optional<OwnDescriptor>> element = typed_array_own_descriptor(v, key)) return *element;
    // Mapped arguments, String wrappers and live collections hold slots
    // that a list without hook slots lacks.
    const bool hooks = v.props()->entries.holds_hook_slots();
    if (hooks && v.props()->write_marks) refresh_mapped_arguments(v);
    // A String wrapper's length and characters are its own (ECMA-262 §10.4.3).
    if (hooks)
      if (auto text = string_wrapper_text_owning(v, key)) return own_descriptor_of(*text, key);
    if (auto d = object_descriptor(v, key)) return d;
    if (key == "@@species" && has_own(v, "__species_self__")) return species_mark_descriptor();
    if (hooks && is_html_collection(*v.props())) return live_collection_descriptor(v, key);
    // The global object's properties are the realm's bindings.
    Vm* vm = current_vm();
    if (!vm) return std::nullopt;
    const Value* global = vm->globals.global_this_entry();
    if (!global || !global->is_object() || global->props() != v.props()) return std::nullopt;
    auto binding = vm->globals.find(shown_key(key));
    if (binding == vm->globals.end()) return std::nullopt;
    // NaN, Infinity and undefined are fixed (ECMA-262 §19.1).
    const std::string_view name = shown_key(key);
    const bool fixed = name == "NaN" || name == "Infinity" || name == "undefined";
    // What script made (ECMA-262 §9.1.1.4.17-18, §6.2.5.6 PutValue): a var
    // or function declaration an enumerable property it cannot delete, an
    // assignment to an unbound name a plain one; a let, const or class
    // none at all.
    if (const ScriptGlobalNote* note = vm->globals.script_name(name)) {
      if (note->made_by == ScriptGlobal::Lexical) return std::nullopt;
      return data_descriptor(binding->second, true, true, note->made_by == ScriptGlobal::Assigned);
    }
    return data_descriptor(binding->second, !fixed, false, !fixed);
  }
  if (v.is_array()) {
    const auto& items = v.array_data()->items;
    const Value& named = v.array_data()->named;
    PropertyScan marks = named.is_object() ? scan_property(*named.props(), key) : PropertyScan{};
    if (key == "length")
      return data_descriptor(Value::number(static_cast<double>(items.size())), marks.writable(), false, false);
    if (int64_t i = index_of_key(key); i >= 0) {
      if (static_cast<size_t>(i) >= items.size()) return std::nullopt;
      // A hole is no property, unless an accessor was defined there.
      if (array_hole_at(*v.array_data(), static_cast<size_t>(i)))
        return marks.accessor() ? object_descriptor(named, key) : std::nullopt;
      return element_descriptor(marks, items[static_cast<size_t>(i)]);
    }
    return named.is_object() ? object_descriptor(named, key) : std::nullopt;
  }
  if (v.is_str()) {
    if (key == "length") return data_descriptor(Value::number(static_cast<double>(v.str_data()->chars)), false, false, false);
    if (int64_t i = index_of_key(key); i >= 0 && static_cast<size_t>(i) < v.str_data()->chars)
      return data_descriptor(get_index(v, Value::number(static_cast<double>(i))), false, true, false);
    return std::nullopt;
  }
  if (v.is_function()) {
    const Value& props = v.fn_def()->props;
    if (props.is_object())
      if (auto d = object_descriptor(props, key)) return d;
    if (function_key_from_definition(v, key)) return data_descriptor(get_member(v, key), false, false, true);
  }
  if (auto own = native_own_property(v, key)) return data_descriptor(*own, false, false, true);
  // A window owns what script set on it and its realm's global bindings
  // (HTML §7.2: the global object).
  if (v.is_window() && !key.starts_with("__") && key != "this" && has_window(v.dom_document())) {
    if (std::optional<Value> set = window_own_property(v.dom_document(), key))
      return data_descriptor(*set, true, true, true);
    if (Vm* vm = current_vm())
      if (std::optional<Value> bound = read_realm_binding(*vm, v.dom_document(), shown_key(key))) {
        const WindowPropertyShape shape =
            window_property_shape(v.dom_document(), shown_key(key)).value_or(WindowPropertyShape{true, false, true});
        return data_descriptor(*bound, shape.writable, shape.enumerable, shape.configurable);
      }
    // A Window member the engine answers itself (innerWidth, onload).
    if (std::optional<WindowPropertyShape> shape = window_property_shape(v.dom_document(), shown_key(key)))
      return data_descriptor(get_window_property(v.dom_document(), shown_key(key)), shape->writable, shape->enumerable,
                             shape->configurable);
  }
  if (v.is_heap_kind(HeapKind::Regex)) {
    // A RegExp's lastIndex is its own, writable, neither enumerable nor configurable (ECMA-262 §22.2.3.1).
    if (key == "lastIndex")
      return data_descriptor(regexp_last_index_value(v), regexp_last_index_writable(v), false, false);
    if (const Value& props = v.regex()->props; props.is_object()) return object_descriptor(props, key);
  }
  return std::nullopt;
}

Value descriptor_object(const OwnDescriptor& d) {
  std::vector<std::pair<std::string, Value>> pairs;
  if (d.accessor) {
    pairs.emplace_back("get", d.get);
    pairs.emplace_back("set", d.set);
  } else {
    pairs.emplace_back("value", d.value);
    pairs.emplace_back("writable", Value::boolean(d.writable));
  }
  pairs.emplace_back("enumerable", Value::boolean(d.enumerable));
  pairs.emplace_back("configurable", Value::boolean(d.configurable));
  return Value::object_from_pairs(std::move(pairs));
}

namespace {

constexpr std::string_view kDescriptorFields[] = {"enumerable", "configurable", "value", "writable", "get", "set"};

// The common descriptor, an object literal of plain data entries: its
// fields in one pass over its list, and what it would inherit from
// Object.prototype. None when it has accessors, a proxy or a prototype link
// of its own (then every field is read as script reads it).
bool read_plain_descriptor(Vm& vm, const Value& desc, std::optional<Value> (&fields)[6]) {
  if (!desc.is_object()) return false;
  const PropList& p = *desc.props();
  {
    ReadBorrow reading(p.borrow);
    for (const auto& [k, v] : p.entries) {
      std::string_view key = k;
      if (key.starts_with("__")) return false;
      for (size_t i = 0; i < 6; ++i)
        if (!fields[i] && key == kDescriptorFields[i]) fields[i] = v;
    }
  }
  auto object_ctor = vm.globals.find("Object");
  if (object_ctor == vm.globals.end()) return true;
  std::optional<Value> root = get_own(object_ctor->second, "prototype");
  if (!root || !root->is_object()) return true;
  for (size_t i = 0; i < 6; ++i)
    if (!fields[i])
      if (std::optional<Value> inherited = get_own(*root, kDescriptorFields[i]); inherited && !inherited->is_undefined())
        fields[i] = inherited;
  return true;
}

}  // namespace

Completion read_given_descriptor(Vm& vm, const Value& desc, GivenDescriptor& out) {
  if (!(desc.is_object() || desc.is_function() || desc.is_array() || desc.is_heap_kind(HeapKind::Regex) ||
        desc.is_heap_kind(HeapKind::Native) || desc.is_heap_kind(HeapKind::Intrinsic)))
    return throw_error("TypeError: Property description must be an object: " + desc.to_string());
  // A field is there when the descriptor or its chain names it; its value
  // is read as script reads it, getters included.
  auto field = [&](std::string_view name, std::optional<Value>& slot) -> Completion {
    bool named = get_own_slot(desc, name).has_value() || get_own_slot(desc, attr_marker(kGet, name)).has_value();
    Completion r = read_member(vm, desc, name);
    if (r.thrown) return r;
    if (named || !r.value.is_undefined()) slot = r.value;
    return Completion::normal(Value());
  };
  std::optional<Value> enumerable, configurable, writable;
  std::optional<Value>* slots[6] = {&enumerable, &configurable, &out.value, &writable, &out.get, &out.set};
  std::optional<Value> plain[6];
  if (read_plain_descriptor(vm, desc, plain)) {
    for (size_t i = 0; i < 6; ++i) *slots[i] = std::move(plain[i]);
  } else {
    for (size_t i = 0; i < 6; ++i) {
      Completion r = field(kDescriptorFields[i], *slots[i]);
      if (r.thrown) return r;
    }
  }
  if (enumerable) out.enumerable = enumerable->to_boolean();
  if (configurable) out.configurable = configurable->to_boolean();
  if (writable) out.writable = writable->to_boolean();
  if (out.get && !out.get->is_undefined() && !is_callable(*out.get))
    return throw_error("TypeError: Getter must be a function: " + out.get->to_string());
  if (out.set && !out.set->is_undefined() && !is_callable(*out.set))
    return throw_error("TypeError: Setter must be a function: " + out.set->to_string());
  if (out.is_accessor() && out.is_data())
    return throw_error(
        "TypeError: Invalid property descriptor. Cannot both specify accessors and a value or writable attribute");
  return Completion::normal(Value());
}

// SameValue (ECMA-262 §7.2.10).
bool same_value(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    double x = a.as_number(), y = b.as_number();
    if (x != x) return y != y;
    return x == y && std::signbit(x) == std::signbit(y);
  }
  return strict_equals(a, b);
}

// ValidateAndApplyPropertyDescriptor's refusals (ECMA-262 §10.1.6.3,
// steps 4 to 6) for an existing property.
bool change_allowed(const OwnDescriptor& current, const GivenDescriptor& d) {
  if (current.configurable) return true;
  bool generic = !d.is_accessor() && !d.is_data();
  if (d.configurable.value_or(false)) return false;
  if (d.enumerable && *d.enumerable != current.enumerable) return false;
  if (generic) return true;
  if (d.is_accessor() != current.accessor) return false;
  if (!current.accessor && !current.writable) {
    if (d.writable.value_or(false)) return false;
    if (d.value && !same_value(*d.value, current.value)) return false;
  }
  if (current.accessor) {
    if (d.get && !same_value(*d.get, current.get)) return false;
    if (d.set && !same_value(*d.set, current.set)) return false;
  }
  return true;
}

namespace {

void write_attribute_marks(const Value& holder, std::string_view key, const GivenDescriptor& d, const PropertyScan& s,
                           bool fresh) {
  auto want = [&](const std::optional<bool>& given, bool current) { return given.value_or(fresh ? false : current); };
  write_mark(holder, kNonWritable, key, !want(d.writable, !s.nonwritable), s.nonwritable);
  write_mark(holder, kNonEnum, key, !want(d.enumerable, !s.nonenum), s.nonenum);
  write_mark(holder, kNoConf, key, !want(d.configurable, !s.noconf), s.noconf);
}

Completion define_array_length(const Value& a, Value holder, const GivenDescriptor& d, bool throws) {
  ArrayData& data = *a.array_data();
  PropertyScan s = scan_property(*holder.props(), "length");
  OwnDescriptor current = data_descriptor(Value::number(static_cast<double>(data.items.size())), s.writable(), false, false);
  if (d.is_accessor() || !change_allowed(current, d)) return redefine_refused(throws, "length");
  if (d.value) {
    double n = d.value->to_number();
    if (!(n >= 0 && n <= static_cast<double>(kMaxArrayLength) && std::trunc(n) == n))
      return throw_error("RangeError: Invalid array length");
    auto len = static_cast<size_t>(n);
    // Shrinking stops above the last element that is not configurable
    // (ECMA-262 §10.4.2.4 ArraySetLength, step 17).
    bool stopped = false;
    if (len < data.items.size() && holder.props()->entries.size() > 0) {
      for (size_t i = data.items.size(); i > len; --i) {
        if (!scan_property(*holder.props(), std::to_string(i - 1)).configurable()) {
          len = i;
          stopped = true;
          break;
        }
      }
    }
    std::vector<Value> removed;  // released once the borrow has ended
    {
      WriteBorrow writing(data.borrow);
      if (len < data.items.size())
        removed.assign(std::make_move_iterator(data.items.begin() + static_cast<std::ptrdiff_t>(len)),
                       std::make_move_iterator(data.items.end()));
      resize_array_elements(data, len);
    }
    // The named Object goes when the last hole does: the marks below go to the one there is now.
    holder = *attribute_holder(a);
    if (stopped) {
      if (d.writable == false) write_mark(holder, kNonWritable, "length", true, s.nonwritable);
      return redefine_refused(throws, std::to_string(len - 1));
    }
  }
  if (d.writable) write_mark(holder, kNonWritable, "length", !*d.writable, s.nonwritable);
  return Completion::normal(Value::boolean(true));
}

// Elements and "length" of an Array; other keys are its named properties.
Completion define_on_array(const Value& a, std::string_view key, const GivenDescriptor& d, bool throws) {
  ArrayData& data = *a.array_data();
  Value holder = *attribute_holder(a);
  if (key == "length") return define_array_length(a, holder, d, throws);
  int64_t i = index_of_key(key);
  if (i < 0) return define_own_property(holder, key, d, throws);
  auto at = static_cast<size_t>(i);
  if (at >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  PropertyScan s = scan_property(*holder.props(), key);
  const bool past_end = at >= data.items.size();
  const bool hole = !past_end && array_hole_at(data, at);
  GivenDescriptor given = d;
  // An accessor element lives in the named Object, its position a hole.
  if (hole && s.accessor()) {
    if (!d.is_data()) return define_own_property(holder, key, d, throws);
    // To a data element (ECMA-262 §10.1.6.3 step 6.b): it keeps the
    // accessor's enumerable and configurable attributes.
    if (!s.configurable()) return redefine_refused(throws, key);
    if (!given.enumerable) given.enumerable = s.enumerable();
    if (!given.configurable) given.configurable = true;
    delete_own_property(holder, key);
    s = scan_property(*holder.props(), key);
  }
  const bool fresh = past_end || hole;
  if (fresh) {
    if (!s.extensible()) return attr_refuse(throws, "#<Object> is not extensible");
    if (past_end && !scan_property(*holder.props(), "length").writable()) return redefine_refused(throws, key);
  } else {
    if (!change_allowed(element_descriptor(s, data.items[at]), given)) return redefine_refused(throws, key);
    if (s.frozen) return Completion::normal(Value::boolean(true));
  }
  if (given.is_accessor()) {
    // From a data element, the accessor keeps its enumerable and
    // configurable attributes; the element's own marks go with its value.
    if (!fresh) {
      if (!given.enumerable) given.enumerable = s.enumerable();
      if (!given.configurable) given.configurable = s.configurable();
      delete_own_property(holder, key);
    }
    {
      Value old;  // released once the borrow has ended
      WriteBorrow writing(data.borrow);
      if (past_end) resize_array_elements(data, at + 1);
      old = std::exchange(data.items[at], Value());
      mark_array_holes(data, at, at + 1);
    }
    return define_own_property(*attribute_holder(a), key, given, throws);
  }
  {
    Value old;  // released once the borrow has ended
    WriteBorrow writing(data.borrow);
    if (past_end) resize_array_elements(data, at + 1);
    if (given.value) {
      old = std::move(data.items[at]);
      data.items[at] = *given.value;
    } else if (fresh) {
      old = std::exchange(data.items[at], Value());
    }
  }
  write_attribute_marks(holder, key, given, s, fresh);
  // Filled once its marks are written: the named Object then holds them.
  fill_array_hole(data, at);
  return Completion::normal(Value::boolean(true));
}

}  // namespace

Value key_as_value(std::string_view stored) {
  if (stored.starts_with("@@")) return Value::new_symbol_from_str(stored);
  const std::string_view shown = shown_key(stored);
  // Traps take the same few keys over and over: short texts made lately
  // are kept, one per slot of a small table, and shared (texts never change).
  constexpr size_t kKeptKeys = 64, kKeptLength = 64;
  if (shown.size() > kKeptLength) return Value::from_str(shown);
  thread_local std::array<Value, kKeptKeys> kept;
  Value& slot = kept[std::countr_zero(PropEntries::key_bit(shown))];
  if (!(slot.is_str() && slot.str() == shown)) slot = Value::from_str(shown);
  return slot;
}

Value given_descriptor_object(const GivenDescriptor& d) {
  std::vector<std::pair<std::string, Value>> pairs;
  if (d.value) pairs.emplace_back("value", *d.value);
  if (d.writable) pairs.emplace_back("writable", Value::boolean(*d.writable));
  if (d.get) pairs.emplace_back("get", *d.get);
  if (d.set) pairs.emplace_back("set", *d.set);
  if (d.enumerable) pairs.emplace_back("enumerable", Value::boolean(*d.enumerable));
  if (d.configurable) pairs.emplace_back("configurable", Value::boolean(*d.configurable));
  return Value::object_from_pairs(std::move(pairs));
}

Completion get_own_property(const Value& o, std::string_view key, std::optional<OwnDescriptor>& out) {
  Value cur = o;
  while (is_proxy(cur)) {
    ProxyTrapCall call = call_proxy_trap(cur, "getOwnPropertyDescriptor", {key_as_value(key)});
    if (!call.trapped) {
      cur = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    const Value& r = call.result.value;
    out.reset();
    if (r.is_undefined()) return check_own_descriptor_result(call.target, key, nullptr);
    if (!(r.is_object() || r.is_function() || r.is_array()))
      return throw_error("TypeError: 'getOwnPropertyDescriptor' on proxy: trap returned neither object nor undefined"
                         " for property '" + std::string(shown_key(key)) + "'");
    Vm* vm = current_vm();
    if (!vm) return throw_error("no script is running");
    GivenDescriptor given;
    if (Completion c = read_given_descriptor(*vm, r, given); c.thrown) return c;
    OwnDescriptor d;
    d.accessor = given.is_accessor();
    d.value = given.value.value_or(Value());
    d.get = given.get.value_or(Value());
    d.set = given.set.value_or(Value());
    d.writable = given.writable.value_or(false);
    d.enumerable = given.enumerable.value_or(false);
    d.configurable = given.configurable.value_or(false);
    if (Completion c = check_own_descriptor_result(call.target, key, &d); c.thrown) return c;
    out = std::move(d);
    return Completion::normal(Value());
  }
  // A function's "prototype" is as much its own before the first read as after.
  if (key == "prototype") make_function_prototype_own(cur);
  out = own_descriptor_of(cur, key);
  return Completion::normal(Value());
}

Completion extensibility_of(const Value& o, bool prevent) {
  Value cur = o;
  while (is_proxy(cur)) {
    ProxyTrapCall call = call_proxy_trap(cur, prevent ? "preventExtensions" : "isExtensible", {});
    if (!call.trapped) {
      cur = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    bool answer = call.result.value.to_boolean();
    Completion c = prevent ? (answer ? check_prevent_extensions_true(call.target) : Completion::normal(Value()))
                           : check_is_extensible_result(call.target, answer);
    if (c.thrown) return c;
    return Completion::normal(Value::boolean(answer));
  }
  if (!prevent) return Completion::normal(Value::boolean(is_extensible_value(cur)));
  prevent_extensions(cur);
  return Completion::normal(Value::boolean(true));
}

Completion enumerable_own_keys_of(const Value& o, std::vector<std::string>& out) {
  if (!is_proxy(o)) {
    out = own_enumerable_keys(o);
    return Completion::normal(Value());
  }
  std::vector<std::string> all;
  if (Completion c = own_property_keys(o, all); c.thrown) return c;
  for (std::string& k : all) {
    if (k.starts_with("@@")) continue;
    std::optional<OwnDescriptor> d;
    if (Completion c = get_own_property(o, k, d); c.thrown) return c;
    if (d && d->enumerable) out.push_back(std::move(k));
  }
  return Completion::normal(Value());
}

Completion length_of_any_array_like(Vm& vm, const Value& o, uint64_t& out) {
  if (o.is_array()) {
    out = o.array_data()->items.size();
    return Completion::normal(Value());
  }
  Completion length = read_member(vm, o, "length");
  if (length.thrown) return length;
  // ToNumber throws for a Symbol and a BigInt (ECMA-262 §7.1.4).
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(length.value, d)) return *thrown;
  // ToLength (ECMA-262 §7.1.20): 0 up to 2^53 - 1.
  d = d != d || d <= 0 ? 0 : std::min(std::trunc(d), 9007199254740991.0);
  out = static_cast<uint64_t>(d);
  return Completion::normal(Value());
}

Completion length_of_array_like(Vm& vm, const Value& o, size_t& out) {
  uint64_t n = 0;
  if (Completion c = length_of_any_array_like(vm, o, n); c.thrown) return c;
  if (n > kMaxArrayLength) return throw_error("RangeError: Invalid array length");
  out = static_cast<size_t>(n);
  return Completion::normal(Value());
}

Completion is_array_seen_through(const Value& v, bool& out) {
  Value cur = v;
  // Each proxy holds its target, made before it: the walk ends.
  while (is_proxy(cur)) {
    if (Completion revoked; is_revoked_proxy(cur, "IsArray", revoked)) return revoked;
    cur = get_own(cur, "__proxy_target__").value_or(Value());
  }
  out = cur.is_array();
  return Completion::normal(Value());
}

Completion own_property_keys(const Value& o, std::vector<std::string>& out) {
  Value cur = o;
  while (is_proxy(cur)) {
    ProxyTrapCall call = call_proxy_trap(cur, "ownKeys", {});
    if (!call.trapped) {
      cur = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    const Value& list = call.result.value;
    std::vector<Value> items;
    if (!(list.is_object() || list.is_array()) || array_like_to_vec(list, items) == ArrayLike::TooLong)
      return throw_error("TypeError: CreateListFromArrayLike called on non-object");
    for (const Value& k : items) {
      if (!k.is_str() && !k.is_heap_kind(HeapKind::Symbol))
        return throw_error("TypeError: " + k.to_string() + " is not a valid property name");
      std::string stored = script_property_key(k);
      if (std::find(out.begin(), out.end(), stored) != out.end())
        return throw_error("TypeError: 'ownKeys' on proxy: trap returned duplicate entries");
      out.push_back(std::move(stored));
    }
    return check_own_keys_result(call.target, out);
  }
  make_function_prototype_own(cur);
  out = own_string_keys(cur);
  for (std::string& k : own_symbol_keys(cur)) out.push_back(std::move(k));
  return Completion::normal(Value());
}

namespace {
Completion define_ordinary_property(const Value& proxied, std::string_view key, const GivenDescriptor& d, bool throws);
}  // namespace

// A mapped arguments object (ECMA-262 §10.4.4.2): the define sees the
// parameter's value; an accessor or a read-only define ends the mapping, a
// value given goes on to the parameter.
Completion define_own_property(const Value& proxied, std::string_view key, const GivenDescriptor& d, bool throws) {
  if (!proxied.is_object() || !proxied.props()->write_marks || !maps_parameters(*proxied.props()))
    return define_ordinary_property(proxied, key, d, throws);
  refresh_mapped_arguments(proxied);
  Completion c = define_ordinary_property(proxied, key, d, throws);
  if (c.thrown || !c.value.to_boolean()) return c;
  if (d.is_accessor()) {
    unmap_argument(proxied, key);
    return c;
  }
  if (d.value) write_mapped_argument(proxied, key, *d.value);
  if (d.writable && !*d.writable) unmap_argument(proxied, key);
  return c;
}

namespace {
Completion define_ordinary_property(const Value& proxied, std::string_view key, const GivenDescriptor& d, bool throws) {
  typed_array_keep_view_slot(proxied, key);
  // A chain of proxies is walked, not recursed into. An ordinary object's
  // list is searched once: the scan below also tells a proxy.
  Value target = proxied;
  std::optional<PropertyScan> scanned;
  while (target.is_object()) {
    scanned = scan_property(*target.props(), key);
    if (!scanned->proxy) break;
    ProxyTrapCall call = call_proxy_trap(target, "defineProperty", {key_as_value(key), given_descriptor_object(d)});
    if (!call.trapped) {
      target = call.target;
      continue;
    }
    if (call.result.thrown) return call.result;
    if (call.result.value.to_boolean()) {
      if (Completion c = check_define_result(call.target, key, d); c.thrown) return c;
      return Completion::normal(Value::boolean(true));
    }
    return attr_refuse(throws, "'defineProperty' on proxy: trap returned falsish for property '" +
                                   std::string(shown_key(key)) + "'");
  }
  if (target.is_array()) return define_on_array(target, key, d, throws);
  // A String wrapper's characters and length take only the changes that
  // change nothing (ECMA-262 §10.4.3.2).
  if (target.is_object())
    if (auto text = string_wrapper_text_owning(target, key)) {
      if (!change_allowed(*own_descriptor_of(*text, key), d)) return redefine_refused(throws, key);
      return Completion::normal(Value::boolean(true));
    }
  // A typed array's numeric keys name its elements only, each a written,
  // enumerable, configurable data property (ECMA-262 §10.4.5.3).
  if (std::optional<std::optional<OwnDescriptor>> element = typed_array_own_descriptor(target, key);
      element && is_canonical_numeric_key(Value::from_str(key))) {
    if (!element->has_value() || d.is_accessor() || !d.configurable.value_or(true) || !d.enumerable.value_or(true) ||
        !d.writable.value_or(true))
      return redefine_refused(throws, key);
    if (d.value)
      if (std::optional<Completion> written = typed_array_write(target, Value::from_str(key), *d.value);
          written && written->thrown)
        return *written;
    return Completion::normal(Value::boolean(true));
  }
  // A RegExp's lastIndex keeps its value in the record: a define may only
  // give it a value or make it read-only (ECMA-262 §22.2.3.1, §10.1.6.3).
  if (key == "lastIndex" && target.is_heap_kind(HeapKind::Regex)) {
    if (!change_allowed(*own_descriptor_of(target, key), d)) return redefine_refused(throws, key);
    if (d.value) set_regexp_last_index(target, *d.value);
    if (d.writable && !*d.writable) set_property(own_props_made(target), attr_marker(kNonWritable, key), Value::boolean(true));
    return Completion::normal(Value::boolean(true));
  }
  if (key == "prototype") make_function_prototype_own(target);  // made before it is changed
  std::optional<Value> holder = attribute_holder(target);
  if (!holder) return attr_refuse(throws, "Object.defineProperty called on non-object");
  const Value& o = *holder;
  PropertyScan s = scanned && target.is_object() ? *scanned : scan_property(*o.props(), key);
  if (!s.exists()) {
    if (!s.extensible()) return attr_refuse(throws, "#<Object> is not extensible");
    // The scan found none of the key's entries: each is appended unsearched.
    Value yes = Value::boolean(true);
    if (d.is_accessor()) {
      if (d.get) append_property(o, attr_marker(kGet, key), *d.get);
      if (d.set) append_property(o, attr_marker(kSet, key), *d.set);
      append_property(o, attr_marker(d.enumerable.value_or(false) ? kEnum : kNonEnum, key), yes);
    } else {
      append_property(o, key, d.value.value_or(Value()));
      if (!d.enumerable.value_or(false)) append_property(o, attr_marker(kNonEnum, key), yes);
      if (!d.writable.value_or(false)) append_property(o, attr_marker(kNonWritable, key), yes);
    }
    if (!d.configurable.value_or(false)) append_property(o, attr_marker(kNoConf, key), yes);
    return Completion::normal(Value::boolean(true));
  }
  std::optional<OwnDescriptor> current = object_descriptor(o, key);
  bool generic = !d.is_accessor() && !d.is_data();
  bool kind_changes = !generic && d.is_accessor() != current->accessor;
  if (!change_allowed(*current, d)) return redefine_refused(throws, key);
  // A frozen object's properties cannot change; what passed the checks
  // above changes nothing.
  if (s.frozen) return Completion::normal(Value::boolean(true));
  bool enumerable = d.enumerable.value_or(current->enumerable);
  // A property that changes kind keeps its place among the keys (ECMA-262
  // §10.1.11.1 lists them in the order they were made).
  if (kind_changes && d.is_accessor()) {
    replace_entry(o, *s.data_at, attr_marker(d.get ? kGet : kSet, key), d.get ? *d.get : *d.set);
    delete_property(o, attr_marker(kNonWritable, key));
  } else if (kind_changes) {
    const size_t first = s.get_at && s.set_at ? std::min(*s.get_at, *s.set_at) : s.get_at ? *s.get_at : *s.set_at;
    const bool getter_first = s.get_at && *s.get_at == first;
    replace_entry(o, first, key, d.value.value_or(Value()));
    delete_property(o, attr_marker(getter_first ? kSet : kGet, key));
    delete_property(o, attr_marker(kEnum, key));
    define_data_property(o, key, d.value.value_or(Value()), enumerable, !d.writable.value_or(false));
  }
  if (d.is_accessor()) {
    if (d.get) set_property(o, attr_marker(kGet, key), *d.get);
    if (d.set) set_property(o, attr_marker(kSet, key), *d.set);
  } else if (!current->accessor && !kind_changes) {
    if (d.value) set_property(o, key, *d.value);
    if (d.writable) write_mark(o, kNonWritable, key, !*d.writable, s.nonwritable);
  }
  bool accessor_now = kind_changes ? d.is_accessor() : current->accessor;
  if (accessor_now) {
    write_mark(o, kEnum, key, enumerable, s.enum_mark);
    write_mark(o, kNonEnum, key, !enumerable, s.nonenum);
  } else if (!kind_changes) {
    write_mark(o, kNonEnum, key, !enumerable, s.nonenum);
  }
  if (d.configurable) write_mark(o, kNoConf, key, !*d.configurable, s.noconf);
  return Completion::normal(Value::boolean(true));
}
}  // namespace

void make_function_prototype_own(const Value& v) {
  if (!v.is_function()) return;
  const FnDef& def = *v.fn_def();
  if (makes_own_prototype(def)) function_prototype(v);
}

namespace {

std::string deleted_function_key_mark(std::string_view key) { return "__deleted_" + std::string(key) + "__"; }

}  // namespace

bool function_key_deleted(const Value& fn, std::string_view key) {
  if (key != "name" && key != "length") return false;
  const Value& props = fn.fn_def()->props;
  return props.is_object() && props.props()->entries.size() > 0 && has_own(props, deleted_function_key_mark(key));
}

bool function_key_from_definition(const Value& fn, std::string_view key) {
  if (key != "name" && key != "length") return false;
  const Value& props = fn.fn_def()->props;
  if (!props.is_object()) return true;
  return !scan_property(*props.props(), key).exists() && !has_own(props, deleted_function_key_mark(key));
}

bool delete_own_property(const Value& v, std::string_view key) {
  if (v.is_window() && has_window(v.dom_document())) return delete_window_own_property(v.dom_document(), key);
  if (v.is_heap_kind(HeapKind::Native) || v.is_heap_kind(HeapKind::Intrinsic)) {
    delete_native_own_property(v, key);
    return true;
  }
  if (key == "prototype") make_function_prototype_own(v);  // made, then refused as not configurable
  // A built-in constructor's get [Symbol.species] is its mark (configurable,
  // ECMA-262 §27.2.4.9): deleting it leaves the constructor without one.
  if (key == "@@species" && v.is_object() && has_own(v, "__species_self__")) {
    delete_property(v, "__species_self__");
    return true;
  }
  if (v.is_function() && function_key_from_definition(v, key)) {
    set_property(v, deleted_function_key_mark(key), Value::boolean(true));
    return true;
  }
  if (v.is_heap_kind(HeapKind::Regex) && key == "lastIndex") return false;
  const Value* own_props = v.is_object() ? &v : own_props_slot(v);
  if (!own_props || !own_props->is_object()) return true;
  if (v.is_object() && string_wrapper_text_owning(v, key)) return false;
  const Value& o = *own_props;
  PropertyScan s = scan_property(*o.props(), key);
  if (!s.exists()) return true;
  if (!s.configurable()) return false;
  // Only the entries the scan met are searched for again.
  if (s.data_at) delete_property(o, key);
  if (s.get_at) delete_property(o, attr_marker(kGet, key));
  if (s.set_at) delete_property(o, attr_marker(kSet, key));
  if (s.enum_mark) delete_property(o, attr_marker(kEnum, key));
  if (s.nonenum) delete_property(o, attr_marker(kNonEnum, key));
  if (s.nonwritable) delete_property(o, attr_marker(kNonWritable, key));
  if (o.props()->write_marks) unmap_argument(o, key);
  return true;
}

bool array_write_refused(const ArrayData& data, size_t at, bool length) {
  if (!data.named.is_object() || !data.named.props()->write_marks) return false;
  const PropList& marks = *data.named.props();
  if (length) return !scan_property(marks, "length").writable();
  if (at < data.items.size()) return !scan_property(marks, std::to_string(at)).writable();
  return !scan_property(marks, "length").writable() || !scan_property(marks, {}).extensible();
}

namespace {

constexpr std::string_view kOddLastIndex = "__lastindex_value";

}  // namespace

bool regexp_last_index_is_odd(const Value& re) {
  const Value& props = re.regex()->props;
  return props.is_object() && has_own(props, kOddLastIndex);
}

Value regexp_last_index_value(const Value& re) {
  if (regexp_last_index_is_odd(re)) return get_own(re.regex()->props, kOddLastIndex).value_or(Value());
  return Value::number(static_cast<double>(re.regex()->last_index));
}

void set_regexp_last_index(const Value& re, const Value& v) {
  if (v.is_number()) {
    const double n = v.as_number();
    if (n >= 0 && n <= 9007199254740991.0 && n == std::floor(n) && !std::signbit(n)) {
      re.regex()->last_index = static_cast<uint64_t>(n);
      if (regexp_last_index_is_odd(re)) delete_property(re.regex()->props, kOddLastIndex);
      return;
    }
  }
  re.regex()->last_index = 0;
  set_property(own_props_made(re), kOddLastIndex, v);
}

bool regexp_last_index_writable(const Value& re) {
  const Value& props = re.regex()->props;
  if (!props.is_object()) return true;
  return !has_own(props, attr_marker(kNonWritable, "lastIndex")) && !scan_property(*props.props(), {}).frozen;
}

bool is_extensible_value(const Value& v) {
  if (v.is_array() && !v.array_data()->named.is_object()) return true;
  if (const Value* props = own_props_slot(v); props && !props->is_object()) return true;
  std::optional<Value> holder = attribute_holder(v);
  if (!holder) return false;
  return scan_property(*holder->props(), {}).extensible();
}

void prevent_extensions(const Value& v) {
  if (std::optional<Value> holder = attribute_holder(v)) set_property(*holder, "__sealed__", Value::boolean(true));
}

void set_integrity_level(const Value& v, bool frozen) {
  std::optional<Value> holder = attribute_holder(v);
  if (!holder) return;
  if (frozen) {
    // Every index turns read-only: a mapped arguments object keeps the
    // values its parameters hold now and follows them no longer.
    if (holder->props()->write_marks) {
      refresh_mapped_arguments(*holder);
      unmap_argument(*holder, {});
    }
    set_property(*holder, "__frozen__", Value::boolean(true));
    return;
  }
  std::vector<std::string> keys = own_string_keys(v);
  for (std::string& k : own_symbol_keys(v)) keys.push_back(std::move(k));
  for (const std::string& k : keys)
    if (!(v.is_array() && k == "length")) set_property(*holder, attr_marker(kNoConf, k), Value::boolean(true));
  set_property(*holder, "__sealed__", Value::boolean(true));
}

bool test_integrity_level(const Value& v, bool frozen) {
  if (v.is_array() && !v.array_data()->named.is_object()) return false;
  if (const Value* props = own_props_slot(v); props && !props->is_object()) return false;
  std::optional<Value> holder = attribute_holder(v);
  // Primitives are frozen and sealed (ECMA-262 §20.1.2.12); other kinds
  // hold no markers and stay as they were made.
  if (!holder) return !v.is_heap() || v.is_str() || v.is_heap_kind(HeapKind::Symbol) || v.is_heap_kind(HeapKind::BigInt);
  const PropList& p = *holder->props();
  PropertyScan whole = scan_property(p, {});
  if (whole.frozen) return true;
  if (whole.extensible()) return false;
  std::vector<std::string> keys = own_string_keys(v);
  for (std::string& k : own_symbol_keys(v)) keys.push_back(std::move(k));
  for (const std::string& k : keys) {
    PropertyScan s = scan_property(p, k);
    // A RegExp's lastIndex is never configurable; only freezing makes it read-only.
    if (k == "lastIndex" && v.is_heap_kind(HeapKind::Regex)) {
      if (frozen) return false;
      continue;
    }
    bool element = v.is_array();  // elements and "length" keep their markers only
    if (element && k == "length") {
      if (frozen && s.writable()) return false;
      continue;
    }
    if (s.configurable()) return false;
    if (frozen && (element || !s.accessor()) && s.writable()) return false;
  }
  return true;
}

void order_index_keys_first(std::vector<std::string>& keys) {
  auto end_of_indexes = std::stable_partition(keys.begin(), keys.end(),
                                              [](const std::string& k) { return array_index_of_key(k) >= 0; });
  std::stable_sort(keys.begin(), end_of_indexes, [](const std::string& a, const std::string& b) {
    return array_index_of_key(a) < array_index_of_key(b);
  });
}

std::vector<std::string> own_string_keys(const Value& v) {
  std::vector<std::string> out;
  // A window lists what script set on it.
  if (v.is_window() && has_window(v.dom_document())) return window_own_property_names(v.dom_document());
  if (v.is_array()) {
    const ArrayData& data = *v.array_data();
    size_t n = data.items.size();
    const Value& named = data.named;
    // A hole is no key, unless an accessor was defined there (the named
    // Object holds it, listed here in its index's place).
    for (size_t i = 0; i < n; ++i)
      if (!array_hole_at(data, i) || (named.is_object() && scan_property(*named.props(), std::to_string(i)).accessor()))
        out.push_back(std::to_string(i));
    out.emplace_back("length");
    if (named.is_object()) {
      std::vector<std::string> listed;
      collect_list_keys(*named.props(), listed);
      for (std::string& k : listed)
        if (int64_t at = array_index_of_key(k); at < 0 || static_cast<size_t>(at) >= n) out.push_back(std::move(k));
    }
    return out;
  }
  if (v.is_str()) {
    for (size_t i = 0; i < v.str_data()->chars; ++i) out.push_back(std::to_string(i));
    out.emplace_back("length");
    return out;
  }
  if (v.is_function()) {
    // "length", "name" and a constructor's "prototype" were made with the
    // function, before any key a script adds (ECMA-262 §10.2.5, §10.2.9,
    // §10.2.10); a define that changes them keeps them in that place.
    std::vector<std::string> listed;
    const Value& props = v.fn_def()->props;
    if (props.is_object()) collect_list_keys(*props.props(), listed);
    auto is_listed = [&](std::string_view k) { return std::find(listed.begin(), listed.end(), k) != listed.end(); };
    for (const char* k : {"length", "name", "prototype"})
      if (is_listed(k) || (std::string_view(k) != "prototype" && !function_key_deleted(v, k))) out.emplace_back(k);
    for (std::string& k : listed)
      if (k != "length" && k != "name" && k != "prototype") out.push_back(std::move(k));
    return out;
  }
  if (v.is_object() && is_html_collection(*v.props())) {
    // Its indices and supported names now, then what script added (its
    // length and methods belong to its interface, WebIDL §3.9).
    const size_t n = live_collection_members(v).size();
    for (size_t i = 0; i < n; ++i) out.push_back(std::to_string(i));
    for (std::string& name : live_collection_names(v)) out.push_back(script_key(name));
    std::vector<std::string> listed;
    collect_list_keys(*v.props(), listed);
    for (std::string& k : listed)
      if (k != "length" && !k.starts_with("@@") && !has_own(v, "__nonenum_" + k) &&
          std::find(out.begin(), out.end(), k) == out.end())
        out.push_back(std::move(k));
    return out;
  }
  if (v.is_heap_kind(HeapKind::Native) || v.is_heap_kind(HeapKind::Intrinsic)) {
    native_own_keys(v, out);
    return out;
  }
  if (v.is_heap_kind(HeapKind::Regex)) {
    out.emplace_back("lastIndex");
    if (const Value& props = v.regex()->props; props.is_object()) collect_list_keys(*props.props(), out);
    order_index_keys_first(out);
    return out;
  }
  if (!v.is_object()) return out;
  collect_list_keys(*v.props(), out);
  if (std::optional<std::vector<std::string>> elements = typed_array_own_keys(v, out)) return std::move(*elements);
  // Integer-like keys come first, in ascending order (ECMA-262 §10.1.11.1).
  order_index_keys_first(out);
  add_script_made_global_keys(v, out);
  // A String wrapper lists its characters first and its "length" before
  // the keys that are not indexes (ECMA-262 §10.4.3.3).
  if (std::optional<Value> text = get_own(v, "__primitive__"); text && text->is_str()) {
    std::vector<std::string> keys;
    const size_t chars = text->str_data()->chars;
    for (size_t i = 0; i < chars; ++i) keys.push_back(std::to_string(i));
    auto names = std::find_if(out.begin(), out.end(), [](const std::string& k) { return array_index_of_key(k) < 0; });
    for (auto it = out.begin(); it != names; ++it)
      if (static_cast<size_t>(array_index_of_key(*it)) >= chars) keys.push_back(std::move(*it));
    keys.emplace_back("length");
    for (auto it = names; it != out.end(); ++it)
      if (*it != "length") keys.push_back(std::move(*it));
    out = std::move(keys);
  }
  return out;
}

std::vector<std::string> own_symbol_keys(const Value& v) {
  std::vector<std::string> out;
  std::optional<Value> holder = v.is_object() || v.is_function() ? attribute_holder(v) : std::nullopt;
  if (!holder) return out;
  const PropList& p = *holder->props();
  ReadBorrow reading(p.borrow);
  std::unordered_set<std::string_view> seen;
  for (const auto& [k, _] : p.entries) {
    std::string_view key = k;
    if ((key.starts_with(kGet) || key.starts_with(kSet)) && key.size() > 6) key = key.substr(6);
    if (key.starts_with("@@") && seen.insert(key).second) out.emplace_back(key);
  }
  return out;
}

Value box_primitive(const Value& v) {
  const char* tag = nullptr;
  if (v.is_number()) tag = "Number";
  else if (v.is_bool()) tag = "Boolean";
  else if (v.is_str()) tag = "String";
  else if (v.is_heap_kind(HeapKind::Symbol)) tag = "Symbol";
  else if (v.is_heap_kind(HeapKind::BigInt)) tag = "BigInt";
  if (!tag) return v;
  return Value::object_from_pairs({{"__primitive__", v}, {"__class__", Value::from_str(tag)}});
}

}  // namespace js
