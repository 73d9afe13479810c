#pragma once
// What the windows report: resizes save the size (at most one save each
// 400 ms over all windows), a close request saves it at once and lets the
// chrome of "main" choose between the tray and closing.
#include <cstdint>

#include "app/app.h"

namespace app {

inline constexpr int64_t kSizeSaveThrottleMs = 400;

void on_window_event(AppState& state, const host::WindowEvent& event);

// Saves `window`'s size now, unthrottled; nothing when it cannot be read.
void save_size_of(AppState& state, std::string_view window);

}  // namespace app
