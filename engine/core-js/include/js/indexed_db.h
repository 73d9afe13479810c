#pragma once
// IndexedDB as a small synchronous key-value store: a per-thread map of
// databases, each a map of stores holding (key text, value) records in
// insertion order. Every change is written at once, the whole map as one
// JSON text, through the StorageHost under the page's storage origin (kind
// "idb"); every operation answers with a request whose handlers the
// host-event pass calls later, first queued first.
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// The `indexedDB` global: open and deleteDatabase.
Value make_indexed_db_object();
// An object-store handle naming a database and a store; nothing is checked
// or created. Every handle builder goes through this one.
Value make_idb_store_object(std::string_view database, std::string_view store);
// A request {result, onsuccess: null, onerror: null} queued for delivery.
Value new_idb_request(Value result);

// Writes the whole database map under (storage origin, "idb"); nothing
// without a host or an origin.
void idb_persist();
// At page start: the map emptied, then rebuilt from the host's "idb" text
// when there is one. A text that is not a JSON object, or members of the
// wrong type, are skipped.
void idb_restore_databases();
// Replaces the map by the databases of a saved "idb" text (what
// idb_restore_databases reads from the host).
void idb_restore_from_text(std::string_view text);
// The map as its saved text.
std::string idb_saved_text();

}  // namespace js
