#pragma once
// The application context: built once at start-up, read-only afterwards.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui_assets/chrome_assets.h"
#include "ui_assets/config.h"

namespace ui_assets {

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::string_view description;
  std::string_view package_name;
  std::string_view authors;
};

inline constexpr uint32_t kDefaultWindowIconSide = 32;

struct AppContext {
  std::string_view identifier;
  std::string_view content_security_policy;
  std::string_view development_url;
  PackageInfo package;
  // 32 x 32 RGBA pixels, row by row from the top, for windows without an icon of their own.
  std::span<const uint8_t> default_window_icon;
  ChromeAssets assets;
};

// "MAJOR.MINOR.PATCH" in decimal without leading zeros; nothing otherwise.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Stops the program when a fixed text of the configuration does not parse.
AppContext build_app_context(ChromeAssets assets);

}  // namespace ui_assets
