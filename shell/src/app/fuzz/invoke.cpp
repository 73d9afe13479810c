// Any payload bytes to any name of the chrome's command table (the first
// byte picks the row): the dispatcher answers exactly once, with a value or a
// refusal text, and the program goes on. The rows that reach the network or
// open windows are left out; the engine's rows meet no engine thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "command_table.h"
#include "host/fake_host.h"
#include "shell/fake_credential_store.h"
#include "storage/storage.h"

namespace {

struct Desk {
  host::FakeHost fake;
  ui_assets::AppContext context = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  app::AppState state{fake, context, app::LaunchOptions{},
                      std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty)};
  std::vector<std::string> names;

  Desk() {
    app::install_handlers(state);
    (void)fake.create_window("main", host::WindowOptions{});
    host::WebViewOptions chrome;
    chrome.url = "ombrix-app://chrome/";
    chrome.chrome = true;
    (void)fake.create_webview("main", "chrome", chrome);
    state.storage = std::move(*storage::Storage::open_unkeyed(":memory:"));
    for (const app::CommandRow& row : app::command_table()) {
      if (row.group == app::CommandGroup::Service || row.name == "create_browser_window" ||
          row.name == "hide_to_tray" || row.name == "show_from_tray")
        continue;
      names.emplace_back(row.name);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Desk desk;
  if (size == 0) return 0;
  const std::string& name = desk.names[data[0] % desk.names.size()];
  std::atomic<int> answers{0};
  desk.fake.invoke(host::Invocation{name, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "chrome",
                                    "main", host::Reply([&](base::Result<std::string> r) {
                                      if (!r && r.error().empty()) std::abort();
                                      answers.fetch_add(1);
                                    })});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answers.load() == 0 && std::chrono::steady_clock::now() < until) {
    desk.fake.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  desk.fake.drain();
  if (answers.load() != 1) std::abort();
  return 0;
}
