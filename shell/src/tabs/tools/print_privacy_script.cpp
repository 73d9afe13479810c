// Prints the privacy script for the PrivacyConfig JSON given as the one
// argument, or with --favicon-probe the favicon probe; the browser tests of
// the scripts run what it prints.
#include <cstdio>
#include <string_view>

#include "tabs/privacy.h"
#include "tabs/tab_callbacks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: print_privacy_script PRIVACY_JSON | --favicon-probe\n", stderr);
    return 2;
  }
  if (std::string_view(argv[1]) == "--favicon-probe") {
    std::fwrite(tabs::kFaviconProbeScript.data(), 1, tabs::kFaviconProbeScript.size(), stdout);
    return 0;
  }
  auto json = base::parse_json(argv[1]);
  if (!json) {
    std::fprintf(stderr, "%s\n", json.error().c_str());
    return 1;
  }
  auto config = tabs::read_privacy_config(*json);
  if (!config) {
    std::fprintf(stderr, "%s\n", config.error().c_str());
    return 1;
  }
  const std::string script = tabs::privacy_script(*config);
  std::fwrite(script.data(), 1, script.size(), stdout);
  return 0;
}
