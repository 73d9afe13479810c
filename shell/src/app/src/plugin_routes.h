#pragma once
// The framework and plugin commands ("plugin:" keys) the chrome may call.
#include "app/app.h"
#include "base/json.h"

namespace app {

// Answers `inv` when its command is a "plugin:" key: refused with the ACL
// text when the permission table does not allow it for the caller, else run.
// False for any other command.
bool route_plugin_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args);

// Whether `path`, made canonical, lies inside the folder `dir`, made canonical.
bool path_inside(std::string_view path, std::string_view dir);

}  // namespace app
