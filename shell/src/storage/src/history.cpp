/*
 * Records page visits and lists, searches and deletes them. The history table holds one row per
 * visit, while history_meta holds one row per URL with its counts, favicon and last visit; adding
 * a visit writes both. Each operation takes the storage lock, prepares a statement, binds by
 * parameter number and passes a failure back to the caller. Results go through two row readers
 * that check column types by position, so a changed SELECT list needs a matching change there.
 */
#include "storage/history.h"
#include "storage/json_list.h"

#include "history_sql.h"
#include "shell/json_record.h"

namespace storage {

namespace {

// A text column, and a text-or-null one.
bool history_text_column(const Stmt& stmt, int column) { return stmt.column_is_text(column); }
bool history_optional_text_column(const Stmt& stmt, int column) {
  return stmt.column_is_text(column) || stmt.column_is_null(column);
}
bool history_integer_column(const Stmt& stmt, int column) { return stmt.column_is_integer(column); }

std::unexpected<std::string> history_unreadable_row(int column) {
  return base::fail("unexpected type in result column " + std::to_string(column));
}

// Reads every row of a (url, title, favicon, visit_count, last_visit, …) statement;
// one unreadable row fails the whole list.
base::Result<std::vector<TopSite>> read_top_sites(Stmt& stmt) {
  std::vector<TopSite> out;
  for (;;) {
    auto row = stmt.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    if (!history_text_column(stmt, 0)) return history_unreadable_row(0);
    if (!history_text_column(stmt, 1)) return history_unreadable_row(1);
    if (!history_optional_text_column(stmt, 2)) return history_unreadable_row(2);
    if (!history_integer_column(stmt, 3)) return history_unreadable_row(3);
    if (!history_integer_column(stmt, 4)) return history_unreadable_row(4);
    out.push_back(TopSite{stmt.column_text(0), stmt.column_text(1), stmt.column_optional_text(2),
                          stmt.column_int64(3), stmt.column_int64(4)});
  }
}

// Expects the columns of kRecentVisits in their order. Column 3 may be null even for a sound row:
// the favicon comes through a LEFT JOIN, which yields null when the URL has no history_meta row.
base::Result<std::vector<HistoryVisit>> read_history_visits(Stmt& stmt) {
  std::vector<HistoryVisit> out;
  for (;;) {
    auto row = stmt.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    if (!history_integer_column(stmt, 0)) return history_unreadable_row(0);
    if (!history_text_column(stmt, 1)) return history_unreadable_row(1);
    if (!history_text_column(stmt, 2)) return history_unreadable_row(2);
    if (!history_optional_text_column(stmt, 3)) return history_unreadable_row(3);
    if (!history_integer_column(stmt, 4)) return history_unreadable_row(4);
    out.push_back(HistoryVisit{stmt.column_int64(0), stmt.column_text(1), stmt.column_text(2),
                               stmt.column_optional_text(3), stmt.column_int64(4)});
  }
}

// Runs one statement that binds a single URL.
base::Result<void> delete_by_url(Db& db, const char* sql, std::string_view url) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, url);
  return stmt->run();
}

}  // namespace

std::string TopSite::to_json() const {
  return shell::JsonRecord()
      .string("url", url)
      .string("title", title)
      .optional_string("favicon", favicon)
      .i64("visitCount", visit_count)
      .i64("lastVisit", last_visit)
      .finish();
}

std::string HistoryVisit::to_json() const {
  return shell::JsonRecord()
      .i64("id", id)
      .string("url", url)
      .string("title", title)
      .optional_string("favicon", favicon)
      .i64("visitedAt", visited_at)
      .finish();
}

std::string to_json(const std::vector<TopSite>& sites) { return json_list(sites); }
std::string to_json(const std::vector<HistoryVisit>& visits) { return json_list(visits); }

// Builds a LIKE pattern that finds the query anywhere in a text. A percent sign typed by the user
// is escaped to match itself, so "50%" becomes "%50\%%". An empty query gives "%%", which matches
// every text.
std::string history_contains_pattern(std::string_view query) {
  std::string out = "%";
  for (char c : query) {
    if (c == '%') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

// Writes the visit first, then creates or updates the URL's summary row; the time is read once so
// that both carry the same value. On a second visit with an empty title, the new history row has
// an empty title, but history_meta keeps its old one and visit_count goes from 1 to 2.
base::Result<void> history_add(const Storage& db, std::string_view url, std::string_view title,
                               const std::optional<std::string>& favicon) {
  auto lock = db.lock();
  const int64_t now = lock.now_ms();
  {
    auto visit = lock.db().prepare(history_sql::kInsertVisit);
    if (!visit) return std::unexpected(visit.error());
    visit->bind(1, url).bind(2, title).bind(3, now);
    if (auto r = visit->run(); !r) return r;
  }
  auto meta = lock.db().prepare(history_sql::kUpsertVisitMeta);
  if (!meta) return std::unexpected(meta.error());
  meta->bind(1, url).bind(2, title).bind(3, favicon).bind(4, now);
  return meta->run();
}

// For a known URL this only raises typed_count and leaves last_visit alone; the bound time is used
// only when the row has to be created.
base::Result<void> history_mark_typed(const Storage& db, std::string_view url) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(history_sql::kMarkTyped);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, url).bind(2, lock.now_ms());
  return stmt->run();
}

