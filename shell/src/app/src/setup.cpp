#include <thread>

#include "app/app.h"
#include "shell/log.h"
#include "shot/face_registry.h"
#include "storage/storage.h"

namespace app {

AppState::AppState(host::Platform& platform, const ui_assets::AppContext& context, LaunchOptions launch,
                   std::shared_ptr<shell::CredentialStore> credentials)
    : platform(platform), context(context), launch(std::move(launch)), credentials(std::move(credentials)) {
  pending_open_url = this->launch.url;
}

AppState::~AppState() = default;

base::Result<void> setup(AppState& state) {
  // Fonts warm up on their own thread; nothing waits for them.
  std::thread(shot::warm_up_fonts).detach();

  storage::OpenOptions options;
  options.data_dir = state.launch.data_dir;
  options.credentials = state.credentials;
  auto db = storage::Storage::open(std::move(options));
  if (!db) return std::unexpected(db.error());
  state.storage = std::move(*db);

  return create_main_window(state, "main");
}

}  // namespace app
