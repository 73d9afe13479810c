// The own keys listings show, in the order of ECMA-262 §10.1.11.1
// OrdinaryOwnPropertyKeys: array indexes ascending, then the other keys in
// the order they were made.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "buffers/typed_array_properties.h"
#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/dom_bindings.h"
#include "js/json.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

bool marked_hidden_from_listing(const Value& props, std::string_view key) {
  auto mark = get_own(props, "__nonenum_" + std::string(key));
  return mark && mark->to_boolean();
}

// The enumerable keys an own list names, in order of first mention (an
// accessor's getter and setter name it once).
std::vector<std::string> enumerable_list_keys(const Value& props) {
  std::vector<std::string> keys;
  if (!props.is_object()) return keys;
  const PropList& p = *props.props();
  // The names marked not enumerable, and the accessors marked enumerable
  // outright, gathered in one pass and sorted, so each key is told apart
  // in logarithmic time without a table per call.
  std::vector<std::string_view> hidden, shown_accessors;
  for (const auto& [k, v] : p.entries) {
    std::string_view key = k;
    if (key.starts_with("__nonenum_") && v.to_boolean()) hidden.push_back(key.substr(10));
    else if (key.starts_with("__enum_")) shown_accessors.push_back(key.substr(7));
  }
  std::sort(hidden.begin(), hidden.end());
  std::sort(shown_accessors.begin(), shown_accessors.end());
  auto among = [](const std::vector<std::string_view>& sorted, std::string_view name) {
    return !sorted.empty() && std::binary_search(sorted.begin(), sorted.end(), name);
  };
  // Only an accessor's name can come twice (its getter, its setter, a data
  // entry of a key that changed kind): the names are checked once one is met.
  std::vector<std::string_view> names;
  std::unordered_set<std::string_view> listed;
  bool checking = false;
  for (const auto& [k, v] : p.entries) {
    std::string_view name = k;
    bool accessor = name.starts_with("__get_") || name.starts_with("__set_");
    if (accessor) name.remove_prefix(6);
    else if (!is_public_key(name)) continue;
    if (among(hidden, name) && !(accessor && among(shown_accessors, name))) continue;
    if (accessor && !checking) {
      checking = true;
      listed.insert(names.begin(), names.end());
    }
    if (checking && !listed.insert(name).second) continue;
    names.push_back(name);
  }
  keys.assign(names.begin(), names.end());
  return keys;
}

}  // namespace

void add_script_made_global_keys(const Value& v, std::vector<std::string>& keys) {
  const Vm* vm = current_vm();
  if (!vm || !v.is_object()) return;
  const Value* global = vm->globals.global_this_entry();
  if (!global || !global->is_object() || global->props() != v.props()) return;
  std::vector<std::pair<uint64_t, std::string_view>> made;
  vm->globals.for_each_script_name([&](std::string_view name, const ScriptGlobalNote& note) {
    if (note.made_by != ScriptGlobal::Lexical && vm->globals.contains(name) && !find_own_property(*v.props(), name))
      made.emplace_back(note.serial, name);
  });
  std::sort(made.begin(), made.end());
  for (const auto& [serial, name] : made) keys.emplace_back(name);
}

std::vector<std::string> own_enumerable_keys(const Value& v) {
  std::vector<std::string> keys;
  // A window lists what script set on it.
  if (v.is_window() && has_window(v.dom_document())) return window_own_keys(v.dom_document());
  if (v.is_array()) {
    // The elements, then the named properties a script gave the array
    // (an element a define made non-enumerable is left out).
    const ArrayData& data = *v.array_data();
    size_t n = data.items.size();
    const Value& named = data.named;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      if (!named.is_object()) {
        keys.push_back(std::to_string(i));
        continue;
      }
      std::string key = std::to_string(i);
      // A hole is listed only when an enumerable accessor was defined there.
      if (array_hole_at(data, i)) {
        if (PropertyScan s = scan_property(*named.props(), key); s.accessor() && s.enumerable())
          keys.push_back(std::move(key));
        continue;
      }
      if (!marked_hidden_from_listing(named, key)) keys.push_back(std::move(key));
    }
    for (std::string& k : enumerable_list_keys(named))
      if (int64_t at = array_index_of_key(k); at < 0 || static_cast<size_t>(at) >= n) keys.push_back(std::move(k));
    return keys;
  }
  if (v.is_str()) {
    for (size_t i = 0; i < v.str_data()->chars; ++i) keys.push_back(std::to_string(i));
    return keys;
  }
  // A live collection's own properties are its indices (its length and
  // methods belong to its interface, WebIDL §3.9).
  if (v.is_object() && is_html_collection(*v.props())) {
    const size_t n = live_collection_members(v).size();
    for (size_t i = 0; i < n; ++i) keys.push_back(std::to_string(i));
    return keys;
  }
  const Value* own_props = own_props_slot(v);
  Value props = own_props ? *own_props : v;
  keys = enumerable_list_keys(props);
  if (std::optional<std::vector<std::string>> elements = typed_array_own_keys(v, keys)) return std::move(*elements);
  if (!v.is_function()) {
    order_index_keys_first(keys);
    add_script_made_global_keys(v, keys);
    return keys;
  }
  // A function's "length", "name" and "prototype" come first, where they
  // were made, also once a define changed them.
  constexpr std::string_view kMadeFirst[] = {"length", "name", "prototype"};
  auto rank = [&](const std::string& k) {
    for (size_t i = 0; i < std::size(kMadeFirst); ++i)
      if (k == kMadeFirst[i]) return i;
    return std::size(kMadeFirst);
  };
  std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  return keys;
}

std::vector<std::pair<std::string, Value>> value_own_keys(const Value& v) {
  std::vector<std::pair<std::string, Value>> out;
  if (v.is_array()) {
    const ArrayData& data = *v.array_data();
    const std::vector<Value>& items = data.items;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
      if (!array_hole_at(data, i)) out.emplace_back(std::to_string(i), items[i]);
    return out;
  }
  const Value* own_props = own_props_slot(v);
  Value props = own_props ? *own_props : v;
  if (!props.is_object()) return out;
  for (std::string& k : own_enumerable_keys(v)) {
    Value value = get_own(props, k).value_or(Value());
    out.emplace_back(std::move(k), std::move(value));
  }
  return out;
}

}  // namespace js
