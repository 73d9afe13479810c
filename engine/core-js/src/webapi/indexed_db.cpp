// The IndexedDB natives over the thread's database map. Records keep their
// first insertion place; a put under a key in use replaces the value in
// place. Values are held as the scripts' own objects until the next page
// start rebuilds them from their saved JSON form.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/thread_cell.h"
#include "dom/object_event_targets.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/event_loop.h"
#include "js/indexed_db.h"
#include "js/json.h"
#include "js/web_storage.h"

namespace js {

namespace {

struct IdbStore {
  std::vector<std::pair<std::string, Value>> records;
  // The next number a keyless put tries: starts at 1 and never goes back,
  // so a generated key never names a record that was deleted and re-put.
  uint64_t next_key = 1;

  std::vector<std::pair<std::string, Value>>::iterator find(std::string_view key) {
    for (auto it = records.begin(); it != records.end(); ++it)
      if (it->first == key) return it;
    return records.end();
  }
};

struct IdbDatabase {
  double version = 1;
  // Store names in byte order, so the saved text does not depend on hashing.
  std::map<std::string, IdbStore, std::less<>> stores;
};

using DatabaseMap = std::map<std::string, IdbDatabase, std::less<>>;

// The map holds values: the collector's thread tables are touched first so
// that they outlive it when the thread ends.
base::ThreadCell<DatabaseMap>& databases() {
  (void)possible_root_count();
  thread_local base::ThreadCell<DatabaseMap> map;
  return map;
}

// What every request carries beside its result (IndexedDB §4.1
// IDBRequest): no error, its state, and the event target methods.
void add_request_members(const Value& request) {
  set_property(request, "error", Value::null());
  set_property(request, "source", Value::null());
  set_property(request, "transaction", Value::null());
  set_property(request, "readyState", Value::from_str("pending"));
  set_property(request, "addEventListener", Value::new_native(object_add_event_listener));
  set_property(request, "removeEventListener", Value::new_native(object_remove_event_listener));
  set_property(request, "dispatchEvent", Value::new_native(object_dispatch_event));
}

std::string text_of(const Value* args, size_t argc, size_t i) { return arg_at(args, argc, i).to_string(); }

// The (database, store) names a handle carries in its hidden slots; a
// handle without them names "undefined".
std::pair<std::string, std::string> idb_handle_names(const Value& self) {
  return {get_member(self, "__idb_db").to_string(), get_member(self, "__idb_store").to_string()};
}

IdbStore* find_store(DatabaseMap& map, std::string_view database, std::string_view store) {
  auto db = map.find(database);
  if (db == map.end()) return nullptr;
  auto it = db->second.stores.find(store);
  return it == db->second.stores.end() ? nullptr : &it->second;
}

// The first decimal number from the store's counter that no record uses.
std::string next_generated_key(IdbStore& store) {
  for (;;) {
    std::string key = std::to_string(store.next_key++);
    if (store.find(key) == store.records.end()) return key;
  }
}

void put_record(IdbStore& store, std::string key, Value value) {
  if (auto it = store.find(key); it != store.records.end()) it->second = std::move(value);
  else store.records.emplace_back(std::move(key), std::move(value));
}

Completion idb_store_put(const Value& self, const Value* args, size_t argc) {
  auto [database, store_name] = idb_handle_names(self);
  Value value = arg_at(args, argc, 0);
  std::optional<std::string> key;
  if (argc >= 2 && !args[1].is_undefined()) key = args[1].to_string();
  else if (Value id = get_member(value, "id"); !id.is_nullish()) key = id.to_string();
  std::string stored;
  {
    auto map = databases().borrow_mut();
    IdbStore& store = (*map)[database].stores[store_name];
    stored = key ? std::move(*key) : next_generated_key(store);
    put_record(store, stored, std::move(value));
  }
  idb_persist();
  return Completion::normal(new_idb_request(Value::from_string(std::move(stored))));
}

Completion idb_store_get(const Value& self, const Value* args, size_t argc) {
  auto [database, store_name] = idb_handle_names(self);
  const std::string key = text_of(args, argc, 0);
  Value found;
  {
    auto map = databases().borrow_mut();
    if (IdbStore* store = find_store(*map, database, store_name))
      if (auto it = store->find(key); it != store->records.end()) found = it->second;
  }
  return Completion::normal(new_idb_request(std::move(found)));
}

Completion idb_store_delete(const Value& self, const Value* args, size_t argc) {
  auto [database, store_name] = idb_handle_names(self);
  const std::string key = text_of(args, argc, 0);
  Value removed;  // released after the borrow ends
  {
    auto map = databases().borrow_mut();
    if (IdbStore* store = find_store(*map, database, store_name))
      if (auto it = store->find(key); it != store->records.end()) {
        removed = std::move(it->second);
        store->records.erase(it);
      }
  }
  idb_persist();
  return Completion::normal(new_idb_request(Value()));
}

Completion idb_store_get_all(const Value& self, const Value*, size_t) {
  auto [database, store_name] = idb_handle_names(self);
  std::vector<Value> values;
  {
    auto map = databases().borrow_mut();
    if (IdbStore* store = find_store(*map, database, store_name))
      for (const auto& record : store->records) values.push_back(record.second);
  }
  return Completion::normal(new_idb_request(Value::new_array(std::move(values))));
}

Completion idb_store_clear(const Value& self, const Value*, size_t) {
  auto [database, store_name] = idb_handle_names(self);
  std::vector<std::pair<std::string, Value>> dropped;
  {
    auto map = databases().borrow_mut();
    if (IdbStore* store = find_store(*map, database, store_name)) std::swap(dropped, store->records);
  }
  idb_persist();
  return Completion::normal(new_idb_request(Value()));
}

// createObjectStore(name): an empty store in an existing database; an
// existing store keeps its records.
Completion idb_create_object_store(const Value& self, const Value* args, size_t argc) {
  const std::string database = get_member(self, "__idb_db").to_string();
  const std::string store = text_of(args, argc, 0);
  {
    auto map = databases().borrow_mut();
    if (auto db = map->find(database); db != map->end()) (void)db->second.stores[store];
  }
  idb_persist();
  return Completion::normal(make_idb_store_object(database, store));
}

Completion idb_transaction_object_store(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(make_idb_store_object(get_member(self, "__idb_db").to_string(), text_of(args, argc, 0)));
}

// transaction(names, mode): every store of the database is reachable; there
// is no transaction scope, so oncomplete never runs.
Completion idb_transaction(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::object_from_pairs({
      {"__idb_db", Value::from_string(get_member(self, "__idb_db").to_string())},
      {"objectStore", Value::new_native(idb_transaction_object_store)},
      {"oncomplete", Value::null()},
      {"abort", Value::new_native(noop_native)},
  }));
}

// open(name, version): the database made when missing (an existing one
// keeps its version); the database object reports the version asked for.
Completion idb_open(const Value&, const Value* args, size_t argc) {
  const std::string name = text_of(args, argc, 0);
  const double version = argc < 2 ? 1 : args[1].to_number();
  double old_version = 0;
  {
    auto map = databases().borrow_mut();
    if (auto it = map->find(name); it != map->end()) old_version = it->second.version;
    else (*map)[name].version = version;
  }
  Value db = Value::object_from_pairs({
      {"name", Value::from_string(name)},
      {"version", Value::number(version)},
      {"__idb_db", Value::from_string(name)},
      {"createObjectStore", Value::new_native(idb_create_object_store)},
      {"transaction", Value::new_native(idb_transaction)},
      {"objectStoreNames", Value::new_array({})},
      {"close", Value::new_native(noop_native)},
      {"deleteObjectStore", Value::new_native(noop_native)},
  });
  Value request = Value::object_from_pairs({
      {"result", std::move(db)},
      {"onsuccess", Value::null()},
      {"onupgradeneeded", Value::null()},
      {"onerror", Value::null()},
      {"__idb_old_version", Value::number(old_version)},
  });
  add_request_members(request);
  queue_idb_result(request, 0);
  return Completion::normal(std::move(request));
}

Completion idb_delete_database(const Value&, const Value* args, size_t argc) {
  const std::string name = text_of(args, argc, 0);
  IdbDatabase removed;
  {
    auto map = databases().borrow_mut();
    if (auto it = map->find(name); it != map->end()) {
      removed = std::move(it->second);
      map->erase(it);
    }
  }
  idb_persist();
  return Completion::normal(new_idb_request(Value()));
}

void append_number(double n, std::string& out) {
  if (n != n || n - n != 0) {
    out += "null";  // JSON has no NaN or infinities; read back as version 1
    return;
  }
  out += json_stringify_value(Value::number(n)).value_or("null");
}

// One record list as [[key, JSON text of the value], ...]; a value JSON
// cannot write is left out.
void append_records(const IdbStore& store, std::string& out) {
  out += '[';
  bool first = true;
  for (const auto& [key, value] : store.records) {
    std::optional<std::string> json = json_stringify_value(value);
    if (!json) continue;
    if (!first) out += ',';
    first = false;
    out += '[';
    json_quote(key, out);
    out += ',';
    json_quote(*json, out);
    out += ']';
  }
  out += ']';
}

// A saved store's records: each element a [key, JSON text] pair whose text
// parses; every other element is skipped.
void restore_records(IdbStore& store, const base::JsonValue& list) {
  if (!list.is_array()) return;
  for (const base::JsonValue& element : list.array) {
    if (!element.is_array() || element.array.size() < 2) continue;
    const base::JsonValue& key = element.array[0];
    const base::JsonValue& text = element.array[1];
    if (!key.is_string() || !text.is_string()) continue;
    Completion parsed = json_parse(text.string);
    if (parsed.thrown) continue;
    put_record(store, key.string, std::move(parsed.value));
  }
}

}  // namespace

