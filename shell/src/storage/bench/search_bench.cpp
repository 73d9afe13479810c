// Rewind search and reading questions over the generated corpus in the keyed
// store. The plain-SQLite peers of their statements are in
// ombrix_storage_plain_sqlite_bench (BM_PlainSqliteRewindSearch, ...AskReadingSearch).
#include <benchmark/benchmark.h>

#include "keyed_corpus.h"
#include "storage/reading.h"
#include "storage/rewind.h"
#include "storage/storage.h"

namespace {

void BM_RewindSearchKeyed(benchmark::State& state) {
  storage::Storage* db = search_bench::keyed_corpus_store();
  if (!db) return state.SkipWithError("cannot open the corpus");
  size_t q = 0;
  for (auto _ : state) benchmark::DoNotOptimize(storage::rewind_search(*db, search_bench::kQueries[q++ % 8], 20));
}
BENCHMARK(BM_RewindSearchKeyed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AskReadingKeyed(benchmark::State& state) {
  storage::Storage* db = search_bench::keyed_corpus_store();
  if (!db) return state.SkipWithError("cannot open the corpus");
  size_t q = 0;
  for (auto _ : state) benchmark::DoNotOptimize(storage::ask_reading(*db, search_bench::kQuestions[q++ % 4]));
}
BENCHMARK(BM_AskReadingKeyed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
