#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "base/json.h"
#include "engine_bridge/runtime.h"
#include "engine_bridge/session_commands.h"
#include "shell/command_args.h"
#include "shell/log.h"
#include "storage/storage.h"
#include "store_commands/store_commands.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "answer.h"
#include "plugin_routes.h"
#include "tab_routes.h"
#include "app/window_commands.h"
#include "app/window_events.h"
#include "service_routes.h"
#include "capsule_routes.h"
#include "command_table.h"
#include "command_thread.h"
#include "net/doh.h"
#include "shields/shields_state.h"
#include "storage/key.h"
#include "tabs/privacy.h"
#include "ui_assets/config.h"
#include "ui_assets/permissions.h"

namespace app {

namespace {

using tabs::kTabsLogTarget;

// The engine commands: handed to a worker of the command run time at once,
// which reads their arguments and runs the body (a body that waits does so
// on the blocking pool); a bad argument is refused from there.
void on_engine_command(AppState& state, const host::Invocation& inv, base::JsonValue args) {
  engine_bridge::Runtime::global().spawn([engine = state.engine.get(), name = inv.command, args = std::move(args),
                                          reply = inv.reply] {
    const shell::CommandArgs a(&args, name);
    auto command = engine_bridge::decode_engine_command(name, a);
    if (!command) return (void)reply.error(command.error());
    if (!engine) return (void)reply.error("engine thread gone");
    if (name == "engine_paint" || name == "engine_session_load_url")
      shell::log(shell::LogLevel::Debug, kTabsLogTarget, name + " width " + std::to_string(a.u32("width").value_or(0)));
    if (name == "engine_session_scroll")
      shell::log(shell::LogLevel::Debug, kTabsLogTarget,
                 name + " y " + std::to_string(std::lround(a.real("y").value_or(0))));
    (*command)(*engine, [reply](base::Result<std::string> r) {
      if (r) {
        reply.ok(std::move(*r));
      } else {
        reply.error(std::move(r.error()));
      }
    });
  });
}

void log_layouts(std::string_view window, const std::vector<tabs::WebviewLayout>& layouts) {
  for (const tabs::WebviewLayout& l : layouts) {
    char text[160];
    std::snprintf(text, sizeof text, " %.0f,%.0f %.0fx%.0f", l.rect.x, l.rect.y, l.rect.width, l.rect.height);
    shell::log(shell::LogLevel::Debug, kTabsLogTarget, "layout " + std::string(window) + " " + l.tab_id + text);
  }
}

// A command of the local store, run on the store the set-up opened.
void on_store_command(AppState& state, const host::Invocation& inv, const shell::CommandArgs& args) {
  const store_commands::StoreCommand* command = store_commands::find_store_command(inv.command);
  if (!state.storage || !command) {
    inv.reply.error(shell::state_not_managed("db", inv.command));
    return;
  }
  auto r = command->run(*state.storage, args);
  if (r) {
    inv.reply.ok(std::move(*r));
  } else {
    inv.reply.error(std::move(r.error()));
  }
}

// The commands without state: the shields, the resolver and the key's origin.
void on_surface_command(const host::Invocation& inv, const shell::CommandArgs& a) {
  const std::string_view name = inv.command;
  if (name == "shields_state") {
    inv.reply.ok(shields::shields_state().to_json());
  } else if (name == "blocked_tracker_count") {
    inv.reply.ok(std::to_string(tabs::BLOCKED_TRACKERS.load(std::memory_order_relaxed)));
  } else if (name == "db_key_is_fallback") {
    inv.reply.ok(storage::KEY_FILE_FALLBACK.load() ? "true" : "false");
  } else if (name == "shields_set_enabled") {
    auto on = a.boolean("on");
    if (!on) return (void)inv.reply.error(on.error());
    shields::set_shields_enabled(*on);
    inv.reply.ok("null");
  } else if (name == "set_doh_resolver") {
    auto url = a.string("url");
    if (!url) return (void)inv.reply.error(url.error());
    net::doh::set_provider(net::doh::parse_provider(*url));
    inv.reply.ok("null");
  }
}

// Only the chrome views run commands: the view labelled for its window
// ("chrome" in "main", "chrome-" + label elsewhere) showing the chrome's own
// document. Web content in a tab never reaches a command body.
bool from_chrome_view(const AppState& state, const host::Invocation& inv) {
  if (inv.webview_label != tabs::chrome_label(inv.window_label)) return false;
  auto uri = state.platform.current_uri(inv.webview_label);
  return uri && uri->starts_with(ui_assets::kChromeUrl);
}

void run_tab_args_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  if (inv.command == "create_tab") {
    auto a = tabs::read_create_tab_args(args);
    if (!a) return (void)inv.reply.error(a.error());
    answer(inv.reply, tabs::create_tab(state.platform, inv.window_label, *a));
  } else if (inv.command == "update_tab_privacy") {
    auto a = tabs::read_update_privacy_args(args);
    if (!a) return (void)inv.reply.error(a.error());
    answer(inv.reply, tabs::update_tab_privacy(state.platform, inv.window_label, *a));
  } else if (inv.command == "layout_webviews") {
    auto layouts = tabs::read_layouts(args);
    if (!layouts) return (void)inv.reply.error(layouts.error());
    log_layouts(inv.window_label, *layouts);
    answer(inv.reply, tabs::layout_webviews(state.platform, inv.window_label, *layouts));
  } else if (inv.command == "navigate_tab") {
    shell::CommandArgs a(&args, inv.command);
    auto id = a.string("tabId");
    if (!id) return (void)inv.reply.error(id.error());
    auto url = a.string("url");
    if (!url) return (void)inv.reply.error(url.error());
    answer(inv.reply, tabs::navigate_tab(state.platform, inv.window_label, *id, *url));
  }
}

// Reads the payload and hands the invocation to its row's routes.
void run_row(AppState& state, const CommandRow* row, const host::Invocation& inv) {
  auto parsed = base::parse_json(inv.payload.empty() ? std::string_view("{}") : std::string_view(inv.payload));
  if (!parsed) {
    inv.reply.error("invalid args for command " + inv.command + ": " + parsed.error());
    return;
  }
  base::JsonValue& args = *parsed;
  if (!row) {
    // a framework or plugin command, checked against the permission table
    (void)route_plugin_command(state, inv, args);
    return;
  }
  switch (row->group) {
    case CommandGroup::Store: on_store_command(state, inv, shell::CommandArgs(&args, inv.command)); return;
    case CommandGroup::Surface: on_surface_command(inv, shell::CommandArgs(&args, inv.command)); return;
    case CommandGroup::Engine: on_engine_command(state, inv, std::move(args)); return;
    case CommandGroup::Service: (void)route_service_command(state, inv, args); return;
    case CommandGroup::Capsule: route_capsule_command(state, inv, args); return;
    case CommandGroup::TabArgs: run_tab_args_command(state, inv, args); return;
    case CommandGroup::Tab: (void)route_tab_command(state, inv, args); return;
  }
}

}  // namespace

