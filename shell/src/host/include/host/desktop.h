#pragma once
// The desktop services beside the windows; any may be missing (nullptr) on a
// platform that has none.
#include "host/autostart.h"
#include "host/dialogs.h"
#include "host/global_shortcut.h"
#include "host/menu_bar.h"
#include "host/opener.h"
#include "host/tray.h"

namespace host {

struct DesktopServices {
  Tray* tray = nullptr;
  MenuBar* menu_bar = nullptr;
  GlobalShortcut* shortcuts = nullptr;
  Dialogs* dialogs = nullptr;
  Opener* opener = nullptr;
  Autostart* autostart = nullptr;
};

}  // namespace host
