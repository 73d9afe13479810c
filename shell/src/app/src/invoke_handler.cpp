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

namespace app {

namespace {

using tabs::kTabsLogTarget;

// The engine commands: arguments decoded here, the body run on a worker of
// the command run time; a body that waits does so on the blocking pool.
void on_engine_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  auto command = engine_bridge::decode_engine_command(inv.command, shell::CommandArgs(&args));
  if (!command) {
    inv.reply.error(command.error());
    return;
  }
  if (!state.engine) {
    inv.reply.error("engine thread gone");
    return;
  }
  if (inv.command == "engine_paint" || inv.command == "engine_session_load_url")
    shell::log(shell::LogLevel::Debug, kTabsLogTarget,
               inv.command + " width " + std::to_string(shell::CommandArgs(&args).u32("width").value_or(0)));
  engine_bridge::Runtime::global().spawn(
      [engine = state.engine.get(), command = std::move(*command), reply = inv.reply] {
        command(*engine, [reply](base::Result<std::string> r) {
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
void on_store_command(AppState& state, const host::Invocation& inv, const store_commands::StoreCommand& command,
                      const base::JsonValue& args) {
  if (!state.storage) {
    inv.reply.error("store not open");
    return;
  }
  auto r = command.run(*state.storage, shell::CommandArgs(&args));
  if (r) {
    inv.reply.ok(std::move(*r));
  } else {
    inv.reply.error(std::move(r.error()));
  }
}

}  // namespace

void invoke_handler(AppState& state, host::Invocation inv) {
  auto parsed = base::parse_json(inv.payload.empty() ? std::string_view("{}") : std::string_view(inv.payload));
  if (!parsed) {
    inv.reply.error("invalid args for command " + inv.command + ": " + parsed.error());
    return;
  }
  const base::JsonValue& args = *parsed;
  if (route_plugin_command(state, inv, args)) {
    // a framework or plugin command, checked against the permission table
  } else if (inv.command == "create_tab") {
    auto a = tabs::read_create_tab_args(args);
    if (!a) {
      inv.reply.error(a.error());
      return;
    }
    answer(inv.reply, tabs::create_tab(state.platform, inv.window_label, *a));
  } else if (inv.command == "update_tab_privacy") {
    auto a = tabs::read_update_privacy_args(args);
    if (!a) {
      inv.reply.error(a.error());
      return;
    }
    answer(inv.reply, tabs::update_tab_privacy(state.platform, inv.window_label, *a));
  } else if (inv.command == "layout_webviews") {
    auto layouts = tabs::read_layouts(args);
    if (!layouts) {
      inv.reply.error(layouts.error());
      return;
    }
    log_layouts(inv.window_label, *layouts);
    answer(inv.reply, tabs::layout_webviews(state.platform, inv.window_label, *layouts));
  } else if (inv.command == "navigate_tab") {
    shell::CommandArgs a(&args);
    auto id = a.string("tabId");
    auto url = a.string("url");
    if (!id || !url) {
      inv.reply.error(!id ? id.error() : url.error());
      return;
    }
    answer(inv.reply, tabs::navigate_tab(state.platform, inv.window_label, *id, *url));
  } else if (engine_bridge::is_engine_command(inv.command)) {
    on_engine_command(state, inv, args);
  } else if (route_service_command(state, inv, args)) {
    // answered on the blocking pool by the service commands
  } else if (route_tab_command(state, inv, args)) {
    // answered by the tab and window commands
  } else if (const store_commands::StoreCommand* command = store_commands::find_store_command(inv.command)) {
    on_store_command(state, inv, *command, args);
  } else {
    inv.reply.error("command " + inv.command + " not found");
  }
}

void install_handlers(AppState& state) {
  state.platform.set_invoke_handler([&state](host::Invocation inv) { invoke_handler(state, std::move(inv)); });
  state.platform.set_window_event_handler([&state](const host::WindowEvent& e) { on_window_event(state, e); });
  if (host::GlobalShortcut* keys = state.platform.desktop().shortcuts)
    keys->set_shortcut_handler([&state](std::string_view) { on_global_shortcut(state); });
}

}  // namespace app
