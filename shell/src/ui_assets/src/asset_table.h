#pragma once
// The generated tables of the embedded chrome.
#include <cstdint>
#include <span>
#include <string_view>

#include "ui_assets/chrome_assets.h"

namespace ui_assets::detail {

extern const EmbeddedTable kChromeAssetTable;

}  // namespace ui_assets::detail
