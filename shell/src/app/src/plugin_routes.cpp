/*
 * Answers the "plugin:" commands of the chrome views. route_plugin_command asks the permission
 * table first, then finds the command in kRoutes and calls its function, which reads the
 * arguments, acts on the platform or a desktop service and gives the reply. A bad required
 * argument is answered with its error and ends the route. The dialog routes reply from a callback
 * and note the chosen paths in the shared state under the invoking window. A permitted name that
 * kRoutes does not hold is offered to the service commands, and is refused as unavailable if they
 * do not take it.
 */
#include "plugin_routes.h"

#include "answer.h"
#include "service_routes.h"

#include <filesystem>
#include <string_view>

#include "app/window_commands.h"
#include "app/window_events.h"
#include "shell/command_args.h"
#include "shell/json_record.h"
#include "shell/log.h"
#include "tabs/tab_commands.h"
#include "ui_assets/permissions.h"

namespace app {

namespace {

using Route = void (*)(AppState&, const host::Invocation&, const shell::CommandArgs&);

std::string not_available(std::string_view key) { return std::string(key) + " is not available on this platform"; }

// Null means the error reply has already been given, so the caller must return without answering
// again.
template <typename Service>
Service* require(const host::Invocation& inv, Service* service) {
  if (!service) inv.reply.error(not_available(inv.command));
  return service;
}

// Events

void on_chrome_event(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  // An event name is required, but "chrome-ready" is the one name with an effect; other names are
  // just answered with null.
  auto name = a.string("event");
  if (!name) return (void)inv.reply.error(name.error());
  if (*name == "chrome-ready") {
    shell::log(shell::LogLevel::Info, kLogTarget, "chrome-ready " + inv.window_label);
    // The other windows learn that this one is ready (a window moving tabs
    // into it waits for that); the label is the invoking window's own, never
    // one the page names.
    const std::string ready = shell::JsonRecord().string("window", inv.window_label).finish();
    // The result of each send is dropped, so one window that cannot be reached does not keep the
    // rest from being told.
    for (const std::string& window : state.platform.window_labels())
      if (window != inv.window_label) (void)state.platform.emit_to(tabs::chrome_label(window), "chrome-ready", ready);
    // main_close_held is set only if the platform accepted the hold. close() relies on it: with
    // the flag set, "main" is left open to wait for its chrome.
    if (inv.window_label == "main") {
      // From now on the chrome answers "close-requested".
      if (state.platform.set_hold_close("main", true)) state.main_close_held = true;
      if (state.pending_open_url) {
        const std::string url = std::move(*state.pending_open_url);
        // Moving the string out leaves the optional engaged, so without this reset the next
        // "chrome-ready", for instance after a reload, would send "open-url" again. It comes
        // before the send, so a failed delivery is logged and not tried again.
        state.pending_open_url.reset();
        if (auto r = state.platform.emit_to(inv.webview_label, "open-url", base::json_string(url)); !r)
          shell::log_warn(kLogTarget, "open-url not delivered: " + r.error());
      }
    }
  }
  inv.reply.ok("null");
}

// The target is the label of a web view, passed on as the caller gave it. When there is no
// payload, the event carries JSON null.
void emit_to(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto target = a.string("target");
  if (!target) return (void)inv.reply.error(target.error());
  auto name = a.string("event");
  if (!name) return (void)inv.reply.error(name.error());
  const base::JsonValue* payload = a.any_value("payload");
  answer(inv.reply, state.platform.emit_to(*target, *name, payload ? base::write_json(*payload) : "null"));
}

// Serves both listen and unlisten. Nothing is registered or removed here, so the two need no
// matching; the event name is just checked to be present.
void listen(AppState&, const host::Invocation& inv, const shell::CommandArgs& a) {
  // Events reach every chrome view, whose bridge hands them to its own listeners.
  auto name = a.string("event");
  if (!name) return (void)inv.reply.error(name.error());
  inv.reply.ok("null");
}

// The invoking window's own operations

void set_title(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto title = a.string("value");
  if (!title) return (void)inv.reply.error(title.error());
  answer(inv.reply, state.platform.set_window_title(inv.window_label, *title));
}

void set_theme(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto value = a.optional_string("value");
  if (!value) return (void)inv.reply.error(value.error());
  // value is a Result around an optional. A failed read was refused above; an absent value equals
  // neither name and so keeps System, while a present but unknown one, such as "sepia", is refused
  // instead of being taken for System.
  host::WindowTheme theme = host::WindowTheme::System;
  if (*value == "light") {
    theme = host::WindowTheme::Light;
  } else if (*value == "dark") {
    theme = host::WindowTheme::Dark;
  } else if (value->has_value()) {
    return (void)inv.reply.error("unknown theme " + **value);
  }
  answer(inv.reply, state.platform.set_window_theme(inv.window_label, theme));
}

// The operation is a template argument, so each instance is a plain function that fits Route and
// can stand in the table. The window is the invoking one, whatever the arguments say.
template <base::Result<void> (host::WindowHost::*Op)(std::string_view)>
void window_op(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  answer(inv.reply, (state.platform.*Op)(inv.window_label));
}

// A close asked by the chrome goes the way of the user's: the size is saved,
// and "main", while its chrome answers, waits for that answer.
void close(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  on_window_event(state, host::WindowEvent{inv.window_label, host::WindowEventKind::CloseRequested, 0, 0, {}});
  // Read after the event handler has run, so a change made there counts. While the hold is not in
  // place, "main" is destroyed below like the other windows.
  if (inv.window_label == "main" && state.main_close_held) return (void)inv.reply.ok("null");
  answer(inv.reply, state.platform.destroy_window(inv.window_label));
}

void is_maximized(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  auto r = state.platform.is_window_maximized(inv.window_label);
  if (!r) return (void)inv.reply.error(r.error());
  inv.reply.ok(*r ? "true" : "false");
}

void inner_size(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  auto r = state.platform.inner_size(inv.window_label);
  if (!r) return (void)inv.reply.error(r.error());
  // The casts cut off a fraction, so a width of 1279.6 would be answered as 1279.
  inv.reply.ok("{\"width\":" + std::to_string(static_cast<int64_t>(r->width)) +
               ",\"height\":" + std::to_string(static_cast<int64_t>(r->height)) + "}");
}

void scale_factor(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  // The factor goes to the JSON writer without the cast to whole numbers that inner_size makes,
  // since it can be fractional, such as 1.5.
  base::JsonValue v;
  v.kind = base::JsonValue::Kind::Number;
  v.number = state.platform.scale_factor(inv.window_label);
  inv.reply.ok(base::write_json(v));
}

// The application

void app_text(const host::Invocation& inv, std::string_view text) { inv.reply.ok(base::json_string(text)); }

void app_version(AppState&, const host::Invocation& inv, const shell::CommandArgs&) {
  app_text(inv, ui_assets::kVersion);
}
void app_name(AppState&, const host::Invocation& inv, const shell::CommandArgs&) {
  app_text(inv, ui_assets::kProductName);
}
void app_identifier(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  app_text(inv, state.context.identifier);
}
void answer_true(AppState&, const host::Invocation& inv, const shell::CommandArgs&) { inv.reply.ok("true"); }
// For the listener commands of the application: nothing is kept, but the page's call still needs
// an answer to finish.
void answer_null(AppState&, const host::Invocation& inv, const shell::CommandArgs&) { inv.reply.ok("null"); }

// Dialogs

host::FileDialogOptions dialog_options(const shell::CommandArgs& a) {
  host::FileDialogOptions o;
  const base::JsonValue* options = a.any_value("options");
  // Without an options object the dialog opens with the defaults of FileDialogOptions; this is not
  // an error.
  if (!options || !options->is_object()) return o;
  shell::CommandArgs opt(options, a.command());
  // The first value_or turns a failed read into an absent value and the second turns an absent
  // value into the default. A bad option therefore does not refuse the dialog. The three reads
  // below work the same way.
  o.title = opt.optional_string("title").value_or(std::nullopt).value_or("");
  o.default_path = opt.optional_string("defaultPath").value_or(std::nullopt).value_or("");
  o.multiple = opt.optional_boolean("multiple").value_or(std::nullopt).value_or(false);
  o.directory = opt.optional_boolean("directory").value_or(std::nullopt).value_or(false);
  if (const base::JsonValue* filters = options->find("filters"); filters && filters->is_array()) {
    for (const base::JsonValue& f : filters->array) {
      // Unusable parts are left out one by one: {"name":"Images","extensions":["png",5]} gives a
      // filter with "png" alone. An object without a name or extensions still adds a filter, with
      // those fields left as they were constructed.
      if (!f.is_object()) continue;
      host::FileFilter filter;
      if (const base::JsonValue* n = f.find("name"); n && n->is_string()) filter.name = n->string;
      if (const base::JsonValue* ext = f.find("extensions"); ext && ext->is_array())
        for (const base::JsonValue& e : ext->array)
          if (e.is_string()) filter.extensions.push_back(e.string);
      o.filters.push_back(std::move(filter));
    }
  }
  return o;
}

void dialog_open(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Dialogs* dialogs = require(inv, state.platform.desktop().dialogs);
  if (!dialogs) return;
  host::FileDialogOptions options = dialog_options(a);
  const bool multiple = options.multiple;
  // The callback holds copies of the window label, the reply and the flag, so it does not need inv
  // or options to live on. state is held by reference and must outlive the dialog.
  dialogs->open_file(options, [&state, window = inv.window_label, reply = inv.reply,
                               multiple](std::optional<std::vector<std::string>> paths) {
    // No list and an empty list are both answered with null, which also makes front() below valid.
    if (!paths || paths->empty()) return (void)reply.ok("null");
    // Recorded before the reply goes out, so a command the page sends on receiving a path finds it
    // already remembered for this window.
    for (const std::string& p : *paths) state.chosen_paths.remember(window, p);
    // The shape follows the request and not the number of files: with multiple set, a single
    // choice still comes back as an array, ["/a"].
    if (!multiple) return (void)reply.ok(base::json_string(paths->front()));
    std::string out = "[";
    for (size_t i = 0; i < paths->size(); ++i) {
      if (i) out += ',';
      base::append_json_string(out, (*paths)[i]);
    }
    reply.ok(out + "]");
  });
}

void dialog_save(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Dialogs* dialogs = require(inv, state.platform.desktop().dialogs);
  if (!dialogs) return;
  dialogs->save_file(dialog_options(a), [&state, window = inv.window_label,
                                         reply = inv.reply](std::optional<std::string> path) {
    // Remembered before the reply, as in dialog_open; without a path nothing is recorded and the
    // answer is null.
    if (path) state.chosen_paths.remember(window, *path);
    reply.ok(path ? base::json_string(*path) : "null");
  });
}

void dialog_message(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Dialogs* dialogs = require(inv, state.platform.desktop().dialogs);
  if (!dialogs) return;
  auto text = a.string("message");
  if (!text) return (void)inv.reply.error(text.error());
  // The title may fall back to the product name, whereas a message that cannot be read is refused
  // above, before a dialog appears.
  const std::string title = a.optional_string("title").value_or(std::nullopt).value_or(std::string(ui_assets::kProductName));
  dialogs->message(title, *text, [reply = inv.reply](bool yes) { reply.ok(yes ? "true" : "false"); });
}

// The opener

void open_url(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Opener* opener = require(inv, state.platform.desktop().opener);
  if (!opener) return;
  auto url = a.string("url");
  if (!url) return (void)inv.reply.error(url.error());
  // The URL comes from the page, so the scope is checked before the desktop is asked to open it;
  // outside the scope the opener is not called.
  if (!ui_assets::opener_url_in_scope(*url)) return (void)inv.reply.error("Not allowed to open url " + *url);
  answer(inv.reply, opener->open_url(*url));
}

// Only a file inside the Downloads folder, as the downloads page lists them.
void open_path(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Opener* opener = require(inv, state.platform.desktop().opener);
  if (!opener) return;
  auto path = a.string("path");
  if (!path) return (void)inv.reply.error(path.error());
  const std::string downloads = opener->downloads_dir();
  // An empty folder name means there is nothing to compare with, so every path is refused then.
  if (downloads.empty() || !path_inside(*path, downloads))
    return (void)inv.reply.error("Not allowed to open path " + *path);
  std::error_code ec;
  // The opener is given the resolved path, with links and ".." followed, and not the spelling the
  // page sent.
  answer(inv.reply, opener->open_path(std::filesystem::canonical(*path, ec).string()));
}

void reveal_item_in_dir(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  host::Opener* opener = require(inv, state.platform.desktop().opener);
  if (!opener) return;
  std::vector<std::string> paths;
  // Takes an array "paths" or a single "path". The single one is read only when "paths" is absent
  // or not an array, and array entries that are not strings are dropped.
  if (const base::JsonValue* list = a.any_value("paths"); list && list->is_array()) {
    for (const base::JsonValue& p : list->array)
      if (p.is_string()) paths.push_back(p.string);
  } else if (auto one = a.string("path")) {
    paths.push_back(*one);
  }
  // Also reached when the array was there but held no strings: [3] is answered as if "paths" were
  // missing.
  if (paths.empty()) return (void)inv.reply.error(a.missing("paths").error());
  // Stops at the first failure. If the second of three paths fails, the first has already been
  // revealed, the third is not tried, and the reply is that error.
  for (const std::string& p : paths)
    if (auto r = opener->reveal_path(p); !r) return (void)inv.reply.error(r.error());
  inv.reply.ok("null");
}

// Start at login

void autostart_enable(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  // There is no else branch because require has already replied when the service is null.
  if (host::Autostart* s = require(inv, state.platform.desktop().autostart)) answer(inv.reply, s->enable());
}
void autostart_disable(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  if (host::Autostart* s = require(inv, state.platform.desktop().autostart)) answer(inv.reply, s->disable());
}
void autostart_is_enabled(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  host::Autostart* s = require(inv, state.platform.desktop().autostart);
  if (!s) return;
  auto r = s->is_enabled();
  if (!r) return (void)inv.reply.error(r.error());
  inv.reply.ok(*r ? "true" : "false");
}

// The process

void process_exit(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  const base::JsonValue* code = a.any_value("code");
  // A missing code, or one that is not a number, becomes 0, and a fraction is cut off: 3.9 gives
  // 3. It is stored before quit() so that it is in place when the shutdown begins.
  state.exit_code = code && code->kind == base::JsonValue::Kind::Number ? static_cast<int>(code->number) : 0;
  // Answered before quit(), so the reply does not depend on what still runs afterwards.
  inv.reply.ok("null");
  state.platform.quit();
}

void process_restart(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  // An empty restart_program is answered like a missing desktop service; calling it would throw if
  // it is a std::function.
  if (!state.restart_program) return (void)inv.reply.error(not_available(inv.command));
  // Returns only when the new program could not be started.
  answer(inv.reply, state.restart_program());
}

struct RouteEntry {
  std::string_view key;
  Route route;
};

// Compared from the top by the whole name, prefix included. An entry here is not enough to make a
// command usable, because the permission table is asked before this one. Several names may share a
// function, as the two toggle_maximize commands do.
constexpr RouteEntry kRoutes[] = {
    {"plugin:event|emit", on_chrome_event},
    {"plugin:event|emit_to", emit_to},
    {"plugin:event|listen", listen},
    {"plugin:event|unlisten", listen},
    {"plugin:window|set_title", set_title},
    {"plugin:window|set_theme", set_theme},
    {"plugin:window|start_dragging", window_op<&host::WindowHost::start_window_drag>},
    {"plugin:window|minimize", window_op<&host::WindowHost::minimize_window>},
    {"plugin:window|unminimize", window_op<&host::WindowHost::unminimize_window>},
    {"plugin:window|toggle_maximize", window_op<&host::WindowHost::toggle_maximize_window>},
    {"plugin:window|internal_toggle_maximize", window_op<&host::WindowHost::toggle_maximize_window>},
    {"plugin:window|hide", window_op<&host::WindowHost::hide_window>},
    {"plugin:window|show", window_op<&host::WindowHost::show_window>},
    {"plugin:window|set_focus", window_op<&host::WindowHost::present_window>},
    {"plugin:window|destroy", window_op<&host::WindowHost::destroy_window>},
    {"plugin:window|close", close},
    {"plugin:window|is_maximized", is_maximized},
    {"plugin:window|inner_size", inner_size},
    {"plugin:window|scale_factor", scale_factor},
    {"plugin:app|version", app_version},
    {"plugin:app|name", app_name},
    {"plugin:app|identifier", app_identifier},
    {"plugin:app|supports_multiple_windows", answer_true},
    {"plugin:app|register_listener", answer_null},
    {"plugin:app|remove_listener", answer_null},
    {"plugin:dialog|open", dialog_open},
    {"plugin:dialog|save", dialog_save},
    {"plugin:dialog|message", dialog_message},
    {"plugin:opener|open_url", open_url},
    {"plugin:opener|open_path", open_path},
    {"plugin:opener|reveal_item_in_dir", reveal_item_in_dir},
    {"plugin:autostart|enable", autostart_enable},
    {"plugin:autostart|disable", autostart_disable},
    {"plugin:autostart|is_enabled", autostart_is_enabled},
    {"plugin:process|exit", process_exit},
    {"plugin:process|restart", process_restart},
};

}  // namespace

// Both paths are resolved before they are compared, so a link within the folder that leads
// elsewhere counts as the place it leads to. Both must therefore exist: a path that cannot be
// resolved is reported as not inside. The folder is not inside itself.
bool path_inside(std::string_view path, std::string_view dir) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::canonical(std::filesystem::path(path), ec);
  if (ec) return false;
  const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::path(dir), ec);
  if (ec) return false;
  const std::string f = file.string();
  const std::string d = folder.string();
  // A common prefix is not enough. With the folder "/d/Down", the file "/d/Down/a" has a slash at
  // index 7 and passes, while "/d/Downloads/a" has an "l" there and does not.
  return f.size() > d.size() + 1 && f.starts_with(d) && (d.ends_with('/') || f[d.size()] == '/');
}

