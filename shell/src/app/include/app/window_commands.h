#pragma once
// What the tray, the application menu, a later launch and the system-wide
// Escape key do, and the chrome's window commands that hide the browser into
// the tray, bring it back, capture Escape and recolour the icons.
#include <string_view>

#include "app/app.h"
#include "host/single_instance.h"
#include "host/tray.h"

namespace app {

inline constexpr std::string_view kTrayId = "main";
inline constexpr std::string_view kEscapeShortcut = "Escape";

// The window labelled "main", else the first window, shown, un-minimised and
// given the focus, stopping at the first failure; no window is no failure.
base::Result<void> show_main_window(AppState& state);
base::Result<void> hide_to_tray(AppState& state, std::string_view window);
// Nested: "Escape" is registered on the first true and released when the
// count of trues over falses comes back to 0. Never fails.
void escape_capture(AppState& state, bool active);
// The accent's icon for the theme on `window` and on the tray.
base::Result<void> set_accent_icon(AppState& state, std::string_view window, std::string_view accent, bool dark);

// The tray icon "main" with its menu "show", "new-tab", "quit".
base::Result<void> create_tray(AppState& state);
void on_tray_menu_event(AppState& state, std::string_view item_id);
void on_tray_icon_event(AppState& state, host::TrayIconEvent event);
// An application-menu id "mb-ACTION" chosen in `window`: "menu-action" ACTION to that window's chrome.
void forward_menu_action(AppState& state, std::string_view id, std::string_view window);
// The menu action of a key or a menu item to the window's chrome.
void send_menu_action(AppState& state, std::string_view window, std::string_view action);
// A later launch: the main window comes forward, and its first argument
// after the program that begins with "http" goes to the chrome as "open-url".
void on_second_instance(AppState& state, const host::SecondLaunch& launch);
// A press of a registered system-wide key: "ombrix:escape" to every chrome view.
void on_global_shortcut(AppState& state);
// Quitting from the menu of `window`: its size is saved, then the loop ends.
void quit_from_menu(AppState& state, std::string_view window);

}  // namespace app
