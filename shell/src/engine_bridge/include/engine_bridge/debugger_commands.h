#pragma once
// The script debugger commands. Five act on the debugger's process-wide
// record directly, on the caller's thread, and so answer while the engine
// thread is parked inside a pause (they are what releases it); three go to
// the engine thread, which alone reaches its breakpoints, switches and
// recorded sources.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine_bridge/engine_thread.h"
#include "engine_bridge/session_commands.h"
#include "js/debugger_engine.h"

namespace engine_bridge {

// {"reason":…,"line":N,"function":…,"depth":N}
void append_timeline_entry(std::string& out, const js::ParkedFrame& frame);
// "[" entries joined by "," "]".
std::string timeline_text(std::span<const js::ParkedFrame> frames);
// {"parked":false,"line":0,"paused":null} without a latest pause, else
// {"parked":…,"depth":N,"line":N,"paused":RECORD} with the record unquoted.
std::string step_state_text(const std::optional<js::DebuggerSnapshot>& snapshot);
inline constexpr std::string_view kNoPauseStepState = R"({"parked":false,"line":0,"paused":null})";

// Direct: answer at once, never touching the engine thread.
void engine_session_debugger_step(std::string cmd, CommandDone done);
void engine_session_debugger_step_to(uint32_t k, CommandDone done);
void engine_session_debugger_step_back(CommandDone done);
void engine_session_debugger_step_state(CommandDone done);
void engine_session_debugger_timeline(CommandDone done);

// Through the engine thread.
void engine_session_debugger_state(EngineBridge& bridge, CommandDone done);
void engine_session_debugger_sources(EngineBridge& bridge, CommandDone done);
void engine_session_debugger_control(EngineBridge& bridge, DebuggerControl control, CommandDone done);

}  // namespace engine_bridge
