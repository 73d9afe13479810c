#pragma once
// The one-shot paints by the engine: given HTML, or a URL fetched and
// rendered, framed as the live session's frames are. Neither touches the
// engine thread or its session.
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "engine_bridge/engine_frame.h"
#include "engine_bridge/session_commands.h"

namespace engine_bridge {

// Widths of the one-shot paints and the static render: 0 is taken as 1,
// and no canvas is wider than this.
inline constexpr uint32_t kMaxPaintWidth = 16384;
uint32_t paint_width(uint32_t width);
// Paints that render at once on the blocking pool; more wait their turn.
inline constexpr int kMaxConcurrentPaints = 4;

// Loads the default font set, paints `html` with `css` on a layout thread
// and frames the pixels (no links). Blocks; call it off the UI thread.
base::Result<EngineFrame> engine_paint(std::string_view html, std::string_view css, uint32_t width);
// Fetches and renders the page, framed with its links in the render's
// order. Errors: the render's own texts. Blocks.
base::Result<EngineFrame> engine_paint_url(std::string_view url, uint32_t width);

// The commands: the paint runs as one blocking-pool task; a task that does
// not complete answers "engine paint task failed".
inline constexpr std::string_view kEnginePaintTaskFailed = "engine paint task failed";
void engine_paint_command(std::string html, std::string css, uint32_t width, CommandDone done);
void engine_paint_url_command(std::string url, uint32_t width, CommandDone done);

}  // namespace engine_bridge
