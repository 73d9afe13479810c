#include "tabs/window_label.h"
#include "windows/browser_windows.h"

namespace windows {

std::string new_browser_window_label() { return "win-" + tabs::new_window_label(); }

base::Result<std::string> create_browser_window(
    const std::function<base::Result<void>(std::string_view)>& open_window) {
  std::string label = new_browser_window_label();
  if (auto r = open_window(label); !r) return std::unexpected(r.error());
  return label;
}

}  // namespace windows
