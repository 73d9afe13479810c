// The tab commands' record readers on arbitrary JSON: `privacy` and `layouts`
// read or give an error text; a privacy record read back from its own
// serialisation reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "tabs/tab_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto json = base::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  auto layouts = tabs::read_layouts(*json);
  if (!layouts && layouts.error().empty()) std::abort();
  const base::JsonValue* privacy = json->find("privacy");
  auto config = tabs::read_privacy_config(privacy ? *privacy : *json);
  if (!config) {
    if (config.error().empty()) std::abort();
    return 0;
  }
  const std::string text = config->serialize();
  auto again = base::parse_json(text);
  if (!again) std::abort();
  auto reread = tabs::read_privacy_config(*again);
  if (!reread || reread->serialize() != text) std::abort();
  if (tabs::privacy_script(*config).find(text) == std::string::npos) std::abort();
  return 0;
}
