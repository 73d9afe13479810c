// The engine thread's debugger controls: breakpoint lines, pause on
// exceptions, the armed switch and the read-outs of the latest stop and of
// the recorded script.
#include "js/debugger_engine.h"
#include "js/vm.h"

namespace js {

// A change reaches the positions at once: every script's line table is kept,
// so a breakpoint set while paused stops later in the same run.
void debugger_add_breakpoint(uint32_t line) {
  if (debugger_thread_state().breakpoint_lines.insert(line).second) debugger_rebuild_breakpoint_positions();
}

void debugger_remove_breakpoint(uint32_t line) {
  if (debugger_thread_state().breakpoint_lines.erase(line)) debugger_rebuild_breakpoint_positions();
}

void debugger_clear_breakpoints() {
  DebuggerThreadState& s = debugger_thread_state();
  s.breakpoint_lines.clear();
  debugger_rebuild_breakpoint_positions();
}

std::vector<uint32_t> debugger_breakpoint_lines() {
  const auto& lines = debugger_thread_state().breakpoint_lines;
  return {lines.begin(), lines.end()};
}

void set_pause_on_exceptions(std::string_view mode) {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.record_borrow);
  s.debug_record.pause_on_exceptions = mode == "uncaught" ? 1 : mode == "all" ? 2 : 0;
}

void debugger_set_armed(bool armed) {
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.record_borrow);
  s.debug_record.armed = armed;
  if (!armed) return;
  old = std::exchange(s.debug_record.paused_object, std::nullopt);
  s.debug_record.pause_text.reset();
  s.debug_record.hits = 0;
}

uint32_t debug_record_value() {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.record_borrow);
  return s.debug_record.hits;
}

std::optional<std::string> debug_record_text() {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.record_borrow);
  return s.debug_record.pause_text;
}

std::string debug_text_slot() { return debugger_thread_state().recorded_source; }

std::vector<uint32_t> line_list_snapshot() { return debugger_thread_state().possible_lines; }

void clear_console_entries() { (void)take_console_lines(); }

void install_debugger_engine() {
  DebuggerSeam seam;
  seam.frame_json = describe_stopped_frame;
  seam.capture_frame_scope = [](Env& env, const std::vector<CallFrame>&) { return frame_scope_of(env); };
  seam.pause = debugger_pause;
  seam.begin_run = debugger_begin_run;
  (void)set_debugger_seam(std::move(seam));
}

}  // namespace js
