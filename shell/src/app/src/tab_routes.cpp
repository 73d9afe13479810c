/*
 * Maps command names to handlers through one table and runs the match on the calling thread. A
 * handler reads its arguments in order, replies with the first error it meets and stops there;
 * otherwise it passes the call to the tab, window or tray functions and answers with their result.
 * Script evaluation with a result and state capture differ: they are given a callback that holds
 * the reply and a way to run their waits on the pool.
 */
#include "tab_routes.h"

#include "answer.h"

#include <string_view>

#include "engine_bridge/runtime.h"
#include "shell/command_args.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_scripting.h"
#include "windows/browser_windows.h"
#include "app/window_commands.h"

namespace app {

namespace {

using Route = void (*)(AppState&, const host::Invocation&, const shell::CommandArgs&);

// Passes the text through unquoted, so it must already be JSON. A plain string has to go through
// base::json_string first, as in get_tab_url.
void answer_json(const host::Reply& reply, base::Result<std::string> r) {
  if (r) {
    reply.ok(std::move(*r));
  } else {
    reply.error(std::move(r.error()));
  }
}

// The waits of the scripting commands run on the command run time's blocking pool.
void on_blocking_pool(std::function<void()> task, std::function<void()> failed) {
  // Handed to the scripting functions as a plain function, which lets them move a wait off the
  // calling thread without naming the run time. The second argument is for a task that does not
  // complete.
  engine_bridge::Runtime::global().spawn_blocking(std::move(task), std::move(failed));
}

// The operation is a template argument so that each instance is an ordinary function that fits the
// Route pointer; a lambda capturing the operation would not convert to one.
template <tabs::TabOperation Op>
void tab_operation(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  // The cast lets a void function reply and leave in one statement. Without this return the next
  // line would read a missing id.
  if (!id) return (void)inv.reply.error(id.error());
  answer(inv.reply, tabs::run_tab_operation(state.platform, inv.window_label, *id, Op));
}

void close_tab(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  // The tabs:: prefix matters: the handler has the same name as the function that does the work.
  answer(inv.reply, tabs::close_tab(state.platform, inv.window_label, *id));
}

// With both arguments missing, the reply names the tabId problem alone, because factor is not read
// until the id is there.
void set_tab_zoom(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto factor = a.real("factor");
  if (!factor) return (void)inv.reply.error(factor.error());
  answer(inv.reply, tabs::set_tab_zoom(state.platform, inv.window_label, *id, *factor));
}

void set_tab_muted(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto muted = a.boolean("muted");
  if (!muted) return (void)inv.reply.error(muted.error());
  answer(inv.reply, tabs::set_tab_muted(state.platform, inv.window_label, *id, *muted));
}

void get_tab_url(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto url = tabs::get_tab_url(state.platform, inv.window_label, *id);
  if (!url) return (void)inv.reply.error(url.error());
  inv.reply.ok(base::json_string(*url));
}

void eval_in_tab(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto js = a.string("js");
  if (!js) return (void)inv.reply.error(js.error());
  // Answers with the outcome of the call alone; a page script's value needs
  // eval_in_tab_with_result.
  answer(inv.reply, tabs::eval_in_tab(state.platform, inv.window_label, *id, *js));
}

void eval_in_tab_with_result(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto js = a.string("js");
  if (!js) return (void)inv.reply.error(js.error());
  // The callback keeps its own copy of the reply, since inv is a reference that may be gone when
  // the result arrives. Nothing is answered after this call, as a second reply would compete with
  // the callback's.
  tabs::eval_in_tab_with_result(state.platform, inv.window_label, *id, *js, on_blocking_pool,
                                [reply = inv.reply](base::Result<std::string> r) { answer_json(reply, std::move(r)); });
}

void capture_tab_state(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  tabs::capture_tab_state(state.platform, inv.window_label, *id, on_blocking_pool,
                          [reply = inv.reply](base::Result<std::string> r) { answer_json(reply, std::move(r)); });
}

void restore_tab_state(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  // Any JSON value, null included; only a missing key is refused.
  auto snapshot = a.any("snapshot");
  if (!snapshot) return (void)inv.reply.error(snapshot.error());
  // The first star opens the result, the second follows it to the JSON value.
  answer(inv.reply, tabs::restore_tab_state(state.platform, inv.window_label, *id, **snapshot));
}

// Unlike the other tab handlers, this one does not pass on the calling window: the tab id and the
// target window settle the move.
void move_tab_webview(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto id = a.string("tabId");
  if (!id) return (void)inv.reply.error(id.error());
  auto target = a.string("targetWindow");
  if (!target) return (void)inv.reply.error(target.error());
  auto meta = a.any("meta");
  if (!meta) return (void)inv.reply.error(meta.error());
  answer(inv.reply, windows::move_tab_webview(state.platform, *id, *target, **meta));
}

void create_browser_window(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  // The lambda supplies the means of opening a window for a given label, so the windows code needs
  // no AppState. The label that comes back is what the caller learns about the new window.
  auto label = windows::create_browser_window([&state](std::string_view l) { return create_main_window(state, l); });
  if (!label) return (void)inv.reply.error(label.error());
  inv.reply.ok(base::json_string(*label));
}

void escape_capture_command(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto active = a.boolean("active");
  if (!active) return (void)inv.reply.error(active.error());
  escape_capture(state, *active);
  // escape_capture gives no result to check, so once the flag has been read the answer is a plain
  // null.
  inv.reply.ok("null");
}

// Takes no window from the caller, while hiding to the tray acts on the window that asked.
void show_from_tray(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  answer(inv.reply, show_main_window(state));
}

void hide_to_tray_command(AppState& state, const host::Invocation& inv, const shell::CommandArgs&) {
  answer(inv.reply, hide_to_tray(state, inv.window_label));
}

// Both arguments are read before anything changes, so a bad dark flag leaves the icon as it was.
void set_accent_icon_command(AppState& state, const host::Invocation& inv, const shell::CommandArgs& a) {
  auto accent = a.string("accent");
  if (!accent) return (void)inv.reply.error(accent.error());
  auto dark = a.boolean("dark");
  if (!dark) return (void)inv.reply.error(dark.error());
  answer(inv.reply, set_accent_icon(state, inv.window_label, *accent, *dark));
}

struct TabRoute {
  std::string_view command;
  Route route;
};

// The strings are the names callers send, so renaming a handler does not change its command. The
// scan stops at the first match, and a repeated name further down would not be reached.
constexpr TabRoute kTabRoutes[] = {
    {"tab_go_back", tab_operation<tabs::TabOperation::GoBack>},
    {"tab_go_forward", tab_operation<tabs::TabOperation::GoForward>},
    {"stop_tab", tab_operation<tabs::TabOperation::Stop>},
    {"reload_tab", tab_operation<tabs::TabOperation::Reload>},
    {"focus_tab", tab_operation<tabs::TabOperation::Focus>},
    {"close_tab", close_tab},
    {"set_tab_zoom", set_tab_zoom},
    {"set_tab_muted", set_tab_muted},
    {"get_tab_url", get_tab_url},
    {"eval_in_tab", eval_in_tab},
    {"eval_in_tab_with_result", eval_in_tab_with_result},
    {"capture_tab_state", capture_tab_state},
    {"restore_tab_state", restore_tab_state},
    {"move_tab_webview", move_tab_webview},
    {"create_browser_window", create_browser_window},
    {"escape_capture", escape_capture_command},
    {"show_from_tray", show_from_tray},
    {"hide_to_tray", hide_to_tray_command},
    {"set_accent_icon", set_accent_icon_command},
};

}  // namespace

// False means no reply was sent, which leaves the invocation free for another router. True means a
// handler took it, even if it replied with an error.
bool route_tab_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args) {
  for (const TabRoute& r : kTabRoutes) {
    if (r.command != inv.command) continue;
    // The argument reader is a temporary over a pointer to args and ends when the handler returns,
    // so a handler must not keep it for a later callback.
    r.route(state, inv, shell::CommandArgs(&args, inv.command));
    return true;
  }
  return false;
}

}  // namespace app
