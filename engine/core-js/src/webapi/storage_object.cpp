// Storage handles and the thread's two storage areas. Items are texts in a
// byte-ordered map (key(n) reads that order); the local area is written to
// the host as one JSON object, each key and value quoted as it is, so no key
// is dropped, renamed or read back as anything else. A change marks the area
// and the write happens once, at the end of the event loop's pass (or when
// the page or the host changes): a loop of setItem calls writes the map
// once, not once per call, and the text saved is the same.
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/json.h"
#include "js/builtins.h"
#include "js/json.h"
#include "js/page_location.h"
#include "js/env.h"
#include "js/vm.h"
#include "js/web_storage.h"
#include "js/child_frames.h"

namespace js {

namespace {

struct StorageArea {
  std::map<std::string, std::string, std::less<>> items;
  size_t bytes = 0;  // key and value text held

  void clear() {
    items.clear();
    bytes = 0;
  }
};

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

std::string area_text(const StorageArea& area) {
  std::string out = "{";
  for (const auto& [key, value] : area.items) {
    if (out.size() > 1) out += ',';
    json_quote(key, out);
    out += ':';
    json_quote(value, out);
  }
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
    ReadBorrow reading(s.borrow);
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
  const StorageArea& area = area_of(s, local);
  auto it = area.items.find(key);
  return Completion::normal(it == area.items.end() ? Value::null() : Value::from_str(it->second));
}

// setItem's write: one search of the ordered map, the key and value copied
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
    auto it = area.items.lower_bound(key);
    const bool found = it != area.items.end() && it->first == key;
    const size_t held = found ? it->first.size() + it->second.size() : 0;
    const size_t after = area.bytes - held + key.size() + value.size();
    if (after > kStorageQuotaBytes)
      return Completion::thrown_value(new_dom_exception(
          "QuotaExceededError", "setItem: the storage area would hold more than " +
                                    std::to_string(kStorageQuotaBytes) + " bytes"));
    if (found) {
      // HTML §12.2.1 setItem: the same value again changes nothing and tells no one.
      if (it->second == value) return Completion::normal(Value());
      if (heard) old_value = std::move(it->second);
      it->second.assign(value);
    } else {
      area.items.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(value));
    }
    area.bytes = after;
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
    auto it = area.items.find(key);
    if (it == area.items.end()) return Completion::normal(Value());
    area.bytes -= it->first.size() + it->second.size();
    old_value = std::move(it->second);
    area.items.erase(it);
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
    if (area.items.empty()) return Completion::normal(Value());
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
  ReadBorrow reading(s.borrow);
  const StorageArea& area = area_of(s, local);
  if (!(position < static_cast<double>(area.items.size()))) return Completion::normal(Value::null());
  auto it = area.items.begin();
  std::advance(it, static_cast<ptrdiff_t>(position));
  return Completion::normal(Value::from_string(it->first));
}

template <bool local>
Completion storage_get_length(const Value&, const Value*, size_t) {
  StorageState& s = storage_state();
  ReadBorrow reading(s.borrow);
  return Completion::normal(Value::number(static_cast<double>(area_of(s, local).items.size())));
}

// The host's text read back: string members only, keys as written; a text
// that is not a JSON object, or items past the quota, load nothing more.
void load_local(StorageArea& area, std::string_view text) {
  base::Result<base::JsonValue> json = base::parse_json(text);
  if (!json || !json->is_object()) return;
  for (base::JsonMember& member : json->object) {
    if (!member.second.is_string()) continue;
    const size_t size = member.first.size() + member.second.string.size();
    if (area.items.contains(member.first) || area.bytes + size > kStorageQuotaBytes) continue;
    area.bytes += size;
    area.items.emplace(std::move(member.first), std::move(member.second.string));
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
  ReadBorrow reading(s.borrow);
  return area_text(s.local);
}

Completion run_storage_prelude(Vm& vm) { return compile_and_run(vm, storage_prelude_text(), Env::new_root()); }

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