// The result tells whether the command was a plugin command, not whether it succeeded. False
// leaves the reply untouched for the caller; true means the command was taken here, even if it was
// refused.
bool route_plugin_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  if (!inv.command.starts_with("plugin:")) return false;
  // Only the application's own embedded content gets these commands.
  auto uri = state.platform.current_uri(inv.webview_label);
  // With "://" in the test, a longer scheme that begins with the same letters does not match. A
  // view without a current address does not count as local.
  const bool local = uri && uri->starts_with(std::string(ui_assets::kChromeScheme) + "://");
  // Asked before the table is searched, so a name that is not permitted gets the same refusal
  // whether or not a route exists for it.
  if (!ui_assets::plugin_command_allowed(inv.command, ui_assets::Caller{inv.window_label, inv.webview_label, local})) {
    inv.reply.error(ui_assets::acl_refusal(inv.command));
    return true;
  }
  for (const RouteEntry& r : kRoutes) {
    if (r.key != inv.command) continue;
    // The CommandArgs is a temporary over the caller's args. A route that answers later must copy
    // what it needs, as the dialog callbacks do.
    r.route(state, inv, shell::CommandArgs(&args, inv.command));
    return true;
  }
  // The updater's keys are service commands, answered on the blocking pool.
  if (route_service_command(state, inv, args)) return true;
  // Reached by a permitted name that neither the table nor the service commands took; without this
  // reply the page would get no proper answer.
  inv.reply.error(not_available(inv.command));
  return true;
}

}  // namespace app
