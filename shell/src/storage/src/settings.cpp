/*
 * Reads and writes single rows of the settings table, holding the storage lock for the whole call.
 * A write is an upsert, so saving an existing key replaces its value.
 */
#include "storage/settings.h"

namespace storage {

base::Result<std::optional<std::string>> setting_get(const Storage& db, std::string_view key) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare("SELECT value FROM settings WHERE key = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, key);
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  // No row means the key was never stored, which is a success holding nullopt and not an error.
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(stmt->column_text(0));
}

base::Result<void> setting_set(const Storage& db, std::string_view key, std::string_view value) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(
      "INSERT INTO settings(key, value) VALUES(?1, ?2)\n"
      "         ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, key).bind(2, value);
  return stmt->run();
}

}  // namespace storage
