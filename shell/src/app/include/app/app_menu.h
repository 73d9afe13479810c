#pragma once
// The application menu of the browser windows.
#include <vector>

#include "app/app.h"
#include "host/menu_bar.h"

namespace app {

// The seven submenus, entry by entry.
const std::vector<host::Submenu>& app_menu();

// Installs the menu with the accelerators the platform can parse (an item
// whose accelerator it cannot parse is kept without it) and listens to it.
// On failure nothing is installed.
base::Result<void> build_app_menu(AppState& state);

}  // namespace app
