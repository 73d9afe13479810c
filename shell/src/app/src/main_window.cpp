#include "app/app.h"
#include "storage/window_size.h"
#include "tabs/tab_commands.h"

namespace app {

base::Result<void> create_main_window(AppState& state, std::string_view label) {
  const storage::WindowSize size = storage::initial_window_size(state.storage.get());
  host::WindowOptions options;
  options.title = std::string(ui_assets::kProductName);
  options.width = size.width;
  options.height = size.height;
  options.min_width = storage::kMinimumWindowSize.width;
  options.min_height = storage::kMinimumWindowSize.height;
  if (auto r = state.platform.create_window(label, options); !r) return r;
  const auto& icon = state.context.default_window_icon;
  (void)state.platform.set_window_icon(label, icon, ui_assets::kDefaultWindowIconSide,
                                       ui_assets::kDefaultWindowIconSide);
  host::WebViewOptions chrome;
  chrome.url = std::string(ui_assets::kChromeUrl);
  chrome.rect = host::Rect{0, 0, size.width, size.height};
  chrome.chrome = true;
  // Read by the chrome before its scripts run, as its window label is.
  if (!state.launch.first_run_screens)
    chrome.user_script = "window.__ombrixLaunch = Object.freeze({firstRunScreens: false});";
  if (auto r = state.platform.create_webview(label, tabs::chrome_label(label), chrome); !r) return r;
  // The window opens with the keyboard on the chrome: a new tab's page takes typing at once.
  return state.platform.focus_webview(tabs::chrome_label(label));
}

}  // namespace app
