#pragma once
// Browser windows beyond the first, and tabs moved between windows.
#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "host/platform.h"

namespace windows {

inline constexpr std::string_view kTabAdoptedEvent = "tab-adopted";

// "win-" followed by a fresh window label's digits.
std::string new_browser_window_label();

// Opens a browser window under a new label through `open_window` (which
// makes the window and its chrome view) and answers the label.
base::Result<std::string> create_browser_window(const std::function<base::Result<void>(std::string_view)>& open_window);

// {"tabId":…,"meta":…} with `meta`'s object keys in ascending byte order.
std::string tab_adopted_payload(std::string_view tab_id, const base::JsonValue& meta);

// Moves the tab view `tab_id`, found in any window, hidden into the window
// `target_window` (page, callbacks and scripts kept; the target's chrome
// places it), then tells the target's chrome view "tab-adopted". A tab id no
// view has moves nothing, and the chrome is still told. "no window " and the
// label when there is no such window.
base::Result<void> move_tab_webview(host::Platform& app, std::string_view tab_id, std::string_view target_window,
                                    const base::JsonValue& meta);

}  // namespace windows
