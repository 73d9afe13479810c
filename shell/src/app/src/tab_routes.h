#pragma once
// The chrome's commands on tabs and windows beyond tab creation and layout.
#include "app/app.h"
#include "base/json.h"

namespace app {

// Answers the invocation when it is one of these commands; false otherwise.
bool route_tab_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args);

}  // namespace app
