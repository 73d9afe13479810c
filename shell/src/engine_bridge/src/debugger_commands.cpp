/*
 * Runs the debugger commands in two ways. Stepping, rewinding, the step state and the timeline
 * call the js debugger directly and finish `done` before they return; state, sources and control
 * send a request through call_engine and leave `done` to the reply. The step state and the
 * timeline are built as JSON text and then encoded again as a JSON string, so a client parses them
 * twice.
 */
#include "engine_bridge/debugger_commands.h"

#include "base/json.h"
#include "engine_bridge/call_engine.h"
#include "reply_kinds.h"

namespace engine_bridge {

void append_timeline_entry(std::string& out, const js::ParkedFrame& frame) {
  out += "{\"reason\":";
  base::append_json_string(out, frame.reason);
  out += ",\"line\":" + std::to_string(frame.line);
  out += ",\"function\":";
  base::append_json_string(out, frame.function);
  out += ",\"depth\":" + std::to_string(frame.depth);
  out += '}';
}

std::string timeline_text(std::span<const js::ParkedFrame> frames) {
  std::string out = "[";
  // The comma goes before each entry except the first, so no frames give "[]".
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i) out += ',';
    append_timeline_entry(out, frames[i]);
  }
  return out + "]";
}

std::string step_state_text(const std::optional<js::DebuggerSnapshot>& s) {
  if (!s) return std::string(kNoPauseStepState);
  // pause_json is pasted in unescaped, so it must already be a complete JSON value; an empty one
  // would break the object.
  return std::string("{\"parked\":") + (s->paused ? "true" : "false") + ",\"depth\":" + std::to_string(s->depth) +
         ",\"line\":" + std::to_string(s->line) + ",\"paused\":" + s->pause_json + "}";
}

void engine_session_debugger_step(std::string cmd, CommandDone done) {
  // The answer is null whatever `cmd` held.
  js::debugger_resume(cmd);
  done(std::string("null"));
}

void engine_session_debugger_step_to(uint32_t k, CommandDone done) {
  done(std::string(js::debugger_rewind_to(k) ? "true" : "false"));
}

void engine_session_debugger_step_back(CommandDone done) {
  done(std::string(js::debugger_step_back() ? "true" : "false"));
}

void engine_session_debugger_step_state(CommandDone done) {
  done(base::json_string(step_state_text(js::debugger_snapshot())));
}

void engine_session_debugger_timeline(CommandDone done) {
  done(base::json_string(timeline_text(js::debugger_frames())));
}


void engine_session_debugger_state(EngineBridge& bridge, CommandDone done) {
  call_engine<std::string>(
      bridge, [](ReplyTo<std::string> reply) { return DebuggerStateRequest{std::move(reply)}; },
      text_result(std::move(done)));
}

void engine_session_debugger_sources(EngineBridge& bridge, CommandDone done) {
  call_engine<std::string>(
      bridge, [](ReplyTo<std::string> reply) { return DebuggerSourcesRequest{std::move(reply)}; },
      text_result(std::move(done)));
}

void engine_session_debugger_control(EngineBridge& bridge, DebuggerControl control, CommandDone done) {
  call_engine<std::monostate>(
      bridge,
      [&](ReplyTo<std::monostate> reply) { return DebuggerControlRequest{std::move(control), std::move(reply)}; },
      empty_result(std::move(done)));
}

}  // namespace engine_bridge
