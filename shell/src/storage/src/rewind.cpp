// rewind_search, rewind_delete: the page text index searched and forgotten.
#include "storage/rewind.h"

#include "search_rows.h"
#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/fts_query.h"

namespace storage {

namespace {

constexpr const char* kRewindSearchSql =
    "SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), m.favicon, p.visited_at "
    "FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
    "WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2";

std::optional<RewindHit> read_rewind_hit(const Stmt& row) {
  if (!row.column_is_text(0) || !row.column_is_text(1) || !row.column_is_text(2) || !row.column_is_integer(4))
    return std::nullopt;
  if (!row.column_is_null(3) && !row.column_is_text(3)) return std::nullopt;
  return RewindHit{row.column_text(0), row.column_text(1), row.column_text(2), row.column_optional_text(3),
                   row.column_int64(4)};
}

}  // namespace

std::string RewindHit::to_json() const {
  return shell::JsonRecord()
      .string("url", url)
      .string("title", title)
      .string("snippet", snippet)
      .optional_string("favicon", favicon)
      .i64("visitedAt", visited_at)
      .finish();
}

std::string to_json(const std::vector<RewindHit>& hits) {
  return json_list(hits);
}

base::Result<std::vector<RewindHit>> rewind_search(const Storage& db, std::string_view query, int64_t limit) {
  const std::string match = fts_query(query);
  if (match.empty()) return std::vector<RewindHit>{};
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kRewindSearchSql);
  if (stmt) stmt->bind(1, match).bind(2, limit);
  return read_search_rows<RewindHit>(stmt, read_rewind_hit);
}

void rewind_delete(const Storage& db, std::string_view url) {
  auto lock = db.lock();
  if (auto del = lock.db().prepare("DELETE FROM page_text WHERE url = ?1")) (void)del->bind(1, url).run();
}

}  // namespace storage
