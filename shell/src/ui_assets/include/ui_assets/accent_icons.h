#pragma once
// The window and tray icons in the chrome's accent colours: 256 x 256 RGBA
// PNG files, one for a light and one for a dark theme per accent.
#include <cstdint>
#include <span>
#include <string_view>

namespace ui_assets {

struct AccentIcon {
  std::string_view accent;  // empty for the default row (indigo)
  std::span<const uint8_t> light;
  std::span<const uint8_t> dark;
};

inline constexpr uint32_t kAccentIconSide = 256;

// "sky", "rose", "amber", "violet", "emerald", then the default row.
std::span<const AccentIcon> accent_icons();

// The icon of `accent` (compared exactly; any other text is the default row).
std::span<const uint8_t> accent_icon_png(std::string_view accent, bool dark);

// The tray's icon at start: the default row's dark icon.
std::span<const uint8_t> tray_icon_png();

}  // namespace ui_assets
