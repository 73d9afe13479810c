#pragma once
// The one-shot paint of given HTML by the engine.
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "engine_bridge/engine_frame.h"

namespace engine_bridge {

// Loads the default font set, paints `html` with `css` at `width` (0 taken as
// 1) on a layout thread and frames the pixels. Blocks; call it off the UI thread.
base::Result<EngineFrame> engine_paint(std::string_view html, std::string_view css, uint32_t width);

}  // namespace engine_bridge