// An absent title or favicon keeps the stored value, and a URL without a history_meta row gets
// none, since this is a plain UPDATE.
base::Result<void> history_update_meta(const Storage& db, std::string_view url,
                                       const std::optional<std::string>& title,
                                       const std::optional<std::string>& favicon) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(history_sql::kUpdateMeta);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, url).bind(2, title).bind(3, favicon);
  if (auto r = stmt->run(); !r) return r;
  // An empty title stops here, because it has nothing to give the visit. Otherwise the newest
  // visit of the URL takes the title, but only if its own is still empty.
  if (!title || title->empty()) return {};
  auto visit = lock.db().prepare(history_sql::kTitleLatestVisit);
  if (!visit) return std::unexpected(visit.error());
  visit->bind(1, url).bind(2, *title);
  return visit->run();
}

// The score is (visits + 3 × typed) / (days since last visit + 1). With 10 visits, 2 of them
// typed, and the last one 3 days ago it is 16 / 4 = 4, so a page visited 5 times, last just now,
// ranks higher with 5.
base::Result<std::vector<TopSite>> history_top(const Storage& db, int64_t limit) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(history_sql::kTopByFrecency);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, limit).bind(2, lock.now_ms());
  return read_top_sites(*stmt);
}

base::Result<std::vector<TopSite>> history_search(const Storage& db, std::string_view query, int64_t limit) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(history_sql::kSearchByFrecency);
  if (!stmt) return std::unexpected(stmt.error());
  // The time is parameter 3 here but parameter 2 in history_top, because the pattern takes the
  // first place.
  stmt->bind(1, history_contains_pattern(query)).bind(2, limit).bind(3, lock.now_ms());
  return read_top_sites(*stmt);
}

base::Result<std::vector<HistoryVisit>> history_recent(const Storage& db, int64_t limit, int64_t offset,
                                                       const std::optional<std::string>& query) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(history_sql::kRecentVisits);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, limit).bind(2, offset).bind(3, history_contains_pattern(query.value_or(std::string())));
  return read_history_visits(*stmt);
}

// Removes the single visit only; the URL's row in history_meta, with its visit_count, stays as it
// is.
base::Result<void> history_delete_visit(const Storage& db, int64_t id) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare("DELETE FROM history WHERE id = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, id);
  return stmt->run();
}

base::Result<void> history_delete_url(const Storage& db, std::string_view url) {
  auto lock = db.lock();
  if (auto r = delete_by_url(lock.db(), "DELETE FROM history WHERE url = ?1", url); !r) return r;
  if (auto r = delete_by_url(lock.db(), "DELETE FROM history_meta WHERE url = ?1", url); !r) return r;
  // The page text goes with the URL when it can; a failure here leaves the history deleted.
  (void)delete_by_url(lock.db(), "DELETE FROM page_text WHERE url = ?1", url);
  return {};
}

// Without a time everything goes. With one, visits at or after it are deleted, and then the
// summary rows of URLs that have no visit left. For visits at 100 and 200 and a limit of 150, the
// second is deleted, but the URL keeps its history_meta row because of the first.
base::Result<void> history_clear(const Storage& db, std::optional<int64_t> since_ms) {
  auto lock = db.lock();
  Db& conn = lock.db();
  if (!since_ms) {
    if (auto r = conn.exec("DELETE FROM history"); !r) return r;
    if (auto r = conn.exec("DELETE FROM history_meta"); !r) return r;
    (void)conn.exec("DELETE FROM page_text");
    return {};
  }
  {
    auto stmt = conn.prepare("DELETE FROM history WHERE visited_at >= ?1");
    if (!stmt) return std::unexpected(stmt.error());
    stmt->bind(1, *since_ms);
    if (auto r = stmt->run(); !r) return r;
  }
  // This must run after the visits are deleted, since it decides by what remains in history.
  if (auto r = conn.exec("DELETE FROM history_meta WHERE url NOT IN (SELECT DISTINCT url FROM history)");
      !r)
    return r;
  (void)conn.exec("DELETE FROM page_text WHERE url NOT IN (SELECT DISTINCT url FROM history)");
  return {};
}

}  // namespace storage
