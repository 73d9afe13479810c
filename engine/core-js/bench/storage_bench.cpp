// 10,000 localStorage.setItem calls of distinct keys on a fresh page whose
// host keeps texts in memory, then the event loop's pass, at whose end the
// origin map is written through the host. storage_reference.js times the same loop on happy-dom's
// localStorage; compare_storage.sh runs both.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "base/thread.h"
#include "js/document_state.h"
#include "js/env.h"
#include "js/realm.h"
#include "js/vm.h"
#include "js/web_storage.h"

namespace storage_bench {

struct MemoryHost final : js::StorageHost {
  std::map<std::string, std::string, std::less<>> texts;
  size_t puts = 0;
  std::optional<std::string> get(std::string_view, std::string_view kind) override {
    auto it = texts.find(kind);
    return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void put(std::string_view, std::string_view kind, std::string_view text) override {
    ++puts;
    texts.insert_or_assign(std::string(kind), std::string(text));
  }
};

void BM_LocalStorageSetItem10k(benchmark::State& state) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    MemoryHost host;
    js::set_storage_host(&host);
    js::set_document_url("https://bench.example/");
    for (auto _ : state) {
      state.PauseTiming();
      host.texts.clear();
      js::start_page_storage();
      js::Vm vm;
      js::install_globals(vm);
      state.ResumeTiming();
      js::Completion c = js::compile_and_run(
          vm, "for (let i = 0; i < 10000; i++) localStorage.setItem('key' + i, 'value ' + i);", js::Env::new_root());
      // The end of the pass writes the map through the host.
      js::run_host_events_and_jobs(vm);
      if (c.thrown || host.texts["local"].size() < 10000 * 10) state.SkipWithError("the loop did not store every item");
    }
    js::set_storage_host(nullptr);
  });
}
BENCHMARK(BM_LocalStorageSetItem10k)->Unit(benchmark::kMillisecond);

}  // namespace storage_bench
