#include <cstdio>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/window_commands.h"
#include "base/thread.h"
#include "shell/paths.h"

namespace app {

namespace {

constexpr std::string_view kLaunchUsage = "usage: ombrix [--data-dir DIR] [--no-first-run] [URL]\n       ombrix --headless [--data-dir DIR] batch [FILE|-]\n       ombrix assets list | get PATH | serve PATH\n";

// The program again, in place of this process, with the arguments it had.
// The instance socket closes on exec and the new process claims it afresh.
base::Result<void> restart_program(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"ombrix"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  ::execv("/proc/self/exe", raw.data());
  return base::fail(std::string("restart failed: ") + std::strerror(errno));
}

}  // namespace

std::string webview_profile_dir(const LaunchOptions& launch) {
  if (launch.data_dir) return *launch.data_dir + "/webview";
  auto dir = shell::app_data_dir();
  return dir ? *dir + "/webview" : std::string();
}

int run(const std::vector<std::string>& args, const PlatformFactory& make_platform) {
  if (!args.empty() && args[0] == "--headless")
    return run_headless(std::vector<std::string>(args.begin() + 1, args.end()), stdout, stderr);
  if (!args.empty() && args[0] == "assets")
    return run_assets_command(std::vector<std::string>(args.begin() + 1, args.end()), stdout, stderr);
  auto launch = parse_launch_args(args);
  if (!launch) {
    std::fprintf(stderr, "ombrix: %s\n%s", launch.error().c_str(), kLaunchUsage.data());
    return 2;
  }
  // A later launch of a running profile hands its arguments over and ends.
  std::unique_ptr<host::SingleInstance> instance;
  auto handed = hand_launch_to_running_instance(*launch, args, instance);
  if (!handed) {
    std::fprintf(stderr, "ombrix: %s\n", handed.error().c_str());
  } else if (*handed) {
    return 0;
  }
  // The context is built on a thread of its own with a large stack, joined at once.
  std::optional<ui_assets::AppContext> context;
  base::run_with_stack(base::kContextBuilderStack,
                       [&] { context.emplace(ui_assets::build_app_context(ui_assets::ChromeAssets::embedded())); });
  if (!context) {
    std::fprintf(stderr, "ombrix: the application context could not be created\n");
    return 101;
  }
  auto platform = make_platform(*context, webview_profile_dir(*launch));
  if (!platform) {
    std::fprintf(stderr, "error while running %s: %s\n", ui_assets::kProductName.data(), platform.error().c_str());
    return 1;
  }
  AppState state(**platform, *context, std::move(*launch), shell::make_secret_service_store());
  install_handlers(state);
  state.restart_program = [args] { return restart_program(args); };
  if (instance) {
    state.instance = std::move(instance);
    host::Platform* ui = platform->get();
    state.instance->listen([ui, &state](host::SecondLaunch launch) {
      ui->post([&state, launch = std::move(launch)] { on_second_instance(state, launch); });
    });
  }
  (*platform)->run([&state] {
    if (auto r = setup(state); !r) {
      std::fprintf(stderr, "ombrix: %s\n", r.error().c_str());
      std::exit(1);
    }
  });
  // No later launch is taken once the loop has ended.
  state.instance.reset();
  return state.exit_code;
}

}  // namespace app
