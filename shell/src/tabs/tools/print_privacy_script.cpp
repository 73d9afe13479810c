// Prints the privacy script for the PrivacyConfig JSON given as the one
// argument; the browser tests of the script run what it prints.
#include <cstdio>

#include "tabs/privacy.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: print_privacy_script PRIVACY_JSON\n", stderr);
    return 2;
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
