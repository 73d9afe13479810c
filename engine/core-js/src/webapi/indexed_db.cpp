// The native side of IndexedDB: the thread's databases in their saved form
// (one JSON text per record value, keys and store schemas checked), the
// natives the object model of indexed_db_prelude.js calls (load, save,
// queue), and the saving through the StorageHost. A saved text from the
// host or from script is taken apart and checked member by member: what
// does not have the expected form is skipped, never fatal.
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/thread_cell.h"
#include "js/builtins.h"
#include "js/env.h"
#include "js/event_loop.h"
#include "js/indexed_db.h"
#include "js/json.h"
#include "js/vm.h"
#include "js/web_storage.h"

namespace js {

namespace {

struct IdbStore {
  // (key as compact JSON, value as JSON text), in the order first stored.
  std::vector<std::pair<std::string, std::string>> records;
  // The store's key path, key generator and indexes as compact JSON, or
  // empty for a store saved without them.
  std::string schema;
};

struct IdbDatabase {
  double version = 1;
  // Store names in byte order, so the saved text does not depend on hashing.
  std::map<std::string, IdbStore, std::less<>> stores;
};

using DatabaseMap = std::map<std::string, IdbDatabase, std::less<>>;

base::ThreadCell<DatabaseMap>& databases() {
  thread_local base::ThreadCell<DatabaseMap> map;
  return map;
}

using base::JsonValue;

// A finite number: the reader turns an overflowing literal into an
// infinity, which the writer could only write as null.
bool is_number(const JsonValue& v) { return v.kind == JsonValue::Kind::Number && std::isfinite(v.number); }
bool is_bool(const JsonValue& v) { return v.kind == JsonValue::Kind::Bool; }

// A key in its saved form (IndexedDB §2.6): a string, a number, an array of
// keys, or one of {"inf": 1 or -1}, {"date": ms}, {"binary": [bytes]}.
// The reader's depth bound bounds the recursion.
bool valid_key(const JsonValue& k) {
  switch (k.kind) {
    case JsonValue::Kind::String: return true;
    case JsonValue::Kind::Number: return is_number(k);
    case JsonValue::Kind::Array:
      for (const JsonValue& e : k.array)
        if (!valid_key(e)) return false;
      return true;
    case JsonValue::Kind::Object: {
      if (k.object.size() != 1) return false;
      const auto& [name, v] = k.object[0];
      if (name == "inf") return is_number(v) && (v.number == 1 || v.number == -1);
      if (name == "date") return is_number(v);
      if (name != "binary" || !v.is_array()) return false;
      for (const JsonValue& b : v.array)
        if (!is_number(b) || b.number < 0 || b.number > 255 || b.number != static_cast<int>(b.number)) return false;
      return true;
    }
    default: return false;
  }
}

// A key path: a text or a non-empty array of texts.
bool valid_key_path(const JsonValue& p) {
  if (p.is_string()) return true;
  if (!p.is_array() || p.array.empty()) return false;
  for (const JsonValue& e : p.array)
    if (!e.is_string()) return false;
  return true;
}

void add_member(JsonValue& object, std::string name, JsonValue v) { object.object.push_back({std::move(name), std::move(v)}); }

JsonValue json_bool(bool b) {
  JsonValue v;
  v.kind = JsonValue::Kind::Bool;
  v.boolean = b;
  return v;
}

JsonValue json_number(double n) {
  JsonValue v;
  v.kind = JsonValue::Kind::Number;
  v.number = n;
  return v;
}

bool flag(const JsonValue& object, std::string_view name) {
  const JsonValue* v = object.find(name);
  return v && is_bool(*v) && v->boolean;
}

// A store's schema with every member checked: keyPath (null when missing
// or malformed), autoIncrement, next (the key generator, at least 1) and
// the indexes that have a valid key path.
std::string normalized_schema(const JsonValue& s) {
  if (!s.is_object()) return {};
  JsonValue out;
  out.kind = JsonValue::Kind::Object;
  const JsonValue* path = s.find("keyPath");
  add_member(out, "keyPath", path && valid_key_path(*path) ? *path : JsonValue());
  add_member(out, "autoIncrement", json_bool(flag(s, "autoIncrement")));
  const JsonValue* next = s.find("next");
  add_member(out, "next", json_number(next && is_number(*next) && next->number >= 1 ? next->number : 1));
  JsonValue indexes;
  indexes.kind = JsonValue::Kind::Object;
  if (const JsonValue* list = s.find("indexes"); list && list->is_object())
    for (const base::JsonMember& index : list->object) {
      const JsonValue* index_path = index.second.find("keyPath");
      if (!index_path || !valid_key_path(*index_path)) continue;
      JsonValue one;
      one.kind = JsonValue::Kind::Object;
      add_member(one, "keyPath", *index_path);
      add_member(one, "unique", json_bool(flag(index.second, "unique")));
      add_member(one, "multiEntry", json_bool(flag(index.second, "multiEntry")));
      add_member(indexes, index.first, std::move(one));
    }
  add_member(out, "indexes", std::move(indexes));
  return base::write_json(out);
}

// A saved store's records: each element a [key, JSON text] pair with a
// valid key and a text that parses; a later record of the same key
// replaces the value in place; every other element is skipped.
void restore_records(IdbStore& store, const JsonValue& list) {
  if (!list.is_array()) return;
  std::map<std::string, size_t, std::less<>> at;
  for (const JsonValue& element : list.array) {
    if (!element.is_array() || element.array.size() < 2) continue;
    const JsonValue& key = element.array[0];
    const JsonValue& text = element.array[1];
    if (!valid_key(key) || !text.is_string()) continue;
    if (json_parse(text.string).thrown) continue;
    std::string key_text = base::write_json(key);
    if (auto it = at.find(key_text); it != at.end()) {
      store.records[it->second].second = text.string;
      continue;
    }
    at.emplace(key_text, store.records.size());
    store.records.emplace_back(std::move(key_text), text.string);
  }
}

void append_number(double n, std::string& out) {
  if (n != n || n - n != 0) {
    out += "null";  // JSON has no NaN or infinities; read back as version 1
    return;
  }
  out += json_stringify_value(Value::number(n)).value_or("null");
}

Completion idb_load_native(const Value&, const Value*, size_t) { return Completion::normal(Value::from_string(idb_saved_text())); }

// save(text): the page's whole database map after a commit.
Completion idb_save_native(const Value&, const Value* args, size_t argc) {
  idb_restore_from_text(arg_at(args, argc, 0).to_string());
  idb_persist();
  return Completion::normal(Value());
}

// queue(fn): fn runs as a task of the event loop, after the tasks queued before it.
Completion idb_queue_native(const Value&, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  if (!is_callable(fn)) return throw_error("TypeError: queue needs a function");
  queue_idb_result(fn, kIdbTask);
  return Completion::normal(Value());
}

// queueFirst(fn): fn runs once the current task's jobs are done, before
// the tasks already queued.
Completion idb_queue_first_native(const Value&, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  if (!is_callable(fn)) return throw_error("TypeError: queueFirst needs a function");
  queue_idb_task_first(fn);
  return Completion::normal(Value());
}

}  // namespace

Value make_indexed_db_object() {
  return Value::object_from_pairs({{"load", Value::new_native(idb_load_native)},
                                   {"save", Value::new_native(idb_save_native)},
                                   {"queue", Value::new_native(idb_queue_native)},
                                   {"queueFirst", Value::new_native(idb_queue_first_native)}});
}

Completion run_indexed_db_prelude(Vm& vm) {
  return compile_and_run(vm, indexed_db_prelude_text(), Env::new_root());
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
    bool schemas = false;
    for (const auto& [store_name, store] : db.stores) {
      if (!first) out += ',';
      first = false;
      json_quote(store_name, out);
      out += ":[";
      for (size_t i = 0; i < store.records.size(); ++i) {
        if (i) out += ',';
        out += '[';
        out += store.records[i].first;
        out += ',';
        json_quote(store.records[i].second, out);
        out += ']';
      }
      out += ']';
      schemas = schemas || !store.schema.empty();
    }
    out += '}';
    if (schemas) {
      out += ",\"schema\":{";
      bool first_schema = true;
      for (const auto& [store_name, store] : db.stores) {
        if (store.schema.empty()) continue;
        if (!first_schema) out += ',';
        first_schema = false;
        json_quote(store_name, out);
        out += ':';
        out += store.schema;
      }
      out += '}';
    }
    out += '}';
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
  DatabaseMap restored;
  if (json && json->is_object())
    for (const base::JsonMember& member : json->object) {
      IdbDatabase db;
      if (const JsonValue* version = member.second.find("version"); version && is_number(*version))
        db.version = version->number;
      const JsonValue* schema = member.second.find("schema");
      if (const JsonValue* stores = member.second.find("stores"); stores && stores->is_object())
        for (const base::JsonMember& store : stores->object) {
          IdbStore records;
          restore_records(records, store.second);
          if (schema && schema->is_object())
            if (const JsonValue* s = schema->find(store.first)) records.schema = normalized_schema(*s);
          db.stores.insert_or_assign(store.first, std::move(records));
        }
      restored.insert_or_assign(member.first, std::move(db));
    }
  std::swap(restored, *databases().borrow_mut());
}

void idb_restore_databases() {
  std::optional<std::string> text;
  if (std::optional<std::string> origin = storage_origin()) text = storage_host_get(*origin, "idb");
  idb_restore_from_text(text.value_or("{}"));
}

}  // namespace js
