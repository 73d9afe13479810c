#include "app/window_events.h"

#include <algorithm>

#include "app/window_commands.h"
#include "gpu_view/gpu_view.h"
#include "shell/clock.h"
#include "shell/log.h"
#include "storage/sessions.h"
#include "storage/storage.h"
#include "storage/window_size.h"
#include "tabs/tab_commands.h"

namespace app {

namespace {

double scale_of(const AppState& state, std::string_view window) {
  const double scale = state.platform.scale_factor(window);
  if (!(scale > 0)) return 1.0;
  return std::max(scale, 0.1);
}

void save_physical_size(AppState& state, std::string_view window, double width, double height) {
  const double scale = scale_of(state, window);
  storage::save_window_size(state.storage.get(), width / scale, height / scale);
}

void on_resized(AppState& state, const host::WindowEvent& e) {
  const int64_t now = shell::now_ms();
  // A clock set back counts as no time passed: nothing is saved until it
  // passes the last save again by the throttle.
  const int64_t since = std::max<int64_t>(0, now - state.last_size_save_ms);
  if (since < kSizeSaveThrottleMs) return;
  state.last_size_save_ms = now;
  save_physical_size(state, e.label, e.width, e.height);
}

void on_close_requested(AppState& state, const host::WindowEvent& e) {
  save_size_of(state, e.label);
  if (e.label == "main") {
    // Held only once its chrome is ready to answer: the chrome saves its
    // session and then hides the window into the tray or destroys it.
    if (auto r = state.platform.emit_to(tabs::chrome_label(e.label), "close-requested", "null"); !r)
      shell::log(shell::LogLevel::Debug, kLogTarget, "close-requested not delivered: " + r.error());
    return;
  }
  // A window closed while others stay is not offered again at the next start.
  if (state.storage) (void)storage::session_delete(*state.storage, e.label);
}

}  // namespace

void save_size_of(AppState& state, std::string_view window) {
  auto size = state.platform.inner_size(window);
  if (!size) return;
  save_physical_size(state, window, size->width, size->height);
}

void on_window_event(AppState& state, const host::WindowEvent& e) {
  // The GPU view's window is no browser window: its size is not the one a
  // browser window reopens with, and its closing only closes it.
  if (e.label == gpu_view::kWindowLabel && e.kind != host::WindowEventKind::Destroyed) return;
  switch (e.kind) {
    case host::WindowEventKind::Resized:
      on_resized(state, e);
      break;
    case host::WindowEventKind::CloseRequested:
      on_close_requested(state, e);
      break;
    case host::WindowEventKind::Destroyed:
      state.chosen_paths.forget_window(e.label);
      // Closing the last browser window ends the program; the GPU view's
      // window is not one.
      if (std::vector<std::string> left = state.platform.window_labels();
          left.empty() || (left.size() == 1 && left[0] == gpu_view::kWindowLabel))
        state.platform.quit();
      break;
    case host::WindowEventKind::MenuAction:
      send_menu_action(state, e.label, e.action);
      break;
  }
}

}  // namespace app
