/*
 * Declares 4096 bytes, four for each of 32 x 32 pixels.
 */
#pragma once
#include <cstdint>

namespace ui_assets::detail {

extern const uint8_t kDefaultWindowIconPixels[32 * 32 * 4];

}  // namespace ui_assets::detail
