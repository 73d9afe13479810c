/*
 * Declares the stored icon rows that accent_icons.cpp turns into its table, where the last row is
 * the default.
 */
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace ui_assets::detail {

struct AccentIconFile {
  std::string_view accent;
  std::span<const uint8_t> light;
  std::span<const uint8_t> dark;
};

extern const AccentIconFile kAccentIconFiles[6];

}  // namespace ui_assets::detail
