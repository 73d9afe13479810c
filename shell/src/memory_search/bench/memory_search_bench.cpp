// Memory search over the generated corpus in the keyed store (the corpus of
// the storage benchmarks, built once beside this binary). Its plain-SQLite
// peer is BM_PlainSqliteMemorySearch of ombrix_storage_plain_sqlite_bench.
#include <benchmark/benchmark.h>

#include "../../storage/bench/keyed_corpus.h"
#include "memory_search/memory_search.h"

namespace {

void BM_MemorySearchKeyed(benchmark::State& state) {
  storage::Storage* db = search_bench::keyed_corpus_store();
  if (!db) return state.SkipWithError("cannot open the corpus");
  size_t q = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        memory_search::memory_search(*db, search_bench::kQueries[q++ % 8], 20, std::nullopt, {}));
}
BENCHMARK(BM_MemorySearchKeyed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
