// The chrome's request path through percent-decoding and the look-up fallbacks:
// every input is answered from the embedded set, the document at worst.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui_assets/serve_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ui_assets::ChromeAssets assets = ui_assets::ChromeAssets::embedded();
  std::string_view path(reinterpret_cast<const char*>(data), size);
  auto served = ui_assets::serve_asset(assets, path);
  if (!served || served->path.empty() || served->path[0] != '/' || !assets.contains(served->path)) std::abort();
  if (served->path.ends_with(".html") != served->content_security_policy.has_value()) std::abort();
  return 0;
}
