/*
 * Carries out what the tray, the menus, a second launch and the Escape shortcut ask of the
 * browser's windows. create_tray registers the two tray handlers, which come back through
 * on_tray_menu_event and on_tray_icon_event and reuse show_main_window. Events from the tray and
 * from a second launch go to the webview "chrome", while a menu action goes to the chrome of the
 * window it came from.
 */
#include "app/window_commands.h"

#include "app/window_events.h"
#include "base/invariant.h"
#include "base/json.h"
#include "host/menu_accelerators.h"
#include "media/png.h"
#include "shell/log.h"
#include "tabs/tab_commands.h"
#include "ui_assets/accent_icons.h"

namespace app {

namespace {

constexpr std::string_view kMenuPrefix = "mb-";

void emit_to_chrome(AppState& state, std::string_view event, std::string_view payload) {
  // An event the chrome cannot take is dropped.
  (void)state.platform.emit_to("chrome", event, payload);
}

}  // namespace

// When "main" is gone, the first label the platform lists stands in for it; with no window at all
// the call succeeds and does nothing. The steps stop at the first failure.
base::Result<void> show_main_window(AppState& state) {
  std::string label = "main";
  if (!state.platform.has_window(label)) {
    std::vector<std::string> all = state.platform.window_labels();
    if (all.empty()) return {};
    label = all.front();
  }
  if (auto r = state.platform.show_window(label); !r) return r;
  if (auto r = state.platform.unminimize_window(label); !r) return r;
  return state.platform.present_window(label);
}

base::Result<void> hide_to_tray(AppState& state, std::string_view window) { return state.platform.hide_window(window); }

// Counts the captures in force, so that the shortcut is held once however many ask: true, true,
// false, false registers at the first call and unregisters at the fourth.
void escape_capture(AppState& state, bool active) {
  host::GlobalShortcut* keys = state.platform.desktop().shortcuts;
  if (active) {
    if (state.escape_captures.fetch_add(1) == 0 && keys) (void)keys->register_shortcut(kEscapeShortcut);
    return;
  }
  // fetch_sub gives the value before the subtraction, hence the - 1: from 2 it leaves 1 and
  // returns, from 1 it leaves 0 and goes on to release the key.
  if (state.escape_captures.fetch_sub(1) - 1 > 0) return;
  // Extra releases never drive the count below 0; the release is asked again all the same.
  state.escape_captures.exchange(0);
  if (keys) (void)keys->unregister_shortcut(kEscapeShortcut);
}

// The picture is decoded before anything changes, so a bad one leaves both icons alone. If the
// tray step fails, the window already has its new icon.
base::Result<void> set_accent_icon(AppState& state, std::string_view window, std::string_view accent, bool dark) {
  auto image = media::decode_png(ui_assets::accent_icon_png(accent, dark));
  if (!image) return std::unexpected(image.error());
  if (auto r = state.platform.set_window_icon(window, image->rgba, image->width, image->height); !r) return r;
  host::Tray* tray = state.platform.desktop().tray;
  if (tray && tray->has_tray(kTrayId))
    if (auto r = tray->set_tray_icon(kTrayId, image->rgba, image->width, image->height); !r) return r;
  return {};
}

base::Result<void> create_tray(AppState& state) {
  host::Tray* tray = state.platform.desktop().tray;
  if (!tray) return {};
  auto image = media::decode_png(ui_assets::tray_icon_png());
  base::check(image.has_value(), "tray icon");
  host::TrayOptions options;
  options.tooltip = std::string(ui_assets::kProductName);
  options.menu = {{"show", "Show Ombrix Browser"}, {"new-tab", "New Tab"}, {"quit", "Quit"}};
  options.rgba = std::move(image->rgba);
  options.width = image->width;
  options.height = image->height;
  // Both handlers hold the state by reference, so it must outlive them. They are set before the
  // tray exists, so its first event finds them.
  tray->set_tray_handlers([&state](std::string_view id) { on_tray_menu_event(state, id); },
                          [&state](host::TrayIconEvent e) { on_tray_icon_event(state, e); });
  return tray->create_tray(kTrayId, options);
}

void on_tray_menu_event(AppState& state, std::string_view item_id) {
  if (item_id == "show") {
    (void)show_main_window(state);
  } else if (item_id == "new-tab") {
    (void)show_main_window(state);
    emit_to_chrome(state, "new-tab", "null");
  } else if (item_id == "quit") {
    state.platform.quit();
  }
}

void on_tray_icon_event(AppState& state, host::TrayIconEvent event) {
  if (event == host::TrayIconEvent::DoubleClick) (void)show_main_window(state);
}

void send_menu_action(AppState& state, std::string_view window, std::string_view action) {
  shell::log(shell::LogLevel::Debug, kLogTarget, "menu-action " + std::string(window) + " " + std::string(action));
  const std::string chrome = tabs::chrome_label(window);
  if (host::menu_action_types_into_chrome(action)) (void)state.platform.focus_webview(chrome);
  if (auto r = state.platform.emit_to(chrome, "menu-action", base::json_string(action)); !r)
    shell::log_warn(kLogTarget, "menu-action not delivered: " + r.error());
}

// An id "mb-reload" with an empty window sends "reload" to "main"; ids without the prefix are
// ignored.
void forward_menu_action(AppState& state, std::string_view id, std::string_view window) {
  if (!id.starts_with(kMenuPrefix)) return;
  send_menu_action(state, window.empty() ? std::string_view("main") : window, id.substr(kMenuPrefix.size()));
}

void on_second_instance(AppState& state, const host::SecondLaunch& launch) {
  (void)show_main_window(state);
  // Starts at 1 to pass over the first argument, and stops at the first match, so one launch opens
  // at most one URL.
  for (size_t i = 1; i < launch.args.size(); ++i) {
    if (!launch.args[i].starts_with("http")) continue;
    emit_to_chrome(state, "open-url", base::json_string(launch.args[i]));
    break;
  }
}

void on_global_shortcut(AppState& state) {
  shell::log(shell::LogLevel::Debug, kLogTarget, "global shortcut: ombrix:escape");
  for (const std::string& window : state.platform.window_labels())
    (void)state.platform.emit_to(tabs::chrome_label(window), "ombrix:escape", "null");
}

void quit_from_menu(AppState& state, std::string_view window) {
  // The size can only be read while the window exists, so it is saved before quitting.
  save_size_of(state, window);
  state.platform.quit();
}

}  // namespace app
