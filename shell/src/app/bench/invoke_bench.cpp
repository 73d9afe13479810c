// The dispatcher's cost over a direct store call: 1,000 `setting_get` calls
// through invoke_handler (the caller check, the table, the hand-over to the
// command thread, argument decoding and the JSON answer) against
// storage::setting_get on the same store.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "app/app.h"
#include "host/fake_host.h"
#include "shell/fake_credential_store.h"
#include "storage/settings.h"
#include "storage/storage.h"

namespace {

// A fake host with one window and one chrome view, over an in-memory store holding the one setting
// that both benchmarks read. AppState keeps references to `fake` and `context`, so both are
// declared before `state` and outlive it.
struct Desk {
  host::FakeHost fake;
  ui_assets::AppContext context = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  app::AppState state{fake, context, app::LaunchOptions{},
                      std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty)};

  Desk() {
    app::install_handlers(state);
    (void)fake.create_window("main", host::WindowOptions{});
    host::WebViewOptions chrome;
    chrome.url = "ombrix-app://chrome/";
    chrome.chrome = true;
    (void)fake.create_webview("main", "chrome", chrome);
    state.storage = std::move(*storage::Storage::open_unkeyed(":memory:"));
    (void)storage::setting_set(*state.storage, "browser-settings", R"({"theme":"dark","restoreSession":true})");
  }
};

// The answers arrive on another thread, so both counters are atomic. Each round waits for its own
// 1,000 answers, which also means that no reply still refers to these locals when the function
// returns.
void BM_SettingGetThroughTheDispatcher(benchmark::State& s) {
  Desk desk;
  std::atomic<size_t> bytes = 0, answers = 0;
  for (auto _ : s) {
    // The counter runs on across rounds: after two rounds it stands at 2000 and the third waits
    // for 3000.
    const size_t due = answers.load() + 1000;
    for (int i = 0; i < 1000; ++i) {
      desk.fake.invoke(host::Invocation{"setting_get", R"({"key":"browser-settings"})", "chrome", "main",
                                        host::Reply([&](base::Result<std::string> r) {
                                          // Added before the answer is counted, so once `due` is
                                          // reached `bytes` holds every size of the round.
                                          bytes += r ? r->size() : 0;
                                          answers.fetch_add(1);
                                        })});
    }
    // They answer in order on the command thread.
    while (answers.load() < due) std::this_thread::yield();
  }
  benchmark::DoNotOptimize(bytes.load());
  // Counts single commands, not rounds, so the rate compares directly with the direct benchmark's.
  s.SetItemsProcessed(s.iterations() * 1000);
}
BENCHMARK(BM_SettingGetThroughTheDispatcher)->Unit(benchmark::kMillisecond);

// The same setting read 1,000 times a round on the calling thread, as the baseline.
void BM_SettingGetDirect(benchmark::State& s) {
  Desk desk;
  size_t bytes = 0;
  for (auto _ : s) {
    for (int i = 0; i < 1000; ++i) {
      auto v = storage::setting_get(*desk.state.storage, "browser-settings");
      // Two checks, because the read can fail or succeed without a value; either adds 0.
      bytes += v && *v ? (*v)->size() : 0;
    }
  }
  // Using the total keeps the compiler from dropping the reads as dead work.
  benchmark::DoNotOptimize(bytes);
  s.SetItemsProcessed(s.iterations() * 1000);
}
BENCHMARK(BM_SettingGetDirect)->Unit(benchmark::kMillisecond);

}  // namespace
