/*
 * Wraps an SQLite connection and its prepared statements so that handles are released by their
 * owners and failures come back as error text. A statement is prepared from the connection, bound,
 * then stepped or run; a failed bind is remembered and surfaces at the next step, which lets binds
 * be chained without checks. The connection does no locking of its own, so callers must serialise
 * its use.
 */
#include "storage/db.h"

#include <sqlite3.h>

#include <utility>

namespace storage {

namespace {

std::string sqlite_error_text(sqlite3* db, int rc) {
  // The connection's message is more specific than the code's general text, which serves only when
  // there is no handle.
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

}  // namespace

Db::Db(Db&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Db& Db::operator=(Db&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Db::~Db() { close(); }

void Db::close() {
  // The v2 close tolerates statements that are still alive: SQLite then frees the connection once
  // the last of them is finalized.
  if (handle_) sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

base::Result<Db> Db::open(const std::string& path) {
  sqlite3* handle = nullptr;
  // NOMUTEX turns off SQLite's per-connection mutex. URI makes a path starting with "file:" be
  // read as a URI.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still yield a handle, so the message is copied before the close that would
    // free it.
    std::string text = sqlite_error_text(handle, rc);
    sqlite3_close_v2(handle);
    return base::fail(text);
  }
  sqlite3_extended_result_codes(handle, 0);
  return Db(handle);
}

base::Result<void> Db::exec(const char* script) {
  char* message = nullptr;
  int rc = sqlite3_exec(handle_, script, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // Copied because SQLite allocated the message and it is freed on the next line.
  std::string text = message ? message : sqlite_error_text(handle_, rc);
  sqlite3_free(message);
  return base::fail(text);
}

base::Result<Stmt> Db::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed, so the view needs no terminating zero. Only the first statement in the
  // text is compiled; the rest is ignored.
  int rc = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return base::fail(sqlite_error_text(handle_, rc));
  }
  return Stmt(handle_, stmt);
}

base::Result<int64_t> Db::query_int64(std::string_view sql) {
  auto stmt = prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return base::fail("no row");
  return stmt->column_int64(0);
}

base::Result<void> Db::apply_key(std::string_view passphrase) {
  // Must come before the first access to the database content. Success does not prove that the key
  // fits: a wrong one shows when a page is first read.
  int rc = sqlite3_key_v2(handle_, "main", passphrase.data(), static_cast<int>(passphrase.size()));
  if (rc != SQLITE_OK) return base::fail(sqlite_error_text(handle_, rc));
  return {};
}

// Autocommit is off exactly while a transaction is open.
bool Db::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }
int64_t Db::changes() const { return sqlite3_changes64(handle_); }
int64_t Db::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }
std::string Db::error_message() const { return sqlite3_errmsg(handle_); }

Stmt::Stmt(Stmt&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), bind_error_(std::move(other.bind_error_)) {}

Stmt& Stmt::operator=(Stmt&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    bind_error_ = std::move(other.bind_error_);
  }
  return *this;
}

Stmt::~Stmt() { sqlite3_finalize(stmt_); }

void Stmt::note_bind(int rc) {
  // Keeps the first failure only, and reset() does not clear it, so the statement goes on failing.
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = sqlite_error_text(db_, rc);
}

Stmt& Stmt::bind(int index, int64_t value) {
  note_bind(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Stmt& Stmt::bind(int index, double value) {
  note_bind(sqlite3_bind_double(stmt_, index, value));
  return *this;
}

Stmt& Stmt::bind(int index, std::string_view text) {
  // TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the step.
  note_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Stmt& Stmt::bind(int index, const std::optional<std::string>& text) {
  if (!text) return bind_null(index);
  return bind(index, std::string_view(*text));
}

Stmt& Stmt::bind(int index, std::optional<int64_t> value) {
  if (!value) return bind_null(index);
  return bind(index, *value);
}

Stmt& Stmt::bind_null(int index) {
  note_bind(sqlite3_bind_null(stmt_, index));
  return *this;
}

base::Result<bool> Stmt::step() {
  if (bind_error_) return base::fail(*bind_error_);
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return base::fail(sqlite_error_text(db_, rc));
}

base::Result<void> Stmt::run() {
  for (;;) {
    auto more = step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
  }
}

base::Result<void> Stmt::reset() {
  // Reports the failure of the preceding step, if there was one. Bound values survive a reset.
  int rc = sqlite3_reset(stmt_);
  if (rc != SQLITE_OK) return base::fail(sqlite_error_text(db_, rc));
  return {};
}

int64_t Stmt::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Stmt::column_double(int column) const { return sqlite3_column_double(stmt_, column); }
bool Stmt::column_is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
bool Stmt::column_is_text(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_TEXT; }
bool Stmt::column_is_integer(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }

std::string Stmt::column_text(int column) const {
  // The text is fetched before its size, since the fetch may convert the value and change its byte
  // count. NULL reads as an empty string.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

std::optional<std::string> Stmt::column_optional_text(int column) const {
  if (column_is_null(column)) return std::nullopt;
  return column_text(column);
}

std::optional<int64_t> Stmt::column_optional_int64(int column) const {
  // Without this check NULL would read as 0.
  if (column_is_null(column)) return std::nullopt;
  return column_int64(column);
}

}  // namespace storage
