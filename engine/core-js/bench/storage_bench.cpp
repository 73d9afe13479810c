// 10,000 localStorage.setItem calls of distinct keys on a fresh page whose
// host keeps texts in memory, then the event loop's pass, at whose end the
// origin map is written through the host; once on the bare area object and
// once through the page's Storage object. storage_reference.js times the same loop on happy-dom's
// localStorage; compare_storage.sh runs both.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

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

constexpr std::string_view kSetItemLoop =
    "for (let i = 0; i < 10000; i++) localStorage.setItem('key' + i, 'value ' + i);";

// The loop on a fresh page, then the pass whose end writes the map through
// the host. The realm is made and torn down outside the timing, as the
// reference's window is. `storage_object` runs the storage prelude first, so
// the calls go through the Storage object a page sees.
void run_set_item_loop(benchmark::State& state, bool storage_object) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    MemoryHost host;
    js::set_storage_host(&host);
    js::set_document_url("https://bench.example/");
    for (auto _ : state) {
      state.PauseTiming();
      host.texts.clear();
      js::start_page_storage();
      auto vm = std::make_unique<js::Vm>();
      js::install_globals(*vm);
      if (storage_object && js::run_storage_prelude(*vm).thrown) state.SkipWithError("the storage prelude threw");
      state.ResumeTiming();
      js::Completion c = js::compile_and_run(*vm, kSetItemLoop, js::Env::new_root());
      js::run_host_events_and_jobs(*vm);
      state.PauseTiming();
      if (c.thrown || host.texts["local"].size() < 10000 * 10) state.SkipWithError("the loop did not store every item");
      vm.reset();
      state.ResumeTiming();
    }
    js::set_storage_host(nullptr);
  });
}

// The bare area object install_globals binds.
void BM_LocalStorageSetItem10k(benchmark::State& state) { run_set_item_loop(state, false); }
BENCHMARK(BM_LocalStorageSetItem10k)->Unit(benchmark::kMillisecond);

// The page's localStorage: the Storage interface's Proxy over the area.
void BM_LocalStorageSetItem10kStorageObject(benchmark::State& state) { run_set_item_loop(state, true); }
BENCHMARK(BM_LocalStorageSetItem10kStorageObject)->Unit(benchmark::kMillisecond);

}  // namespace storage_bench
