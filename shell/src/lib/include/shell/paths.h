#pragma once
// The path service: where the application keeps its per-user data.
#include <string>

#include "base/result.h"

namespace shell {

// $XDG_DATA_HOME/<app id> when that variable holds an absolute path, else
// $HOME/.local/share/<app id>; "no application data directory" without either.
// Read afresh on every call.
base::Result<std::string> app_data_dir();

}  // namespace shell