Value make_idb_store_object(std::string_view database, std::string_view store) {
  return Value::object_from_pairs({
      {"__idb_db", Value::from_string(std::string(database))},
      {"__idb_store", Value::from_string(std::string(store))},
      {"name", Value::from_string(std::string(store))},
      {"put", Value::new_native(idb_store_put)},
      {"add", Value::new_native(idb_store_put)},
      {"get", Value::new_native(idb_store_get)},
      {"delete", Value::new_native(idb_store_delete)},
      {"getAll", Value::new_native(idb_store_get_all)},
      {"clear", Value::new_native(idb_store_clear)},
      {"createIndex", Value::new_native(noop_native)},
  });
}

Value make_indexed_db_object() {
  return Value::object_from_pairs(
      {{"open", Value::new_native(idb_open)}, {"deleteDatabase", Value::new_native(idb_delete_database)}});
}

Value new_idb_request(Value result) {
  Value request = Value::object_from_pairs({
      {"result", std::move(result)},
      {"onsuccess", Value::null()},
      {"onerror", Value::null()},
  });
  add_request_members(request);
  queue_idb_result(request, 1);
  return request;
}

std::string idb_saved_text() {
  std::string out = "{";
  auto map = databases().borrow();
  for (const auto& [name, db] : *map) {
    if (out.size() > 1) out += ',';
    json_quote(name, out);
    out += ":{\"version\":";
    append_number(db.version, out);
    out += ",\"stores\":{";
    bool first = true;
    for (const auto& [store_name, store] : db.stores) {
      if (!first) out += ',';
      first = false;
      json_quote(store_name, out);
      out += ':';
      append_records(store, out);
    }
    out += "}}";
  }
  out += '}';
  return out;
}

void idb_persist() {
  std::optional<std::string> origin = storage_origin();
  if (!origin || !storage_host_installed()) return;
  storage_host_put(*origin, "idb", idb_saved_text());
}

void idb_restore_from_text(std::string_view text) {
  base::Result<base::JsonValue> json = base::parse_json(text);
  if (!json || !json->is_object()) return;
  DatabaseMap restored;
  for (const base::JsonMember& member : json->object) {
    IdbDatabase db;
    if (const base::JsonValue* version = member.second.find("version");
        version && version->kind == base::JsonValue::Kind::Number)
      db.version = version->number;
    if (const base::JsonValue* stores = member.second.find("stores"); stores && stores->is_object())
      for (const base::JsonMember& store : stores->object) {
        IdbStore records;
        restore_records(records, store.second);
        db.stores.insert_or_assign(store.first, std::move(records));
      }
    restored.insert_or_assign(member.first, std::move(db));
  }
  // The old map is released after the borrow ends.
  std::swap(restored, *databases().borrow_mut());
}

void idb_restore_databases() {
  std::optional<std::string> text;
  if (std::optional<std::string> origin = storage_origin()) text = storage_host_get(*origin, "idb");
  idb_restore_from_text(text.value_or("{}"));
}

}  // namespace js