void invoke_handler(AppState& state, host::Invocation inv) {
  if (!from_chrome_view(state, inv)) {
    inv.reply.error(ui_assets::acl_refusal(inv.command));
    return;
  }
  const bool framework = inv.command.starts_with("plugin:");
  const CommandRow* row = framework ? nullptr : find_command(inv.command);
  if (!row && !framework) {
    inv.reply.error("Command " + inv.command + " not found");
    return;
  }
  // The store and the other windowless synchronous commands run in arrival
  // order on the command thread.
  if (row && row->kind == CommandKind::Sync &&
      (row->group == CommandGroup::Store || row->group == CommandGroup::Surface) && state.commands) {
    state.commands->post([&state, row, inv = std::move(inv)] { run_row(state, row, inv); });
    return;
  }
  // The asynchronous tab, window and capsule commands become a task queued on
  // the UI thread, where their web-view work has to run: it reads the
  // arguments (refusing bad ones only then) and runs the body after the
  // dispatcher has returned, the tasks in the order the calls came.
  if (row && row->kind == CommandKind::Async &&
      (row->group == CommandGroup::Tab || row->group == CommandGroup::TabArgs ||
       row->group == CommandGroup::Capsule)) {
    state.platform.post([&state, row, inv = std::move(inv)] { run_row(state, row, inv); });
    return;
  }
  // The rest start here: the engine and service rows hand their bodies to the run time.
  run_row(state, row, inv);
}

void install_handlers(AppState& state) {
  state.platform.set_invoke_handler([&state](host::Invocation inv) { invoke_handler(state, std::move(inv)); });
  state.platform.set_window_event_handler([&state](const host::WindowEvent& e) { on_window_event(state, e); });
  if (host::GlobalShortcut* keys = state.platform.desktop().shortcuts)
    keys->set_shortcut_handler([&state](std::string_view) { on_global_shortcut(state); });
}

}  // namespace app
