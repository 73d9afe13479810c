#pragma once
// The engine session commands: each turns its arguments into one engine
// request, sends it through call_engine and delivers the reply as JSON (a
// frame or a selection as its object, a text as one JSON string, nothing as
// null) or the error text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "engine_bridge/engine_thread.h"
#include "shell/command_args.h"

namespace engine_bridge {

// The result JSON, or the error text.
using CommandDone = std::function<void(base::Result<std::string>)>;

void engine_session_load(EngineBridge& bridge, std::string html, std::string css, uint32_t width, CommandDone done);
// A viewport height of 0 (absent) means no band.
void engine_session_load_url(EngineBridge& bridge, std::string url, uint32_t width, std::optional<uint32_t> viewport_h,
                             CommandDone done);
void engine_session_click(EngineBridge& bridge, float x, float y, CommandDone done);
void engine_session_hover(EngineBridge& bridge, float x, float y, CommandDone done);
void engine_session_select(EngineBridge& bridge, float x0, float y0, float x1, float y1, CommandDone done);
void engine_session_input(EngineBridge& bridge, float x, float y, std::string value, CommandDone done);
void engine_session_key(EngineBridge& bridge, std::string key, CommandDone done);
void engine_session_scroll(EngineBridge& bridge, float y, std::optional<float> band_y, CommandDone done);
void engine_session_resize(EngineBridge& bridge, uint32_t width, uint32_t height, std::optional<uint32_t> band_h,
                           CommandDone done);
void engine_session_tick(EngineBridge& bridge, double playhead_ms, CommandDone done);
void engine_session_pump(EngineBridge& bridge, CommandDone done);
void engine_session_inspect(EngineBridge& bridge, CommandDone done);
void engine_session_devtools(EngineBridge& bridge, CommandDone done);
void engine_session_devtools_record(EngineBridge& bridge, bool on, bool clear, CommandDone done);
void engine_session_console_eval(EngineBridge& bridge, std::string source, CommandDone done);

// A command with its decoded arguments, ready to run on a bridge.
using BoundCommand = std::function<void(EngineBridge& bridge, CommandDone done)>;

// Decodes the named command's arguments by their camel-case keys; the
// argument error (or "unknown command NAME") when they do not decode.
base::Result<BoundCommand> decode_engine_command(std::string_view name, const shell::CommandArgs& args);
// One batch line: {"cmd":NAME,"args":{…}} (args may be left out).
base::Result<BoundCommand> decode_batch_line(std::string_view line);
// The names decode_engine_command knows, in table order.
std::vector<std::string_view> engine_command_names();
bool is_engine_command(std::string_view name);
// Whether the named command sends a request to the engine thread (the
// direct debugger commands, the paints, the render and the evaluation do not).
bool uses_engine_thread(std::string_view name);

// Runs the command and waits for its answer (for tools and tests, never on
// a run-time worker).
base::Result<std::string> run_engine_command(EngineBridge& bridge, const BoundCommand& command);

}  // namespace engine_bridge
