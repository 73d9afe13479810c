/*
 * Keeps bookmarks as flat rows tied into a tree by parent_id and ordered among siblings by idx,
 * and turns the rows read back into JSON. Each database call takes the storage lock first,
 * prepares one statement under it and hands the first database error back to its caller.
 */
#include "storage/bookmarks.h"

#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/row_check.h"

namespace storage {

namespace {

// Serves both adding and editing. For an id that already exists the other columns are replaced,
// but created_at is left out of the update list, so the time bound as ?7 counts only for a new
// row.
constexpr const char* kPutBookmark =
    "INSERT INTO bookmarks(id, parent_id, idx, url, title, favicon, created_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
    "  ON CONFLICT(id) DO UPDATE SET parent_id = excluded.parent_id, idx = excluded.idx, url = excluded.url,\n"
    "    title = excluded.title, favicon = excluded.favicon";
// SQLite sorts NULL first, so entries without a parent lead the list.
constexpr const char* kAllBookmarks =
    "SELECT id, parent_id, idx, url, title, favicon, created_at FROM bookmarks ORDER BY parent_id, idx";
// Deleting "a" removes row "a" and the rows whose parent_id is "a".
constexpr const char* kDeleteBookmark = "DELETE FROM bookmarks WHERE id = ?1 OR parent_id = ?1";

}  // namespace

std::string Bookmark::to_json() const {
  return shell::JsonRecord()
      .string("id", id)
      .optional_string("parentId", parent_id)
      .i64("idx", idx)
      .optional_string("url", url)
      .string("title", title)
      .optional_string("favicon", favicon)
      .i64("createdAt", created_at)
      .finish();
}

std::string to_json(const std::vector<Bookmark>& bookmarks) { return json_list(bookmarks); }

base::Result<void> bookmark_put(const Storage& db, std::string_view id, const std::optional<std::string>& parent_id,
                                int64_t idx, const std::optional<std::string>& url, std::string_view title,
                                const std::optional<std::string>& favicon) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kPutBookmark);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, id).bind(2, parent_id).bind(3, idx).bind(4, url).bind(5, title).bind(6, favicon).bind(7,
                                                                                                   lock.now_ms());
  return stmt->run();
}

base::Result<std::vector<Bookmark>> bookmarks_all(const Storage& db) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kAllBookmarks);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<Bookmark> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    // The letters follow the column order of kAllBookmarks and must change with it. One
    // mismatching row drops the rows gathered so far.
    if (auto ok = check_row_columns(*stmt, "tTiTtTi"); !ok) return std::unexpected(ok.error());
    out.push_back(Bookmark{stmt->column_text(0), stmt->column_optional_text(1), stmt->column_int64(2),
                           stmt->column_optional_text(3), stmt->column_text(4), stmt->column_optional_text(5),
                           stmt->column_int64(6)});
  }
}

base::Result<void> bookmark_delete(const Storage& db, std::string_view id) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kDeleteBookmark);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, id);
  return stmt->run();
}

}  // namespace storage
