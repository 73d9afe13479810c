/*
 * Opens a keyed SQLite file, proves the key by a first read, and keeps one row for each origin and
 * kind in it. Opening follows a fixed order: key, read check, an unreadable file moved aside and a
 * new one opened under the same key, then the table. Reads and writes go through the one
 * connection the object owns, and their failures show only as an empty answer or a write that did
 * not happen.
 */
#include "engine_storage/engine_storage.h"

#include "shell/clock.h"
#include "shell/log.h"
#include "storage/move_aside.h"

namespace engine_storage {

namespace {

constexpr const char* kEngineStorageTable =
    "CREATE TABLE IF NOT EXISTS engine_storage (\n"
    "    origin TEXT NOT NULL,\n"
    "    kind TEXT NOT NULL,\n"
    "    data TEXT NOT NULL,\n"
    "    updated_at INTEGER NOT NULL DEFAULT 0,\n"
    "    PRIMARY KEY (origin, kind)\n"
    ");";

std::optional<storage::Db> open_keyed_site_db(const std::string& path, std::string_view key) {
  auto db = storage::Db::open(path);
  if (!db || !db->apply_key(key)) return std::nullopt;
  return std::move(*db);
}

// Counting the schema rows makes SQLite read the file itself, so a key that does not fit shows
// here even though apply_key succeeded. A new file passes with a count of zero.
bool site_db_readable(storage::Db& db) {
  auto stmt = db.prepare("SELECT count(*) FROM sqlite_master;");
  return stmt && stmt->step().has_value();
}

}  // namespace

std::optional<EngineStorage> EngineStorage::open(const std::string& path, std::string_view key) {
  return open(path, key, shell::now_ms());
}

std::optional<EngineStorage> EngineStorage::open(const std::string& path, std::string_view key, int64_t now_ms) {
  std::optional<storage::Db> db = open_keyed_site_db(path, key);
  if (!db) return std::nullopt;
  if (!site_db_readable(*db)) {
    shell::log_warn(kLogTarget, "engine-sites.db unreadable with current key; recreating");
    // Closed first, so that this connection no longer holds the file while it is moved.
    db->close();
    // "/a/engine-sites.db" gives "/a" and "engine-sites.db"; a bare name is looked for in ".".
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!storage::move_unreadable_aside(dir, file, {"-journal"}, now_ms)) return std::nullopt;
    db = open_keyed_site_db(path, key);
    if (!db) return std::nullopt;
  }
  if (!db->exec(kEngineStorageTable)) return std::nullopt;
  return EngineStorage(std::move(*db));
}

std::optional<std::string> EngineStorage::get(std::string_view origin, std::string_view kind) {
  auto stmt = db_.prepare("SELECT data FROM engine_storage WHERE origin = ?1 AND kind = ?2");
  if (!stmt) return std::nullopt;
  stmt->bind(1, origin).bind(2, kind);
  auto row = stmt->step();
  // A failed step, no row and a value that is not text all count as nothing stored.
  if (!row || !*row || !stmt->column_is_text(0)) return std::nullopt;
  return stmt->column_text(0);
}

void EngineStorage::put(std::string_view origin, std::string_view kind, std::string_view data) {
  // strftime gives text; the INTEGER affinity of updated_at turns it into a number on storing.
  auto stmt = db_.prepare(
      "INSERT INTO engine_storage (origin, kind, data, updated_at)\n"
      "             VALUES (?1, ?2, ?3, strftime('%s','now'))\n"
      "             ON CONFLICT(origin, kind) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at");
  if (!stmt) return;
  stmt->bind(1, origin).bind(2, kind).bind(3, data);
  (void)stmt->run();
}

}  // namespace engine_storage
