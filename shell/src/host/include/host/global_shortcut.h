#pragma once
// Keys that reach the application whichever window has the keyboard.
#include <functional>
#include <string_view>

#include "base/result.h"

namespace host {

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;
  virtual base::Result<void> register_shortcut(std::string_view accelerator) = 0;
  virtual base::Result<void> unregister_shortcut(std::string_view accelerator) = 0;
  // One handler for every shortcut, on the UI thread, on each press (never on release).
  virtual void set_shortcut_handler(std::function<void(std::string_view accelerator)> handler) = 0;
};

}  // namespace host
