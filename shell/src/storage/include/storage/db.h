#pragma once
// A thin wrapper over one SQLite (SQLCipher) connection and its prepared
// statements. Statement texts are constants; values are always bound by
// position (?1, ?2, ...). Errors carry SQLite's own message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

class Stmt;

class Db {
 public:
  Db() = default;
  Db(Db&& other) noexcept;
  Db& operator=(Db&& other) noexcept;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Read-write, created when missing, URI file names allowed, no per-connection
  // mutex (callers serialise use).
  static base::Result<Db> open(const std::string& path);

  // Runs a script of statements, stopping at the first that fails.
  base::Result<void> exec(const char* script);
  base::Result<Stmt> prepare(std::string_view sql);
  // The first column of the first row as an integer; "no row" when there is none.
  base::Result<int64_t> query_int64(std::string_view sql);
  // Gives SQLCipher the key text as a passphrase (as `PRAGMA key` would), so it
  // never becomes part of a statement text.
  base::Result<void> apply_key(std::string_view passphrase);

  // Whether a transaction is open on the connection.
  bool in_transaction() const;
  int64_t changes() const;
  int64_t last_insert_rowid() const;
  std::string error_message() const;
  bool is_open() const { return handle_ != nullptr; }
  void close();
  sqlite3* handle() const { return handle_; }

 private:
  explicit Db(sqlite3* handle) : handle_(handle) {}
  sqlite3* handle_ = nullptr;
};

class Stmt {
 public:
  Stmt(Stmt&& other) noexcept;
  Stmt& operator=(Stmt&& other) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  // Binding never fails on its own: the first bind error is reported by step().
  Stmt& bind(int index, int64_t value);
  Stmt& bind(int index, double value);
  Stmt& bind(int index, std::string_view text);
  Stmt& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Stmt& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Stmt& bind(int index, const std::optional<std::string>& text);
  Stmt& bind(int index, std::optional<int64_t> value);
  Stmt& bind_null(int index);

  // True when a row is ready, false when the statement is done.
  base::Result<bool> step();
  // Steps to the end, discarding rows.
  base::Result<void> run();
  base::Result<void> reset();
  const std::optional<std::string>& bind_error() const { return bind_error_; }

  int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;
  std::optional<int64_t> column_optional_int64(int column) const;
  bool column_is_null(int column) const;
  bool column_is_text(int column) const;
  bool column_is_integer(int column) const;

 private:
  friend class Db;
  Stmt(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void note_bind(int rc);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::optional<std::string> bind_error_;
};

}  // namespace storage
