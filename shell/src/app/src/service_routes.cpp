/*
 * Answers a fixed set of commands that may block on the network, on disk or on reading processes.
 * route_service_command tests the name, copies what the task needs and returns at once. The pool
 * thread then works in run_service_command, and its result or error goes out through the reply.
 * Progress takes another path: the context's emit posts it to the platform, which sends it to the
 * asking view.
 */
#include "service_routes.h"

#include <algorithm>
#include <array>

#include "engine_bridge/runtime.h"
#include "host/process_table.h"
#include "memory/process_stats.h"
#include "news/feed_reader.h"
#include "news/usage_report.h"
#include "shell/command_args.h"
#include "shell/paths.h"
#include "shell/service_site.h"
#include "shields/refresh.h"
#include "ui_assets/config.h"
#include "updates/updater.h"
#include "updates/version_check.h"

namespace app {

namespace {

// A command needs an entry here and a branch in run_service_command. Without the entry the route
// declines it; without the branch it ends in the "not found" error. The count is written out, so a
// surplus would leave empty names that an empty command matches.
constexpr std::array<std::string_view, 9> kServiceCommands{
    "fetch_feed",   "fetch_feeds",  "check_browser_update", "report_browser_stats", "shields_refresh",
    "memory_stats", "tab_memory",   "plugin:updater|check", "plugin:updater|download_and_install"};

// A launch with data_dir "/tmp/p" stages in "/tmp/p/updates". The path is only composed here, not
// created.
base::Result<std::string> staging_dir(const ServiceContext& context) {
  if (context.data_dir) return *context.data_dir + "/updates";
  auto dir = shell::app_data_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir + "/updates";
}

// Looks the release up again, so it does not depend on an earlier check command. Every path ends
// in an error result, a completed staging included, which is told apart by its text.
base::Result<std::string> run_updater_install(const ServiceContext& context) {
  auto client = host::make_http_client(news::service_profile());
  auto release = updates::check_for_release(*client, shell::service_base(), ui_assets::kVersion);
  if (!release) return std::unexpected(release.error());
  // Two layers: the outer result fails when the lookup fails, the inner one is empty when there is
  // no release to offer.
  if (!*release) return base::fail("no update available");
  auto dir = staging_dir(context);
  if (!dir) return std::unexpected(dir.error());
  // The download gets a client of its own, with ten minutes and the package size limit, while the
  // lookup above keeps the service profile unchanged.
  host::HttpProfile package_profile = news::service_profile();
  package_profile.timeout = std::chrono::minutes(10);
  package_profile.body_limit = updates::kPackageLimit;
  auto package_client = host::make_http_client(package_profile);
  updates::DownloadEvents events;
  // An empty emit must not be wrapped, since calling an empty std::function throws. The lambda
  // refers to context, so it is valid only while the caller's context lives.
  if (context.emit) events = [&](std::string event) { context.emit("updater-progress", std::move(event)); };
  auto staged = updates::download_and_stage(*package_client, **release, updates::kUpdaterPublicKey, *dir, events);
  if (!staged) return std::unexpected(staged.error());
  // Nothing installs it here: the chrome falls back to the download page.
  return base::fail(updates::kStagedText);
}

}  // namespace

bool is_service_command(std::string_view name) {
  return std::find(kServiceCommands.begin(), kServiceCommands.end(), name) != kServiceCommands.end();
}

base::Result<std::string> run_service_command(std::string_view name, const base::JsonValue& args,
                                              const ServiceContext& context) {
  const shell::CommandArgs a(&args, name);
  if (name == "fetch_feed") {
    auto url = a.string("url");
    if (!url) return std::unexpected(url.error());
    auto client = host::make_http_client(news::service_profile());
    return news::fetch_one(*client, *url).serialize();
  }
  if (name == "fetch_feeds") {
    auto urls = a.string_list("urls");
    if (!urls) return std::unexpected(urls.error());
    // Neither feed command has an error branch once its arguments are read: what the fetch returns
    // is serialized as it stands.
    return news::serialize_items(news::fetch_feeds(news::service_profile(), *urls));
  }
  if (name == "check_browser_update") {
    auto client = host::make_http_client(news::service_profile());
    auto info = updates::check_browser_update(*client, shell::service_base());
    if (!info) return std::unexpected(info.error());
    return info->serialize();
  }
  if (name == "report_browser_stats") {
    auto payload = a.any("payload");
    if (!payload) return std::unexpected(payload.error());
    auto client = host::make_http_client(news::service_profile());
    if (auto r = news::report_browser_stats(*client, shell::service_base(), **payload); !r)
      return std::unexpected(r.error());
    // Success carries no value, but the reply is JSON text, hence the literal null.
    return std::string("null");
  }
  if (name == "shields_refresh") return shields::shields_refresh();
  if (name == "memory_stats") {
    auto table = host::make_proc_process_table();
    return memory::memory_stats(*table, host::current_process_id()).serialize();
  }
  if (name == "tab_memory") return memory::tab_memory();
  if (name == "plugin:updater|check") {
    auto client = host::make_http_client(news::service_profile());
    auto release = updates::check_for_release(*client, shell::service_base(), ui_assets::kVersion);
    if (!release) return std::unexpected(release.error());
    // No release is a successful null here, whereas the install command treats it as an error.
    return *release ? (*release)->serialize(ui_assets::kVersion) : std::string("null");
  }
  if (name == "plugin:updater|download_and_install") return run_updater_install(context);
  return base::fail("command " + std::string(name) + " not found");
}

// True means the command was taken on, not that it succeeded; the answer comes later.
bool route_service_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  if (!is_service_command(inv.command)) return false;
  ServiceContext context{state.launch.data_dir};
  // Events go out from the UI thread to the view that asked.
  context.emit = [&platform = state.platform, view = inv.webview_label](std::string_view event, std::string payload) {
    // The event name is copied into a string because the view passed in may be gone when the
    // posted task runs.
    platform.post([&platform, view, event = std::string(event), payload = std::move(payload)] {
      (void)platform.emit_to(view, event, payload);
    });
  };
  // The task holds copies of the name, arguments, context and reply, as inv and args are
  // references that may end before the pool runs it. The second callback answers when the task
  // does not complete, so the caller is not left waiting.
  engine_bridge::Runtime::global().spawn_blocking(
      [name = inv.command, args, context, reply = inv.reply] {
        auto r = run_service_command(name, args, context);
        if (r) {
          reply.ok(std::move(*r));
        } else {
          reply.error(std::move(r.error()));
        }
      },
      [name = inv.command, reply = inv.reply] { reply.error(name + " failed: the task did not complete"); });
  return true;
}

}  // namespace app
