// The plain-SQLite peer (Debian's libsqlite3) of the store's row-write
// benchmark: the same 1000 history rows per transaction, WAL mode, raw C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../src/history_sql.h"

namespace {

void BM_PlainSqliteInsertHistoryRows(benchmark::State& state) {
  std::string path = (std::filesystem::temp_directory_path() / ("ombrix-bench-sqlite-" + std::to_string(getpid()))).string();
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "url TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', visited_at INTEGER NOT NULL);",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot make the database");
    return;
  }
  int64_t t = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO history(url, title, visited_at) VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
    for (int i = 0; i < 1000; ++i) {
      std::string url = "https://example.test/page/" + std::to_string(i);
      sqlite3_bind_text64(stmt, 1, url.data(), url.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      sqlite3_bind_text(stmt, 2, "A page title", -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(stmt, 3, ++t);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
      }
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_close(db);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_PlainSqliteInsertHistoryRows)->Unit(benchmark::kMillisecond);

namespace hs = storage::history_sql;

// The store's two history tables and their indexes, WAL mode.
constexpr const char* kPlainHistorySchema =
    "PRAGMA journal_mode=WAL;\n"
    "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
    " visited_at INTEGER NOT NULL);\n"
    "CREATE INDEX idx_history_url ON history(url);\n"
    "CREATE INDEX idx_history_time ON history(visited_at DESC);\n"
    "CREATE TABLE history_meta (url TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', favicon TEXT,"
    " visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0,"
    " typed_count INTEGER NOT NULL DEFAULT 0);";

sqlite3* open_plain_history(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, kPlainHistorySchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

void step_to_end(sqlite3_stmt* stmt) {
  while (sqlite3_step(stmt) == SQLITE_ROW) {
  }
  sqlite3_reset(stmt);
}

// 1,000 visits, each committing on its own, prepared per call as the store does.
void BM_PlainSqliteHistoryAdd(benchmark::State& state) {
  std::string path = (std::filesystem::temp_directory_path() / ("ombrix-bench-sqlite-adds-" + std::to_string(getpid()))).string();
  sqlite3* db = open_plain_history(path);
  if (!db) {
    state.SkipWithError("cannot make the database");
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i, ++n) {
      std::string url = "https://site" + std::to_string(n % 500) + ".test/page/" + std::to_string(n);
      sqlite3_stmt* visit = nullptr;
      sqlite3_prepare_v2(db, hs::kInsertVisit, -1, &visit, nullptr);
      sqlite3_bind_text64(visit, 1, url.data(), url.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      sqlite3_bind_text(visit, 2, "A page title", -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(visit, 3, hs::kBenchNow);
      step_to_end(visit);
      sqlite3_finalize(visit);
      sqlite3_stmt* meta = nullptr;
      sqlite3_prepare_v2(db, hs::kUpsertVisitMeta, -1, &meta, nullptr);
      sqlite3_bind_text64(meta, 1, url.data(), url.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      sqlite3_bind_text(meta, 2, "A page title", -1, SQLITE_TRANSIENT);
      sqlite3_bind_null(meta, 3);
      sqlite3_bind_int64(meta, 4, hs::kBenchNow);
      step_to_end(meta);
      sqlite3_finalize(meta);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_close(db);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_PlainSqliteHistoryAdd)->Unit(benchmark::kMillisecond);

sqlite3* filled_plain_history() {
  static sqlite3* db = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("ombrix-bench-sqlite-query-" + std::to_string(getpid()))).string();
    sqlite3* d = open_plain_history(path);
    if (d && sqlite3_exec(d, hs::kBenchHistoryFill, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(d);
      d = nullptr;
    }
    return d;
  }();
  return db;
}

// Prepares, binds, reads every column of every row and finalizes, as the store's bodies do.
void plain_history_query(benchmark::State& state, const char* sql, int columns, auto bind) {
  sqlite3* db = filled_plain_history();
  if (!db) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bind(stmt);
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < columns; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_PlainSqliteHistoryTop(benchmark::State& state) {
  plain_history_query(state, hs::kTopByFrecency, 5, [](sqlite3_stmt* s) {
    sqlite3_bind_int64(s, 1, 20);
    sqlite3_bind_int64(s, 2, hs::kBenchNow);
  });
}
void BM_PlainSqliteHistorySearch(benchmark::State& state) {
  plain_history_query(state, hs::kSearchByFrecency, 5, [](sqlite3_stmt* s) {
    sqlite3_bind_text(s, 1, "%page/12%", -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, 20);
    sqlite3_bind_int64(s, 3, hs::kBenchNow);
  });
}
void BM_PlainSqliteHistoryRecent(benchmark::State& state) {
  plain_history_query(state, hs::kRecentVisits, 5, [](sqlite3_stmt* s) {
    sqlite3_bind_int64(s, 1, 50);
    sqlite3_bind_int64(s, 2, 100);
    sqlite3_bind_text(s, 3, "%title 9%", -1, SQLITE_TRANSIENT);
  });
}
BENCHMARK(BM_PlainSqliteHistoryTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteHistorySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteHistoryRecent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
