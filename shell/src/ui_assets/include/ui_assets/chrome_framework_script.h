#pragma once
// The script every chrome view runs at document start, before the chrome's
// own: a primary-button press right on an element whose data-drag-region is
// "true" drags the window (a double press toggles its maximised state), and
// a link the chrome leaves unhandled that would open a new window (target
// "_blank", or Ctrl or Shift held) goes to the system's handler through
// "plugin:opener|open_url" when it is http:, https:, mailto: or tel:.
#include <string_view>

namespace ui_assets {

std::string_view chrome_framework_script();

}  // namespace ui_assets
