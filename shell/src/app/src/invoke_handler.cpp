#include <cstdio>

#include "app/app.h"
#include "base/json.h"
#include "engine_bridge/runtime.h"
#include "engine_bridge/session_commands.h"
#include "host/menu_accelerators.h"
#include "shell/command_args.h"
#include "shell/log.h"
#include "storage/storage.h"
#include "store_commands/store_commands.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "tab_routes.h"
#include "service_routes.h"

namespace app {

namespace {

using tabs::kTabsLogTarget;

void reply_with(const host::Reply& reply, const base::Result<void>& r) {
  if (r) {
    reply.ok("null");
  } else {
    reply.error(r.error());
  }
}

// An event the chrome sent to the shell.
void on_chrome_event(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  shell::CommandArgs a(&args);
  auto name = a.string("event");
  if (!name) {
    inv.reply.error(name.error());
    return;
  }
  if (*name == "chrome-ready") {
    shell::log(shell::LogLevel::Info, kLogTarget, "chrome-ready " + inv.window_label);
    if (inv.window_label == "main" && state.pending_open_url) {
      const std::string url = std::move(*state.pending_open_url);
      state.pending_open_url.reset();
      if (auto r = state.platform.emit_to(inv.webview_label, "open-url", base::json_string(url)); !r)
        shell::log_warn(kLogTarget, "open-url not delivered: " + r.error());
    }
  }
  inv.reply.ok("null");
}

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
  if (inv.command == "engine_paint")
    shell::log(shell::LogLevel::Debug, kTabsLogTarget,
               "engine_paint width " + std::to_string(shell::CommandArgs(&args).u32("width").value_or(0)));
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
  if (inv.command == "plugin:event|emit") {
    on_chrome_event(state, inv, args);
  } else if (inv.command == "plugin:event|listen" || inv.command == "plugin:event|unlisten") {
    // Events reach every chrome view, whose bridge hands them to its own listeners.
    shell::CommandArgs a(&args);
    auto name = a.string("event");
    if (!name) {
      inv.reply.error(name.error());
      return;
    }
    inv.reply.ok("null");
  } else if (inv.command == "plugin:window|set_title") {
    shell::CommandArgs a(&args);
    auto title = a.string("value");
    if (!title) {
      inv.reply.error(title.error());
      return;
    }
    reply_with(inv.reply, state.platform.set_window_title(inv.window_label, *title));
  } else if (inv.command == "create_tab") {
    auto a = tabs::read_create_tab_args(args);
    if (!a) {
      inv.reply.error(a.error());
      return;
    }
    reply_with(inv.reply, tabs::create_tab(state.platform, inv.window_label, *a));
  } else if (inv.command == "update_tab_privacy") {
    auto a = tabs::read_update_privacy_args(args);
    if (!a) {
      inv.reply.error(a.error());
      return;
    }
    reply_with(inv.reply, tabs::update_tab_privacy(state.platform, inv.window_label, *a));
  } else if (inv.command == "layout_webviews") {
    auto layouts = tabs::read_layouts(args);
    if (!layouts) {
      inv.reply.error(layouts.error());
      return;
    }
    log_layouts(inv.window_label, *layouts);
    reply_with(inv.reply, tabs::layout_webviews(state.platform, inv.window_label, *layouts));
  } else if (inv.command == "navigate_tab") {
    shell::CommandArgs a(&args);
    auto id = a.string("tabId");
    auto url = a.string("url");
    if (!id || !url) {
      inv.reply.error(!id ? id.error() : url.error());
      return;
    }
    reply_with(inv.reply, tabs::navigate_tab(state.platform, inv.window_label, *id, *url));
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
  state.platform.set_window_event_handler([&state](const host::WindowEvent& e) {
    // Closing the last browser window ends the program.
    if (e.kind == host::WindowEventKind::Destroyed && state.platform.window_labels().empty()) state.platform.quit();
    // A key of the application menu: the window's chrome runs the action.
    if (e.kind == host::WindowEventKind::MenuAction) {
      shell::log(shell::LogLevel::Debug, kLogTarget, "menu-action " + e.label + " " + e.action);
      const std::string chrome = tabs::chrome_label(e.label);
      if (host::menu_action_types_into_chrome(e.action)) (void)state.platform.focus_webview(chrome);
      if (auto r = state.platform.emit_to(chrome, "menu-action", base::json_string(e.action)); !r)
        shell::log_warn(kLogTarget, "menu-action not delivered: " + r.error());
    }
  });
}

}  // namespace app
