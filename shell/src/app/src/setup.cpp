#include <thread>

#include "app/app.h"
#include "app/app_menu.h"
#include "command_thread.h"
#include "app/window_commands.h"
#include "cdp_ws/cdp_server.h"
#include "engine_bridge/engine_thread.h"
#include "engine_bridge/frame_reply.h"
#include "gpu_view/gpu_view.h"
#include "shell/log.h"
#include "shot/face_registry.h"
#include "storage/key.h"
#include "storage/storage.h"

namespace app {

AppState::AppState(host::Platform& platform, const ui_assets::AppContext& context, LaunchOptions launch,
                   std::shared_ptr<shell::CredentialStore> credentials)
    : platform(platform),
      context(context),
      launch(std::move(launch)),
      credentials(std::move(credentials)),
      commands(std::make_unique<CommandThread>()) {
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

  // The engine thread opens its site storage beside browser.db, under the
  // key that opened it.
  std::optional<engine_bridge::EngineStorageConfig> sites;
  if (std::optional<storage::KeyText> key = storage::DB_KEY.get())
    sites = engine_bridge::EngineStorageConfig{state.storage->dir() + "/engine-sites.db", std::move(*key)};
  state.engine = engine_bridge::spawn_engine_thread(std::move(sites));
  // The DevTools-protocol server, only when OMBRIX_CDP_PORT names a port; a
  // failed bind leaves it off, the browser runs on.
  if (std::optional<uint16_t> port = cdp_ws::cdp_port_from_env())
    state.cdp_server = cdp_ws::start_cdp_server(*state.engine, *port);

  // A desktop without a tray still gets its windows.
  if (auto r = create_tray(state); !r) shell::log_warn(kLogTarget, "failed to build the tray icon: " + r.error());
  if (auto r = create_main_window(state, "main"); !r) return r;
  // The GPU view, only when OMBRIX_GPU_VIEW is present: it shows the engine's
  // frames again through the GPU compositor, in a window opened after (and so
  // over) the main one.
  gpu_view::start(state.platform, state.platform);
  engine_bridge::set_frame_tap(gpu_view::submit_frame);
  if (auto r = build_app_menu(state); !r) shell::log_warn(kLogTarget, "failed to build application menu: " + r.error());
  return {};
}

}  // namespace app
