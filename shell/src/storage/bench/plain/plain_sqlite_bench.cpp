// The plain-SQLite peer (Debian's libsqlite3) of the store's row-write
// benchmark: the same 1000 history rows per transaction, WAL mode, raw C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
