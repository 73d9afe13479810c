// The store's hot paths: match texts, the blank test of snapshots, row writes
// through the statement wrapper (plain and keyed) and the keyed open. The
// plain-SQLite peer of the row writes is ombrix_storage_plain_sqlite_bench.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "shell/fake_credential_store.h"
#include "storage/db.h"
#include "storage/fts_query.h"
#include "storage/history.h"
#include "../src/history_sql.h"
#include "storage/sessions.h"
#include "storage/storage.h"

namespace {

namespace fs = std::filesystem;

// Times pure text functions on fixed in-memory inputs, and database work on files in the temporary
// directory. Small BM_ functions hand a keyed flag to a shared body, so both variants of a pair
// run the same statements. The write benchmarks make their database before the timed loop and
// remove it after, while the history queries share stores that filled_history_store fills once and
// keeps open. A setup that fails is reported through SkipWithError and the function returns before
// its loop.
void BM_FtsQuery(benchmark::State& state) {
  // Whole copies of the phrase are appended, so the text ends at or a little past 2048 bytes. It
  // mixes capitals, punctuation, multi-byte characters and the FTS5 word NEAR.
  std::string text;
  while (text.size() < 2048) text += "Red apple (FRESH) at 9:30, Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1\xE4\xBA\xAC NEAR(x y) ";
  for (auto _ : state) benchmark::DoNotOptimize(storage::fts_query(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FtsQuery);

void BM_SessionIsBlank(benchmark::State& state) {
  // Fifty new-tab entries stand before the one tab with another address, so a check that goes
  // through the tabs in order cannot settle on the first.
  std::string snapshot = R"({"tabs":[)";
  for (int i = 0; i < 50; ++i) snapshot += R"({"url":"ombrix://newtab","title":"New tab","pinned":false},)";
  snapshot += R"({"url":"https://a.test/"}],"active":3})";
  for (auto _ : state) benchmark::DoNotOptimize(storage::session_is_blank(snapshot));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(snapshot.size()));
}
BENCHMARK(BM_SessionIsBlank);

// The process id keeps two benchmark runs at the same time off each other's files; the name keeps
// the benchmarks within one process apart.
fs::path bench_db_path(const char* name) {
  return fs::temp_directory_path() / ("ombrix-bench-" + std::to_string(getpid()) + "-" + name);
}

// 1000 history rows in one transaction, WAL mode, as the store writes them.
void insert_history_rows(benchmark::State& state, bool keyed) {
  fs::path path = bench_db_path(keyed ? "keyed.db" : "plain.db");
  // CREATE TABLE below has no IF NOT EXISTS, so a file left by an earlier run would make the setup
  // fail.
  fs::remove(path);
  auto db = storage::Db::open(path.string());
  // The key goes in before the first statement, because SQLCipher needs it before it touches the
  // database pages. An unkeyed run skips apply_key through the short circuit.
  if (!db || (keyed && !db->apply_key(std::string(64, 'a'))) ||
      !db->exec("PRAGMA journal_mode=WAL; CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "url TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', visited_at INTEGER NOT NULL);")) {
    state.SkipWithError("cannot make the database");
    return;
  }
  // Runs on across iterations, so visit times keep rising: the second iteration starts at 1001.
  int64_t t = 0;
  for (auto _ : state) {
    (void)db->exec("BEGIN");
    // Prepared once per iteration and reset after each row, so the timing covers one prepare, 1000
    // inserts and one commit.
    auto stmt = db->prepare("INSERT INTO history(url, title, visited_at) VALUES (?1, ?2, ?3)");
    for (int i = 0; i < 1000; ++i) {
      (void)stmt->bind(1, "https://example.test/page/" + std::to_string(i)).bind(2, "A page title").bind(3, ++t).run();
      (void)stmt->reset();
    }
    (void)db->exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  db->close();
  // Closing the last connection normally removes the WAL files already; remove just returns false
  // for a missing one.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

void BM_InsertHistoryRowsUnkeyed(benchmark::State& state) { insert_history_rows(state, false); }
void BM_InsertHistoryRowsKeyed(benchmark::State& state) { insert_history_rows(state, true); }
BENCHMARK(BM_InsertHistoryRowsUnkeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertHistoryRowsKeyed)->Unit(benchmark::kMillisecond);

// A second start: the stored key opens the existing database (key derivation dominates).
void BM_KeyedOpen(benchmark::State& state) {
  fs::path dir = bench_db_path("open");
  fs::remove_all(dir);
  // The first open and the timed ones share this credential store, so the key saved by the first
  // is there for the others.
  auto store = std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Ok);
  storage::OpenOptions first;
  first.data_dir = dir.string();
  first.credentials = store;
  // Creates the database outside the timing. The returned store is a temporary, gone before the
  // loop starts.
  if (!storage::Storage::open(first)) {
    state.SkipWithError("cannot open");
    return;
  }
  for (auto _ : state) {
    storage::OpenOptions again;
    again.data_dir = dir.string();
    again.credentials = store;
    // The result is dropped at the end of the statement, so each iteration times the closing as
    // well as the opening.
    benchmark::DoNotOptimize(storage::Storage::open(std::move(again)));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_KeyedOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The store as the shell opens it (keyed, WAL), or the same amalgamation
// without a key: the control that separates the cipher from the SQLite version.
std::unique_ptr<storage::Storage> open_bench_store(const fs::path& dir, bool keyed) {
  // Wipes the directory, so no store may still be open on it when this is called.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A constant time, so that work depending on the clock does not change with the day of the run.
  auto clock = [] { return static_cast<int64_t>(storage::history_sql::kBenchNow); };
  if (!keyed) {
    auto s = storage::Storage::open_unkeyed((dir / "browser.db").string(), clock);
    return s ? std::move(*s) : nullptr;
  }
  storage::OpenOptions options;
  options.data_dir = dir.string();
  options.credentials = std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Ok);
  options.clock = clock;
  auto s = storage::Storage::open(std::move(options));
  return s ? std::move(*s) : nullptr;
}

// 1,000 visits, each committing on its own.
void history_adds(benchmark::State& state, bool keyed) {
  fs::path dir = bench_db_path(keyed ? "adds-keyed" : "adds-unkeyed");
  auto db = open_bench_store(dir, keyed);
  if (!db) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i, ++n)
      (void)storage::history_add(*db, "https://site" + std::to_string(n % 500) + ".test/page/" + std::to_string(n),
                                 "A page title", std::nullopt);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // The store must be closed before its directory is removed.
  db.reset();
  fs::remove_all(dir);
}
void BM_HistoryAddUnkeyed(benchmark::State& state) { history_adds(state, false); }
void BM_HistoryAddKeyed(benchmark::State& state) { history_adds(state, true); }
BENCHMARK(BM_HistoryAddUnkeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAddKeyed)->Unit(benchmark::kMillisecond);

// One filled store per kind, kept for the process's query benchmarks.
storage::Storage* filled_history_store(bool keyed) {
  // Index 0 is unkeyed, 1 keyed. Being static, they outlast the repeated calls the library makes
  // to find an iteration count.
  static std::unique_ptr<storage::Storage> stores[2];
  std::unique_ptr<storage::Storage>& slot = stores[keyed ? 1 : 0];
  if (!slot) {
    slot = open_bench_store(bench_db_path(keyed ? "query-keyed" : "query-unkeyed"), keyed);
    // A store whose fill failed is dropped, so the next call starts again from an empty directory
    // instead of querying partial data. The temporary lock is released before the reset.
    if (slot && !slot->lock().db().exec(storage::history_sql::kBenchHistoryFill)) slot.reset();
  }
  return slot.get();
}

enum class HistoryQuery { Top, Search, Recent };

void history_queries(benchmark::State& state, HistoryQuery query, bool keyed) {
  // Any filling happens here, ahead of the timed loop.
  storage::Storage* db = filled_history_store(keyed);
  if (!db) {
    state.SkipWithError("cannot fill the store");
    return;
  }
  for (auto _ : state) {
    // Only the count leaves the branch, so building and freeing the result rows are both part of
    // the time.
    size_t rows = 0;
    if (query == HistoryQuery::Top) rows = storage::history_top(*db, 20).value().size();
    if (query == HistoryQuery::Search) rows = storage::history_search(*db, "page/12", 20).value().size();
    if (query == HistoryQuery::Recent) rows = storage::history_recent(*db, 50, 100, std::string("title 9")).value().size();
    benchmark::DoNotOptimize(rows);
  }
}
void BM_HistoryTopUnkeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Top, false); }
void BM_HistoryTopKeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Top, true); }
void BM_HistorySearchUnkeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Search, false); }
void BM_HistorySearchKeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Search, true); }
void BM_HistoryRecentUnkeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Recent, false); }
void BM_HistoryRecentKeyed(benchmark::State& state) { history_queries(state, HistoryQuery::Recent, true); }
BENCHMARK(BM_HistoryTopUnkeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryTopKeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySearchUnkeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySearchKeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRecentUnkeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRecentKeyed)->Unit(benchmark::kMillisecond);

}  // namespace
