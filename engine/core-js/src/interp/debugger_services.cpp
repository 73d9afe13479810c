// The thread's debugger fields and the small services over them; the engine
// side (describing a frame, parking the thread) sits behind a seam that
// tests and the shell replace.
#include "js/debugger.h"

#include "js/cycles.h"
#include "js/vm.h"

namespace js {

namespace {

void append_json_text(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// Without an engine side: the reason and the function, and no parking.
FrameDescription plain_frame_description(Env&, const std::vector<CallFrame>& frames, std::string_view reason) {
  std::string function = frames.empty() || !frames.back().function_name ? "" : frames.back().function_name->text;
  std::string json = "{\"reason\":";
  append_json_text(json, reason);
  json += ",\"functionName\":";
  append_json_text(json, function);
  json += '}';
  Value paused = Value::object_from_pairs({{"reason", Value::from_str(reason)}, {"functionName", Value::from_string(function)}});
  return {std::move(paused), std::move(json)};
}

DebuggerSeam& seam() {
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local DebuggerSeam s;
  return s;
}

}  // namespace

DebuggerThreadState& debugger_thread_state() {
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local DebuggerThreadState state;
  return state;
}

bool is_breakpoint_position(uint64_t position) {
  DebuggerThreadState& s = debugger_thread_state();
  if (s.breakpoint_positions.empty()) return false;
  ReadBorrow reading(s.positions_borrow);
  return s.breakpoint_positions.count(position) != 0;
}

bool is_statement_start(uint64_t position) {
  DebuggerThreadState& s = debugger_thread_state();
  if (s.statement_starts.empty()) return false;
  ReadBorrow reading(s.positions_borrow);
  return s.statement_starts.count(position) != 0;
}

std::optional<uint32_t> debug_line_at(uint64_t position) {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.positions_borrow);
  auto it = s.line_of_position.find(position);
  if (it == s.line_of_position.end()) return std::nullopt;
  return it->second;
}

void set_frame_scope(Value scope) {
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.scope_borrow);
  old = std::exchange(s.frame_scope, std::move(scope));
}

void debugger_record_pause(Value paused_object, std::string pause_text) {
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.record_borrow);
  ++s.debug_record.hits;
  old = std::exchange(s.debug_record.paused_object, std::move(paused_object));
  s.debug_record.pause_text = std::move(pause_text);
}

bool debugger_is_armed() {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.record_borrow);
  return s.debug_record.armed;
}

void set_step_request(uint8_t command, uint64_t depth) {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.step_borrow);
  if (command >= 1 && command <= 3) s.step_request = {depth, static_cast<DebugCommand>(command)};
  else s.step_request = {};
}

StepRequest step_request() {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.step_borrow);
  return s.step_request;
}

void debugger_set_enabled(bool interactive) { debugger_thread_state().debugger_interactive = interactive; }

void debugger_clear_pause_slot() {
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.record_borrow);
  old = std::exchange(s.debug_record.paused_object, std::nullopt);
  s.debug_record.pause_text.reset();
}

void debugger_clear_saved_values() {
  debugger_clear_pause_slot();
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.scope_borrow);
  old = std::exchange(s.frame_scope, std::nullopt);
}

DebuggerSeam set_debugger_seam(DebuggerSeam replacement) { return std::exchange(seam(), std::move(replacement)); }

FrameDescription debugger_frame_json(Env& env, const std::vector<CallFrame>& frames, std::string_view reason) {
  if (seam().frame_json) return seam().frame_json(env, frames, reason);
  return plain_frame_description(env, frames, reason);
}

Value capture_frame_scope(Env& env, const std::vector<CallFrame>& frames) {
  if (seam().capture_frame_scope) return seam().capture_frame_scope(env, frames);
  return Value::new_object();
}

DebugCommand debugger_pause(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                            std::string pause_json) {
  if (seam().pause) return seam().pause(reason, line, function, depth, std::move(pause_json));
  return DebugCommand::Continue;
}

}  // namespace js
