// The pause point and the `debugger` statement. A frame's identity is the
// native nesting depth times 4,096 plus the frame count: deeper frames
// compare larger, a run that native code starts lies above every frame of
// the run below it (a run holds at most 2,000 frames), and a nested run for
// a callee of another code vector starts again at one frame.
#include "debugger_hook.h"

#include "js/debugger.h"
#include "js/vm.h"

namespace js {

namespace {

uint64_t frame_identity(const Vm& vm, const std::vector<CallFrame>& frames) {
  return vm.native_depth * 4096 + frames.size();
}

std::string_view top_function_name(const std::vector<CallFrame>& frames) {
  if (frames.empty() || !frames.back().function_name) return {};
  return frames.back().function_name->text;
}

// Describes the frame, keeps its scope and records the stop; gives the
// pause JSON for a parked stop.
std::string record_stop(Env& env, const std::vector<CallFrame>& frames, std::string_view reason) {
  FrameDescription d = debugger_frame_json(env, frames, reason);
  set_frame_scope(capture_frame_scope(env, frames));
  std::string json = d.pause_json;
  debugger_record_pause(std::move(d.paused_object), std::move(d.pause_json));
  return json;
}

}  // namespace

bool debugger_hook_armed() {
  const DebuggerThreadState& s = debugger_thread_state();
  return !s.serving_pause && (s.debugger_interactive || s.has_breakpoint_positions);
}

void debugger_pause_point(Vm& vm, uint64_t pc, Env& env, const std::vector<CallFrame>& frames) {
  uint64_t f = frame_identity(vm, frames);
  const char* reason = nullptr;
  if (is_breakpoint_position(pc)) {
    reason = "breakpoint";
  } else {
    StepRequest step = step_request();
    if (step.mode == DebugCommand::Continue || !is_statement_start(pc)) return;
    bool stops = step.mode == DebugCommand::Into || (step.mode == DebugCommand::Over && f <= step.depth) ||
                 (step.mode == DebugCommand::Out && f < step.depth);
    if (!stops) return;
    reason = "step";
  }
  std::string json = record_stop(env, frames, reason);
  if (!debugger_thread_state().debugger_interactive) {
    set_step_request(0, 0);
    return;
  }
  uint32_t line = debug_line_at(pc).value_or(0);
  DebugCommand mode = debugger_park(reason, line, top_function_name(frames), f, std::move(json));
  set_step_request(static_cast<uint8_t>(mode), f);
}

void debugger_statement(Vm& vm, Env& env, const std::vector<CallFrame>& frames) {
  if (debugger_thread_state().serving_pause || !debugger_is_armed()) return;
  std::string json = record_stop(env, frames, "debuggerStatement");
  if (!debugger_thread_state().debugger_interactive) return;
  uint64_t f = frame_identity(vm, frames);
  DebugCommand mode = debugger_park("debuggerStatement", 0, top_function_name(frames), f, std::move(json));
  set_step_request(static_cast<uint8_t>(mode), f);
}

}  // namespace js
