#include "storage/sessions.h"

#include <vector>

#include "base/json.h"
#include "shell/json_record.h"

namespace storage {

namespace {

constexpr const char* kDeleteSession = "DELETE FROM sessions WHERE win_label = ?1";

base::Result<void> delete_session_row(Db& db, std::string_view win_label) {
  auto stmt = db.prepare(kDeleteSession);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, win_label);
  return stmt->run();
}

struct SessionRow {
  std::string win_label;
  std::string data;
};

// The first row's (win_label, data) of a query, or nothing.
base::Result<std::optional<SessionRow>> first_session_row(Db& db, const char* sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<SessionRow>();
  return std::optional<SessionRow>(SessionRow{stmt->column_text(0), stmt->column_text(1)});
}

base::Result<std::optional<std::string>> main_snapshot(Db& db) {
  auto stmt = db.prepare("SELECT data FROM sessions WHERE win_label = 'main'");
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || stmt->column_is_null(0)) return std::optional<std::string>();
  return std::optional<std::string>(stmt->column_text(0));
}

// Labels of non-main rows whose snapshot is blank. Unreadable rows are skipped;
// a step error ends the walk with what was collected.
base::Result<std::vector<std::string>> blank_window_labels(Db& db) {
  auto stmt = db.prepare("SELECT win_label, data FROM sessions WHERE win_label != 'main'");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::string> labels;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    if (!stmt->column_is_text(0) || !stmt->column_is_text(1)) continue;
    if (session_is_blank(stmt->column_text(1))) labels.push_back(stmt->column_text(0));
  }
  return labels;
}

base::Result<std::optional<std::string>> claim_newest_orphan(Db& db, std::string_view win_label, int64_t now) {
  auto orphan = first_session_row(
      db, "SELECT win_label, data FROM sessions WHERE orphan = 1 ORDER BY updated_at DESC LIMIT 1");
  if (!orphan) return std::unexpected(orphan.error());
  if (!*orphan) return std::optional<std::string>();
  if (auto r = delete_session_row(db, (*orphan)->win_label); !r) return std::unexpected(r.error());
  auto insert = db.prepare(
      "INSERT INTO sessions(win_label, data, updated_at, orphan) VALUES(?1, ?2, ?3, 0)\n"
      "             ON CONFLICT(win_label) DO UPDATE SET data = excluded.data, updated_at = "
      "excluded.updated_at, orphan = 0");
  if (!insert) return std::unexpected(insert.error());
  insert->bind(1, win_label).bind(2, (*orphan)->data).bind(3, now);
  if (auto r = insert->run(); !r) return std::unexpected(r.error());
  return std::optional<std::string>(std::move((*orphan)->data));
}

}  // namespace

std::string SessionBootstrap::to_json() const {
  return shell::JsonRecord().optional_string("data", data).i64("orphan_count", orphan_count).finish();
}

base::Result<void> session_save(const Storage& db, std::string_view win_label, std::string_view data) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(
      "INSERT INTO sessions(win_label, data, updated_at, orphan) VALUES(?1, ?2, ?3, 0)\n"
      "         ON CONFLICT(win_label) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at, "
      "orphan = 0");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, win_label).bind(2, data).bind(3, lock.now_ms());
  return stmt->run();
}

base::Result<void> session_delete(const Storage& db, std::string_view win_label) {
  auto lock = db.lock();
  return delete_session_row(lock.db(), win_label);
}

base::Result<SessionBootstrap> session_bootstrap(const Storage& db) {
  auto lock = db.lock();
  Db& conn = lock.db();
  SessionBootstrap out;
  auto main = main_snapshot(conn);
  if (!main) return std::unexpected(main.error());
  out.data = std::move(*main);
  if (!out.data) {
    auto newest = first_session_row(conn, "SELECT win_label, data FROM sessions ORDER BY updated_at DESC LIMIT 1");
    if (!newest) return std::unexpected(newest.error());
    if (*newest) {
      if (auto r = delete_session_row(conn, (*newest)->win_label); !r) return std::unexpected(r.error());
      out.data = std::move((*newest)->data);
    }
  }
  auto blank = blank_window_labels(conn);
  if (!blank) return std::unexpected(blank.error());
  for (const std::string& label : *blank)
    if (auto r = delete_session_row(conn, label); !r) return std::unexpected(r.error());
  {
    auto mark = conn.prepare("UPDATE sessions SET orphan = 1 WHERE win_label != 'main'");
    if (!mark) return std::unexpected(mark.error());
    if (auto r = mark->run(); !r) return std::unexpected(r.error());
  }
  auto count = conn.query_int64("SELECT count(*) FROM sessions WHERE orphan = 1");
  if (!count) return std::unexpected(count.error());
  out.orphan_count = *count;
  return out;
}

base::Result<std::optional<std::string>> session_claim_orphan(const Storage& db, std::string_view win_label) {
  auto lock = db.lock();
  Db& conn = lock.db();
  if (auto r = conn.exec("BEGIN DEFERRED"); !r) return std::unexpected(r.error());
  auto claimed = claim_newest_orphan(conn, win_label, lock.now_ms());
  if (claimed) {
    if (auto r = conn.exec("COMMIT"); !r) claimed = std::unexpected(r.error());
  }
  if (!claimed && conn.in_transaction()) (void)conn.exec("ROLLBACK");
  return claimed;
}

bool session_is_blank(std::string_view snapshot) {
  auto parsed = base::parse_json(snapshot);  // bounded nesting: a deeper text is not JSON, so blank
  if (!parsed || !parsed->is_object()) return true;
  const base::JsonValue* tabs = parsed->find("tabs");
  if (!tabs || !tabs->is_array()) return true;
  for (const base::JsonValue& tab : tabs->array) {
    const base::JsonValue* url = tab.is_object() ? tab.find("url") : nullptr;
    if (url && url->is_string() && url->string != "ombrix://newtab") return false;
  }
  return true;
}

}  // namespace storage
