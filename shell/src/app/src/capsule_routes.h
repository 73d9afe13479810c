#pragma once
// The capsule commands: capture, replay and save, each on the command run
// time's blocking pool. Replay and save take only a path that a file dialog
// answered to the invoking window.
#include "app/app.h"
#include "base/json.h"

namespace app {

void route_capsule_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args);

}  // namespace app
