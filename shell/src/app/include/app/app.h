#pragma once
// The browser application: its entry, the set-up of its services and the
// command dispatcher, over the platform's narrow interfaces.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "capsule_cmds/capsule_file.h"
#include "host/platform.h"
#include "host/single_instance.h"
#include "shell/credential_store.h"
#include "ui_assets/app_context.h"

namespace storage {
class Storage;
}

namespace cdp_ws {
class CdpServer;
}
namespace engine_bridge {
class EngineBridge;
}

namespace app {

class CommandThread;

// The target of the application's own log records.
inline constexpr std::string_view kLogTarget = "browser_lib";

// `ombrix [--data-dir DIR] [--no-first-run] [URL]`.
struct LaunchOptions {
  std::optional<std::string> data_dir;
  std::optional<std::string> url;
  // False with `--no-first-run`: the chrome skips its splash and onboarding for this launch.
  bool first_run_screens = true;
};
base::Result<LaunchOptions> parse_launch_args(const std::vector<std::string>& args);

struct AppState {
  AppState(host::Platform& platform, const ui_assets::AppContext& context, LaunchOptions launch,
           std::shared_ptr<shell::CredentialStore> credentials);
  ~AppState();

  host::Platform& platform;
  const ui_assets::AppContext& context;
  LaunchOptions launch;
  std::shared_ptr<shell::CredentialStore> credentials;
  std::unique_ptr<storage::Storage> storage;
  // The engine thread's request channel, made by set-up once the store is open.
  std::unique_ptr<engine_bridge::EngineBridge> engine;
  // The DevTools-protocol server over that engine thread, when OMBRIX_CDP_PORT asked for one.
  std::unique_ptr<cdp_ws::CdpServer> cdp_server;
  // A first launch's URL, sent to the main chrome as "open-url" once it is ready.
  std::optional<std::string> pending_open_url;
  // Nested captures of the system-wide Escape key; "Escape" is registered while above 0.
  std::atomic<int32_t> escape_captures{0};
  // Once the main chrome is ready, closing "main" waits for its answer.
  bool main_close_held = false;
  // The paths the file dialogs answered to each window this session: the
  // only paths the capsule commands read or write.
  capsule_cmds::ChosenPaths chosen_paths;
  // The status run() returns once the loop ends.
  int exit_code = 0;
  // When the last resize was saved (shell::now_ms), shared by every window.
  int64_t last_size_save_ms = 0;
  // The later launches of this profile come in here while it runs.
  std::unique_ptr<host::SingleInstance> instance;
  // Starts the program afresh with the arguments it had; returns only when that failed.
  std::function<base::Result<void>()> restart_program;
  // Where the store's and the other windowless synchronous commands run;
  // last, so that it stops before the state its tasks use goes.
  std::unique_ptr<CommandThread> commands;
};

// Makes the platform once the context is built; an error when there is no display.
// The second argument is the directory of the web views' own profile (local
// storage, caches), empty for the web engine's default.
using PlatformFactory =
    std::function<base::Result<std::unique_ptr<host::Platform>>(const ui_assets::AppContext&, const std::string&)>;

// Where the web views keep their profile: "webview" under the data directory
// (`--data-dir`, else the application-data directory); empty when there is none.
std::string webview_profile_dir(const LaunchOptions& launch);

// The program: `ombrix assets ...` runs without a display; otherwise builds the
// context, the platform and the application and runs the event loop until the
// last browser window closes. Returns the process's exit status.
int run(const std::vector<std::string>& args, const PlatformFactory& make_platform);

// `ombrix --headless [--data-dir DIR] batch [FILE|-]`: the service commands without a display.
int run_headless(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `ombrix assets list | get PATH | serve PATH`.
int run_assets_command(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Installs the dispatcher and the window-event handler on the platform.
void install_handlers(AppState& state);

// Runs once on the UI thread when the event loop is ready.
base::Result<void> setup(AppState& state);

// A browser window labelled `label` sized from the saved window size, with its chrome view.
base::Result<void> create_main_window(AppState& state, std::string_view label);

// Answers one command of a chrome view.
void invoke_handler(AppState& state, host::Invocation invocation);

// `ombrix [--data-dir DIR] [URL]` while the same profile already runs: the
// running instance took the launch (true), or this one is the first and
// keeps the listener in `instance` (false). The key of a profile is its data
// directory made absolute, or empty for the default.
base::Result<bool> hand_launch_to_running_instance(const LaunchOptions& launch, const std::vector<std::string>& args,
                                                   std::unique_ptr<host::SingleInstance>& instance);

}  // namespace app
