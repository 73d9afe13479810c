/*
 * Records each download in two steps: a row is inserted at the start, then the same id is updated
 * with the end time and outcome. A row whose finished_at is still NULL therefore counts as
 * running, which both the listing and the clearing rely on. Times come from the storage clock,
 * read while the lock is held.
 */
#include "storage/downloads.h"

#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/row_check.h"

namespace storage {

namespace {

constexpr const char* kStartDownload = "INSERT INTO downloads(id, url, path, started_at) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kFinishDownload = "UPDATE downloads SET finished_at = ?2, success = ?3 WHERE id = ?1";
constexpr const char* kFinishDownloadAtPath =
    "UPDATE downloads SET finished_at = ?2, success = ?3, path = ?4 WHERE id = ?1";
// SQLite treats a negative limit as no limit.
constexpr const char* kListDownloads =
    "SELECT id, url, path, started_at, finished_at, success FROM downloads ORDER BY started_at DESC LIMIT ?1";
// Failed downloads go too, as finishing sets finished_at whatever the outcome. Running ones stay,
// so their later update still finds its row.
constexpr const char* kClearDownloads = "DELETE FROM downloads WHERE finished_at IS NOT NULL";

}  // namespace

std::string DownloadRecord::to_json() const {
  return shell::JsonRecord()
      .string("id", id)
      .string("url", url)
      .string("path", path)
      .i64("startedAt", started_at)
      .optional_i64("finishedAt", finished_at)
      .optional_boolean("success", success)
      .finish();
}

std::string to_json(const std::vector<DownloadRecord>& downloads) { return json_list(downloads); }

base::Result<void> download_started(const Storage& db, std::string_view id, std::string_view url,
                                    std::string_view path) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kStartDownload);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, id).bind(2, url).bind(3, path).bind(4, lock.now_ms());
  return stmt->run();
}

base::Result<void> download_finished(const Storage& db, std::string_view id, const std::optional<std::string>& path,
                                     bool success) {
  auto lock = db.lock();
  // Without a path the one stored at the start is kept. An id that has no row updates nothing and
  // still succeeds.
  auto stmt = lock.db().prepare(path ? kFinishDownloadAtPath : kFinishDownload);
  if (!stmt) return std::unexpected(stmt.error());
  // The explicit int64_t picks the overload; a plain int would be ambiguous between the integer
  // and double binds.
  stmt->bind(1, id).bind(2, lock.now_ms()).bind(3, int64_t{success ? 1 : 0});
  // Bound only for the statement that has a ?4, because binding a missing parameter would make
  // run() fail.
  if (path) stmt->bind(4, *path);
  return stmt->run();
}

base::Result<std::vector<DownloadRecord>> downloads_list(const Storage& db, int64_t limit) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kListDownloads);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, limit);
  std::vector<DownloadRecord> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    if (auto ok = check_row_columns(*stmt, "tttiII"); !ok) return std::unexpected(ok.error());
    // Three states: NULL stays empty for no outcome yet, 0 becomes false and 1 becomes true.
    std::optional<int64_t> outcome = stmt->column_optional_int64(5);
    out.push_back(DownloadRecord{stmt->column_text(0), stmt->column_text(1), stmt->column_text(2),
                                 stmt->column_int64(3), stmt->column_optional_int64(4),
                                 outcome ? std::optional<bool>(*outcome != 0) : std::nullopt});
  }
}

base::Result<void> downloads_clear(const Storage& db) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kClearDownloads);
  if (!stmt) return std::unexpected(stmt.error());
  return stmt->run();
}

}  // namespace storage
