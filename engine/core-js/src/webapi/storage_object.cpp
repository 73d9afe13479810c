// Storage handles and the thread's two storage areas. Items are texts
// found by a hash index and listed in byte order of their keys (key(n) and
// the saved text read that order; storage_area.h); the local area is written to
// the host as one JSON object, each key and value quoted as it is, so no key
// is dropped, renamed or read back as anything else. A change marks the area
// and the write happens once, at the end of the event loop's pass (or when
// the page or the host changes): a loop of setItem calls writes the map
// once, not once per call, and the text saved is the same.
#include <cstring>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "js/builtins.h"
#include "js/json.h"
#include "js/page_location.h"
#include "js/env.h"
#include "js/vm.h"
#include "js/web_storage.h"
#include "js/child_frames.h"
#include "webapi/storage_area.h"

namespace js {

namespace {

struct StorageState {
  StorageArea local, session;
  BorrowState borrow;
  // The origin the page started with: writes never follow a later change
  // of the document URL (pushState cannot move the origin, but a stored
  // area must not depend on that).
  std::optional<std::string> origin;
  StorageHost* host = nullptr;
  // The host when the thread owns it (storage_host_set).
  std::unique_ptr<StorageHost> owned;
  bool local_changed = false;  // not yet written to the host
};

StorageState& storage_state() {
  thread_local StorageState s;
  return s;
}

StorageArea& area_of(StorageState& s, bool local) { return local ? s.local : s.session; }

// Whether JSON writes the text between its quotes as it stands (RFC 8259
// §7: no control character, quote, backslash or byte past ASCII).
bool json_plain(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// The text of an area whose keys and values are all plain: its size known
// beforehand, each key and value copied once.
std::string plain_area_text(StorageArea& area, size_t size) {
  std::string out(size, '\0');
  char* at = out.data();
  auto put = [&](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  *at++ = '{';
  area.for_each_in_order([&](const StorageItem& item) {
    if (at - out.data() > 1) *at++ = ',';
    *at++ = '"';
    put(item.key);
    put("\":\"");
    put(item.value);
    *at++ = '"';
  });
  *at++ = '}';
  return out;
}

std::string area_text(StorageArea& area) {
  bool plain = true;
  size_t size = 2;
  area.for_each_in_order([&](const StorageItem& item) {
    plain = plain && json_plain(item.key) && json_plain(item.value);
    size += item.key.size() + item.value.size() + 6;
  });
  if (plain) return plain_area_text(area, area.empty() ? size : size - 1);
  std::string out = "{";
  out.reserve(size);
  area.for_each_in_order([&](const StorageItem& item) {
    if (out.size() > 1) out += ',';
    json_quote(item.key, out);
    out += ':';
    json_quote(item.value, out);
  });
  out += '}';
  return out;
}

void persist_local() { storage_state().local_changed = true; }

}  // namespace

void flush_local_storage() {
  StorageState& s = storage_state();
  if (!std::exchange(s.local_changed, false) || !s.host || !s.origin) return;
  std::string text;
  {
    WriteBorrow ordering(s.borrow);  // the text's order may sort new keys
    text = area_text(s.local);
  }
  s.host->put(*s.origin, "local", text);
}

namespace {

// Argument i as text: a string argument's own text, read in place; any
// other value converted into `spare`. The view lives as long as the call's
// arguments (or `spare`).
std::string_view text_argument(const Value* args, size_t argc, size_t i, std::string& spare) {
  const Value& v = arg_at(args, argc, i);
  if (v.is_str()) return v.str();
  spare = v.to_string();
  return spare;
}

template <bool local>
Completion storage_get_item(const Value&, const Value* args, size_t argc) {
  std::string spare;
  const std::string_view key = text_argument(args, argc, 0, spare);
  StorageState& s = storage_state();
  ReadBorrow reading(s.borrow);
  const StorageItem* item = area_of(s, local).find(key);
  return Completion::normal(item ? Value::from_str(item->value) : Value::null());
}

// setItem's write: one probe of the area's index, the key and value copied
// once into it, and the texts of a storage event only when another window
// hears it.
template <bool local>
Completion storage_set_item(const Value&, const Value* args, size_t argc) {
  std::string key_spare, value_spare;
  const std::string_view key = text_argument(args, argc, 0, key_spare);
  const std::string_view value = text_argument(args, argc, 1, value_spare);
  const bool heard = storage_events_heard();
  StorageState& s = storage_state();
  std::optional<std::string> old_value;
  {
    WriteBorrow writing(s.borrow);
    StorageArea& area = area_of(s, local);
    StorageItem* item = area.find(key);
    const size_t held = item ? item->key.size() + item->value.size() : 0;
    const size_t after = area.bytes() - held + key.size() + value.size();
    if (after > kStorageQuotaBytes)
      return Completion::thrown_value(new_dom_exception(
          "QuotaExceededError", "setItem: the storage area would hold more than " +
                                    std::to_string(kStorageQuotaBytes) + " bytes"));
    if (item) {
      // HTML §12.2.1 setItem: the same value again changes nothing and tells no one.
      if (item->value == value) return Completion::normal(Value());
      if (heard) old_value = item->value;
      area.replace_value(*item, value);
    } else {
      area.add(key, value);
    }
  }
  if (local) persist_local();
  if (heard) queue_storage_events(local, std::string(key), std::move(old_value), std::string(value));
  return Completion::normal(Value());
}

template <bool local>
Completion storage_remove_item(const Value&, const Value* args, size_t argc) {
  std::string spare;
  const std::string_view key = text_argument(args, argc, 0, spare);
  StorageState& s = storage_state();
  std::optional<std::string> old_value;
  {
    WriteBorrow writing(s.borrow);
    StorageArea& area = area_of(s, local);
    StorageItem* item = area.find(key);
    if (!item) return Completion::normal(Value());
    old_value.emplace();
    area.remove(*item, *old_value);
  }
  if (local) persist_local();
  queue_storage_events(local, std::string(key), std::move(old_value), std::nullopt);
  return Completion::normal(Value());
}

template <bool local>
Completion storage_clear(const Value&, const Value*, size_t) {
  StorageState& s = storage_state();
  {
    WriteBorrow writing(s.borrow);
    StorageArea& area = area_of(s, local);
    // HTML §12.2.1 clear: an empty area changes nothing and tells no one.
    if (area.empty()) return Completion::normal(Value());
    area.clear();
  }
  if (local) persist_local();
  queue_storage_events(local, std::nullopt, std::nullopt, std::nullopt);
  return Completion::normal(Value());
}

// key(n): n as an unsigned position (NaN and negatives 0, fractions cut,
// saturated); the key at that place in byte order, or null.
template <bool local>
Completion storage_key(const Value&, const Value* args, size_t argc) {
  const double n = arg_at(args, argc, 0).to_number();
  const double position = n > 0 ? n : 0;
  StorageState& s = storage_state();
  // Reading the order may sort keys added since it was last read.
  WriteBorrow ordering(s.borrow);
  StorageArea& area = area_of(s, local);
  if (!(position < static_cast<double>(area.size()))) return Completion::normal(Value::null());
  return Completion::normal(Value::from_string(area.at_order(static_cast<size_t>(position)).key));
}

template <bool local>
Completion storage_get_length(const Value&, const Value*, size_t) {
  StorageState& s = storage_state();
  ReadBorrow reading(s.borrow);
  return Completion::normal(Value::number(static_cast<double>(area_of(s, local).size())));
}

// The host's text read back: string members only, keys as written; a text
// that is not a JSON object, or items past the quota, load nothing more.
void load_local(StorageArea& area, std::string_view text) {
  base::Result<base::JsonValue> json = base::parse_json(text);
  if (!json || !json->is_object()) return;
  for (base::JsonMember& member : json->object) {
    if (!member.second.is_string()) continue;
    const size_t size = member.first.size() + member.second.string.size();
    if (area.find(member.first) || area.bytes() + size > kStorageQuotaBytes) continue;
    area.add(std::move(member.first), std::move(member.second.string));
  }
}

}  // namespace

void set_storage_host(StorageHost* host) {
  flush_local_storage();
  StorageState& s = storage_state();
  s.host = nullptr;
  if (s.owned.get() != host) s.owned.reset();
  s.host = host;
}

void storage_host_set(std::unique_ptr<StorageHost> host) {
  flush_local_storage();
  StorageState& s = storage_state();
  // The previous host is gone before the new one is stored.
  s.host = nullptr;
  s.owned.reset();
  s.owned = std::move(host);
  s.host = s.owned.get();
}

StorageHost* storage_host() { return storage_state().host; }
bool storage_host_installed() { return storage_state().host != nullptr; }

std::optional<std::string> storage_host_get(std::string_view origin, std::string_view kind) {
  StorageHost* host = storage_state().host;
  return host ? host->get(origin, kind) : std::nullopt;
}

void storage_host_put(std::string_view origin, std::string_view kind, std::string_view data) {
  if (StorageHost* host = storage_state().host) host->put(origin, kind, data);
}

void start_page_storage() {
  // The last page's changes go under the origin it started with.
  flush_local_storage();
  StorageState& s = storage_state();
  s.origin = page_origin();
  std::optional<std::string> text;
  if (s.host && s.origin) text = s.host->get(*s.origin, "local");
  WriteBorrow writing(s.borrow);
  s.local.clear();
  s.session.clear();
  if (text) load_local(s.local, *text);
}

std::optional<std::string> storage_origin() { return storage_state().origin; }

std::string local_storage_text() {
  StorageState& s = storage_state();
  WriteBorrow ordering(s.borrow);
  return area_text(s.local);
}

namespace {

// The page's Storage objects: a Proxy over a plain object whose prototype is
// Storage.prototype and whose engine slot says which area it stands for. The
// traps and the methods are natives, so a method call or a named read costs
// one native call, not a script closure and a WeakMap search.
constexpr char kAreaSlot[] = "__storage_area__";

// The area a Storage method's receiver stands for: true for the local one,
// false for the session one, none for any other value.
std::optional<bool> area_of_receiver(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  // make_platform_proxy puts the target first; wrap() writes the slot
  // after the prototype link Object.create made.
  {
    const PropList& proxy = *self.props();
    ReadBorrow reading(proxy.borrow);
    if (!proxy.entries.empty() && same_key(proxy.entries[0].first, "__proxy_target__") &&
        proxy.entries[0].second.is_object()) {
      const PropList& p = *proxy.entries[0].second.props();
      ReadBorrow reading_target(p.borrow);
      if (p.entries.size() > 1 && same_key(p.entries[1].first, kAreaSlot) && p.entries[1].second.is_bool())
        return p.entries[1].second.as_bool();
    }
  }
  std::optional<Value> target = proxy_target_of(self);
  if (!target || !target->is_object()) return std::nullopt;
  // wrap() writes the slot after the prototype link Object.create made.
  const PropList& p = *target->props();
  {
    ReadBorrow reading(p.borrow);
    if (p.entries.size() > 1 && same_key(p.entries[1].first, kAreaSlot) && p.entries[1].second.is_bool())
      return p.entries[1].second.as_bool();
  }
  std::optional<Value> which = get_own(*target, kAreaSlot);
  if (!which || !which->is_bool()) return std::nullopt;
  return which->as_bool();
}

Completion illegal_invocation() { return throw_error("TypeError: Illegal invocation"); }

// WebIDL §3.7.6: an operation called with fewer than its required arguments
// throws a TypeError.
Completion missing_arguments(std::string_view what, size_t needed, size_t given) {
  return throw_error("TypeError: Failed to execute '" + std::string(what) + "' on 'Storage': " +
                     std::to_string(needed) + " argument" + (needed > 1 ? "s" : "") + " required, but only " +
                     std::to_string(given) + " present.");
}

// One Storage.prototype method: its area from the receiver, its arguments
// counted, then the area's native.
template <Completion (*for_local)(const Value&, const Value*, size_t),
          Completion (*for_session)(const Value&, const Value*, size_t), size_t kNeeded>
Completion storage_method(const Value& self, const Value* args, size_t argc, std::string_view what) {
  std::optional<bool> local = area_of_receiver(self);
  if (!local) return illegal_invocation();
  if (argc < kNeeded) return missing_arguments(what, kNeeded, argc);
  return *local ? for_local(self, args, argc) : for_session(self, args, argc);
}

Completion storage_method_key(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_key<true>, storage_key<false>, 1>(self, args, argc, "key");
}
Completion storage_method_get_item(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_get_item<true>, storage_get_item<false>, 1>(self, args, argc, "getItem");
}
Completion storage_method_set_item(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_set_item<true>, storage_set_item<false>, 2>(self, args, argc, "setItem");
}
Completion storage_method_remove_item(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_remove_item<true>, storage_remove_item<false>, 1>(self, args, argc, "removeItem");
}
Completion storage_method_clear(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_clear<true>, storage_clear<false>, 0>(self, args, argc, "clear");
}
Completion storage_method_length(const Value& self, const Value* args, size_t argc) {
  return storage_method<storage_get_length<true>, storage_get_length<false>, 0>(self, args, argc, "length");
}

// The item a key names, or none: only a string key names an item.
template <bool local>
std::optional<Value> item_named(const Value& key) {
  if (!key.is_str()) return std::nullopt;
  StorageState& s = storage_state();
  ReadBorrow reading(s.borrow);
  const StorageItem* item = area_of(s, local).find(key.str());
  if (!item) return std::nullopt;
  return Value::from_str(item->value);
}

Completion no_script_running() { return throw_error("no script is running"); }

// The traps (arguments as the Proxy hands them: target, key, then the
// value or receiver). The proxy is a platform one, so a method along the
// target's chain reads without the get trap (make_platform_proxy); the trap
// too looks along the target's chain first, so a
// name Storage.prototype or Object.prototype has reads the built-in; only a
// string none has reads an item (HTML §12.2.1 with WebIDL §3.9's legacy
// platform objects, without [LegacyOverrideBuiltIns]).
template <bool local>
Completion storage_trap_get(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return no_script_running();
  const Value& target = arg_at(args, argc, 0);
  const Value& key = arg_at(args, argc, 1);
  const std::string stored = key.is_str() ? std::string() : to_property_key(key);
  const std::string_view name = key.is_str() ? key.str() : std::string_view(stored);
  Completion built_in = ordinary_get_with_receiver(*vm, target, name, arg_at(args, argc, 2));
  if (built_in.thrown || !built_in.value.is_undefined() || !key.is_str()) return built_in;
  Completion in_chain = in_operator(*vm, key, target);
  if (in_chain.thrown || in_chain.value.to_boolean()) return in_chain.thrown ? in_chain : built_in;
  std::optional<Value> item = item_named<local>(key);
  return Completion::normal(item ? std::move(*item) : Value());
}

// A string key is the named setter: setItem, whatever the prototype has.
template <bool local>
Completion storage_trap_set(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return no_script_running();
  const Value& target = arg_at(args, argc, 0);
  const Value& key = arg_at(args, argc, 1);
  if (!key.is_str()) return ordinary_set_with_receiver(*vm, target, to_property_key(key), arg_at(args, argc, 2), target);
  const Value pair[2] = {key, arg_at(args, argc, 2)};
  if (Completion c = storage_set_item<local>(Value(), pair, 2); c.thrown) return c;
  return Completion::normal(Value::boolean(true));
}

template <bool local>
Completion storage_trap_has(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return no_script_running();
  const Value& key = arg_at(args, argc, 1);
  if (item_named<local>(key)) return Completion::normal(Value::boolean(true));
  return in_operator(*vm, key, arg_at(args, argc, 0));
}

template <bool local>
Completion storage_trap_delete(const Value&, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 1);
  if (item_named<local>(key)) {
    if (Completion c = storage_remove_item<local>(Value(), &key, 1); c.thrown) return c;
    return Completion::normal(Value::boolean(true));
  }
  return delete_member(arg_at(args, argc, 0), to_property_key(key));
}

// The items' keys in the area's order; the target's own keys are none.
template <bool local>
Completion storage_trap_own_keys(const Value&, const Value*, size_t) {
  std::vector<Value> keys;
  {
    StorageState& s = storage_state();
    WriteBorrow ordering(s.borrow);
    StorageArea& area = area_of(s, local);
    keys.reserve(area.size());
    area.for_each_in_order([&](const StorageItem& item) { keys.push_back(Value::from_string(item.key)); });
  }
  return Completion::normal(Value::new_array(std::move(keys)));
}

template <bool local>
Completion storage_trap_own_descriptor(const Value&, const Value* args, size_t argc) {
  std::optional<Value> item = item_named<local>(arg_at(args, argc, 1));
  if (!item) return Completion::normal(Value());
  return Completion::normal(Value::object_from_pairs({{"value", std::move(*item)},
                                                      {"writable", Value::boolean(true)},
                                                      {"enumerable", Value::boolean(true)},
                                                      {"configurable", Value::boolean(true)}}));
}

// Defining a string-named property sets the item to the descriptor's value.
template <bool local>
Completion storage_trap_define(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return no_script_running();
  const Value& target = arg_at(args, argc, 0);
  const Value& key = arg_at(args, argc, 1);
  const Value& descriptor = arg_at(args, argc, 2);
  if (!key.is_str()) {
    GivenDescriptor given;
    if (Completion r = read_given_descriptor(*vm, descriptor, given); r.thrown) return r;
    return define_own_property(target, to_property_key(key), given, false);
  }
  Completion value = read_member(*vm, descriptor, "value");
  if (value.thrown) return value;
  const Value pair[2] = {key, value.value};
  if (Completion c = storage_set_item<local>(Value(), pair, 2); c.thrown) return c;
  return Completion::normal(Value::boolean(true));
}

template <bool local>
Value storage_traps() {
  return Value::object_from_pairs({
      {"get", named_native(storage_trap_get<local>, "get", 3)},
      {"set", named_native(storage_trap_set<local>, "set", 4)},
      {"has", named_native(storage_trap_has<local>, "has", 2)},
      {"deleteProperty", named_native(storage_trap_delete<local>, "deleteProperty", 2)},
      {"ownKeys", named_native(storage_trap_own_keys<local>, "ownKeys", 1)},
      {"getOwnPropertyDescriptor", named_native(storage_trap_own_descriptor<local>, "getOwnPropertyDescriptor", 2)},
      {"defineProperty", named_native(storage_trap_define<local>, "defineProperty", 3)},
  });
}

// wrap(target, local): the target marked as the area's and the Proxy over it.
Completion storage_wrap(const Value&, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  if (!target.is_object()) return throw_error("TypeError: a Storage object wraps an object");
  const bool local = arg_at(args, argc, 1).to_boolean();
  set_property(target, kAreaSlot, Value::boolean(local));
  return make_platform_proxy(target, local ? storage_traps<true>() : storage_traps<false>());
}

Value storage_prelude_natives() {
  return Value::object_from_pairs({
      {"key", named_native(storage_method_key, "key", 1)},
      {"getItem", named_native(storage_method_get_item, "getItem", 1)},
      {"setItem", named_native(storage_method_set_item, "setItem", 2)},
      {"removeItem", named_native(storage_method_remove_item, "removeItem", 1)},
      {"clear", named_native(storage_method_clear, "clear", 0)},
      {"length", named_native(storage_method_length, "get length", 0)},
      {"wrap", Value::new_native(storage_wrap)},
  });
}

}  // namespace

// The prelude is a function of the natives it installs; they reach no other
// script.
Completion run_storage_prelude(Vm& vm) {
  Completion made = compile_and_run(vm, storage_prelude_text(), Env::new_root());
  if (made.thrown) return made;
  const Value natives = storage_prelude_natives();
  return call_function(vm, made.value, Value(), &natives, 1);
}

namespace {

// Each area's natives know their area, so a call reads no member of its
// receiver to find it.
template <bool local>
Value storage_object_of() {
  return Value::object_from_pairs({
      {"getItem", Value::new_native(storage_get_item<local>)},
      {"setItem", Value::new_native(storage_set_item<local>)},
      {"removeItem", Value::new_native(storage_remove_item<local>)},
      {"clear", Value::new_native(storage_clear<local>)},
      {"key", Value::new_native(storage_key<local>)},
      {"__get_length", Value::new_native(storage_get_length<local>)},
  });
}

}  // namespace

Value make_storage_object(bool local) { return local ? storage_object_of<true>() : storage_object_of<false>(); }

}  // namespace js
