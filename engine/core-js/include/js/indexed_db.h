#pragma once
// IndexedDB's native side. The object model (factory, connections,
// transactions, stores, indexes, key ranges, requests) is the script of
// indexed_db_prelude.js, run at page start; it keeps the records of the
// page and, after every committed change, hands the whole database map as
// one saved JSON text to `save`, which checks it, keeps it for the thread
// and writes it through the StorageHost under the page's storage origin
// (kind "idb"). The saved text:
//   {NAME: {"version": N, "stores": {STORE: [[KEY, VALUE_JSON_TEXT], ...]},
//           "schema": {STORE: {"keyPath", "autoIncrement", "next", "indexes"}}}}
// where KEY is a string, a number, an array of keys, {"inf": ±1},
// {"date": ms} or {"binary": [bytes]}.
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// The global `indexedDB` before the prelude replaces it: the natives load
// (the saved text), save(text), queue(fn) (a task of the event loop) and
// queueFirst(fn) (a task before the queued ones, after the current jobs).
Value make_indexed_db_object();
// Runs the object model's script in the realm; it takes the natives from
// the realm's `indexedDB` and puts the factory in its place.
Completion run_indexed_db_prelude(Vm& vm);
std::string_view indexed_db_prelude_text();
// The globals the prelude makes, space separated: the factory and the
// interfaces.
inline constexpr std::string_view kIndexedDbPreludeGlobals =
    "indexedDB IDBKeyRange IDBRequest IDBOpenDBRequest IDBDatabase IDBTransaction IDBVersionChangeEvent "
    "IDBObjectStore IDBIndex IDBCursor IDBCursorWithValue IDBFactory";

// Writes the thread's database map under (storage origin, "idb"); nothing
// without a host or an origin.
void idb_persist();
// At page start: the map emptied, then rebuilt from the host's "idb" text
// when there is one.
void idb_restore_databases();
// Replaces the map by the databases of a saved text. A text that is not a
// JSON object, members of the wrong type, records with a malformed key or
// a value text that does not parse, are skipped.
void idb_restore_from_text(std::string_view text);
// The map as its saved text.
std::string idb_saved_text();

}  // namespace js
