// The plain-SQLite peer (Debian's libsqlite3) of the store's row-write
// benchmark: the same 1000 history rows per transaction, WAL mode, raw C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "../../src/history_sql.h"
#include "search_corpus.h"

namespace {

// One iteration is one transaction: BEGIN, a single prepare, 1000 inserts through the same
// statement, and COMMIT are all timed.
void BM_PlainSqliteInsertHistoryRows(benchmark::State& state) {
  // The process id keeps benchmark processes running side by side from sharing a file.
  std::string path = (std::filesystem::temp_directory_path() / ("ombrix-bench-sqlite-" + std::to_string(getpid()))).string();
  // A file left by an earlier process with the same id would make CREATE TABLE fail.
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
  // Runs on across iterations, so each row gets a later timestamp than the one before.
  int64_t t = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO history(url, title, visited_at) VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
    for (int i = 0; i < 1000; ++i) {
      std::string url = "https://example.test/page/" + std::to_string(i);
      // SQLITE_TRANSIENT makes SQLite take its own copy; `url` is destroyed at the end of each
      // turn while the binding lasts until the next one.
      sqlite3_bind_text64(stmt, 1, url.data(), url.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      sqlite3_bind_text(stmt, 2, "A page title", -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(stmt, 3, ++t);
      // An INSERT yields no rows, so the first step normally does all the work and ends the loop.
      while (sqlite3_step(stmt) == SQLITE_ROW) {
      }
      // A statement has to be reset before it can be bound and stepped again.
      sqlite3_reset(stmt);
    }
    // Finalized before COMMIT, so the statement is no longer in use when the transaction ends.
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // Counts rows, not transactions, so the reported rate is in rows per second.
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_close(db);
  // WAL mode can leave the two side files next to the database. Removing a file that isn't there
  // is not an error.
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

// Starts from an empty database each time. The caller owns the returned handle and must close it;
// null means that the open or the schema failed.
sqlite3* open_plain_history(const std::string& path) {
  // The side files go too, because an old write-ahead log must not end up beside a new database.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, kPlainHistorySchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    // sqlite3_open usually hands back a handle even when it fails, and closing a null one does
    // nothing.
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Runs a statement whose rows don't matter to completion and leaves it reset.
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
  // There is no BEGIN here, so the visit and its meta row are two autocommit statements: 2000
  // commits per iteration.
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
  // One item is one visit, although each visit runs two statements.
  state.SetItemsProcessed(state.iterations() * 1000);
  sqlite3_close(db);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_PlainSqliteHistoryAdd)->Unit(benchmark::kMillisecond);

// Shared by the three query benchmarks: the first to ask pays for the filling, the others reuse
// the open handle. A failure is remembered as null, so each of them then skips with an error.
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
  // Fetched before the timed loop, which keeps the filling out of the measurement.
  sqlite3* db = filled_plain_history();
  if (!db) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // The statements number their parameters differently, so each benchmark passes its own binder.
    bind(stmt);
    // Adding up the sizes makes SQLite produce each column, integers included, as their size is
    // that of their text form. The sum is then handed to DoNotOptimize so that the reads are not
    // dropped.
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
    // SQLite copies the pattern, and it is bound anew in each iteration because the statement is
    // too.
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

// The search statements of rewind search and reading questions over the same
// generated corpus in Debian's plain libsqlite3.
sqlite3* plain_corpus() {
  // Built once per process and kept on disk for later runs, so the path has no process id, unlike
  // the history databases above. Null is returned only when the open fails.
  static sqlite3* db = []() -> sqlite3* {
    const std::filesystem::path path = search_bench::corpus_path("ombrix-search-plain");
    // Must come before sqlite3_open, which can create the file and make every run look like a
    // reuse.
    const bool fresh = !std::filesystem::exists(path);
    sqlite3* d = nullptr;
    if (sqlite3_open(path.string().c_str(), &d) != SQLITE_OK) return nullptr;
    if (fresh) {
      // The script ends in BEGIN, so all page inserts share one transaction, closed by the COMMIT
      // after the loop. Nothing is put into history_meta: the searches' LEFT JOINs still look each
      // URL up, but find no row and give nulls.
      sqlite3_exec(d,
                   "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE history_meta (url TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', favicon TEXT, "
                   "visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0, "
                   "typed_count INTEGER NOT NULL DEFAULT 0);"
                   "CREATE VIRTUAL TABLE page_text USING fts5(url UNINDEXED, title, body, visited_at UNINDEXED, "
                   "tokenize='porter unicode61'); BEGIN;",
                   nullptr, nullptr, nullptr);
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(d, "INSERT INTO page_text(url, title, body, visited_at) VALUES(?1, ?2, ?3, ?4)", -1, &insert,
                         nullptr);
      // Default-constructed and drawn from in page order, as in the keyed store; both sides need
      // the same sequence to search the same text.
      search_bench::CorpusRandom rng;
      for (size_t i = 0; i < search_bench::corpus_pages(); ++i) {
        const search_bench::CorpusPage p = search_bench::corpus_page(i, rng);
        sqlite3_bind_text(insert, 1, p.url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, p.title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, p.body.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, p.visited_at);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    }
    return d;
  }();
  return db;
}

// The match text of the store: each word lower-cased in quotes (the queries are ASCII).
std::string plain_match(const char* query) {
  // "Tax-free 2024" becomes "tax" "free" "2024", each word in its quotes: any character other than
  // a letter or digit ends a word. FTS5 takes quoted words as plain strings, never as operators,
  // and requires all of them to match. Input without a word gives an empty string.
  std::string out, word;
  // No end condition, because the terminating zero has to pass through the body: it ends the last
  // word like any separator, and only then does the loop return.
  for (const char* c = query;; ++c) {
    // The cast matters because isalnum and tolower are undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      continue;
    }
    if (!word.empty()) out += (out.empty() ? "" : " ") + ("\"" + word + "\"");
    word.clear();
    if (!*c) return out;
  }
}

// Expects ?1 to be the match text and ?2 a number. Only column 2 is read from each row: the
// snippet in the first two searches, the whole body in the third. Prepare and finalize are part of
// the measured time.
void run_plain_search(sqlite3* db, const char* sql, const std::string& match, int64_t limit) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, match.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(stmt, 2, limit);
  while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
  sqlite3_finalize(stmt);
}

void BM_PlainSqliteRewindSearch(benchmark::State& state) {
  sqlite3* db = plain_corpus();
  if (!db) return state.SkipWithError("cannot open the corpus");
  // Walks through the eight queries in turn and wraps, so the time is an average over them rather
  // than the cost of a single query. The match text is built inside the timed loop.
  size_t q = 0;
  for (auto _ : state)
    run_plain_search(db,
                     "SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), m.favicon, "
                     "p.visited_at FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
                     "WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2",
                     plain_match(search_bench::kQueries[q++ % 8]), 20);
}
// Five repetitions, of which only the aggregates such as mean and median are reported.
BENCHMARK(BM_PlainSqliteRewindSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainSqliteMemorySearch(benchmark::State& state) {
  sqlite3* db = plain_corpus();
  if (!db) return state.SkipWithError("cannot open the corpus");
  // Same rotation as in the rewind search, but with up to 160 rows instead of 20 and the bm25
  // score as an extra column. FTS5 ranks better matches lower, so ascending rank puts the best
  // first.
  size_t q = 0;
  for (auto _ : state)
    run_plain_search(db,
                     "SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), p.visited_at, "
                     "bm25(page_text) AS bm, m.favicon, m.visit_count, m.typed_count FROM page_text p "
                     "LEFT JOIN history_meta m ON m.url = p.url WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2",
                     plain_match(search_bench::kQueries[q++ % 8]), 160);
}
BENCHMARK(BM_PlainSqliteMemorySearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainSqliteAskReadingSearch(benchmark::State& state) {
  sqlite3* db = plain_corpus();
  if (!db) return state.SkipWithError("cannot open the corpus");
  // These four match texts are used as they stand, without plain_match. The statement always stops
  // at 8 rows: "0 * ?2" merely gives the shared helper a second parameter to bind, so the 0 passed
  // as its limit has no effect.
  size_t q = 0;
  for (auto _ : state)
    run_plain_search(db,
                     "SELECT p.url, p.title, p.body, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 16), "
                     "m.favicon, p.visited_at FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
                     "WHERE page_text MATCH ?1 ORDER BY rank LIMIT 8 + 0 * ?2",
                     search_bench::kQuestionMatches[q++ % 4], 0);
}
BENCHMARK(BM_PlainSqliteAskReadingSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
