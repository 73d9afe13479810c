/*
 * Builds the application's data path under XDG_DATA_HOME if that is absolute, else under HOME, and
 * fails if neither serves; no directory is created here.
 */
#include "shell/paths.h"

#include "base/env.h"
#include "shell/app_id.h"

namespace shell {

base::Result<std::string> app_data_dir() {
  std::optional<std::string> xdg = base::env_value_now("XDG_DATA_HOME");
  if (xdg && !xdg->empty() && xdg->front() == '/') return *xdg + "/" + std::string(kAppId);
  std::optional<std::string> home = base::env_value_now("HOME");
  if (home && !home->empty()) return *home + "/.local/share/" + std::string(kAppId);
  return base::fail("no application data directory");
}

}  // namespace shell
