#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "base/thread.h"
#include "shell/paths.h"

namespace app {

namespace {

constexpr std::string_view kLaunchUsage = "usage: ombrix [--data-dir DIR] [--no-first-run] [URL]\n       ombrix assets list | get PATH | serve PATH\n";

}  // namespace

std::string webview_profile_dir(const LaunchOptions& launch) {
  if (launch.data_dir) return *launch.data_dir + "/webview";
  auto dir = shell::app_data_dir();
  return dir ? *dir + "/webview" : std::string();
}

int run(const std::vector<std::string>& args, const PlatformFactory& make_platform) {
  if (!args.empty() && args[0] == "assets")
    return run_assets_command(std::vector<std::string>(args.begin() + 1, args.end()), stdout, stderr);
  auto launch = parse_launch_args(args);
  if (!launch) {
    std::fprintf(stderr, "ombrix: %s\n%s", launch.error().c_str(), kLaunchUsage.data());
    return 2;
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
  (*platform)->run([&state] {
    if (auto r = setup(state); !r) {
      std::fprintf(stderr, "ombrix: %s\n", r.error().c_str());
      std::exit(1);
    }
  });
  return 0;
}

}  // namespace app
