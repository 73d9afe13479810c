/*
 * Turns the launch arguments into LaunchOptions and fails at the first one it cannot accept; a
 * repeated --data-dir keeps the last value.
 */
#include "app/app.h"

namespace app {

base::Result<LaunchOptions> parse_launch_args(const std::vector<std::string>& args) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return base::fail("--data-dir needs a directory");
      // ++i steps over the value, so the loop does not read the directory as a URL.
      o.data_dir = args[++i];
    } else if (a == "--no-first-run") {
      o.first_run_screens = false;
    } else if (a.starts_with("--")) {
      return base::fail("unknown option " + a);
    } else if (!o.url) {
      o.url = a;
    } else {
      return base::fail("more than one URL");
    }
  }
  return o;
}

}  // namespace app
