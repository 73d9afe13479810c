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
FrameDescription plain_frame_description(Env&, const std::vector<CallFrame>& frames, std::string_view reason,
                                         const Value*) {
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

constinit thread_local DebugPositionFlags t_debug_position_flags;

namespace {

// Rebuilds the dense flags from the two position sets.
void refresh_position_flags(DebuggerThreadState& s) {
  uint64_t end = 0;
  for (uint64_t p : s.breakpoint_positions) end = std::max(end, p + 1);
  for (uint64_t p : s.statement_starts) end = std::max(end, p + 1);
  s.position_flags.assign(end, 0);
  for (uint64_t p : s.breakpoint_positions) s.position_flags[p] |= 1;
  for (uint64_t p : s.statement_starts) s.position_flags[p] |= 2;
  t_debug_position_flags = {s.position_flags.data(), s.position_flags.size()};
}

}  // namespace

void debugger_refresh_position_flags() { refresh_position_flags(debugger_thread_state()); }

DebuggerThreadState& debugger_thread_state() {
  // Asked on every call of a script function: after the first time it is
  // one thread-local load, with no guard of a constructed value.
  thread_local DebuggerThreadState* made = nullptr;
  if (made) [[likely]]
    return *made;
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local DebuggerThreadState state;
  made = &state;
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

FrameDescription debugger_frame_json(Env& env, const std::vector<CallFrame>& frames, std::string_view reason,
                                     const Value* exception) {
  if (seam().frame_json) return seam().frame_json(env, frames, reason, exception);
  return plain_frame_description(env, frames, reason, exception);
}

Value capture_frame_scope(Env& env, const std::vector<CallFrame>& frames) {
  if (seam().capture_frame_scope) return seam().capture_frame_scope(env, frames);
  return Value::new_object();
}

DebugCommand debugger_park(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                           std::string pause_json) {
  if (seam().pause) return seam().pause(reason, line, function, depth, std::move(pause_json));
  return DebugCommand::Continue;
}

void debugger_check_exception(Env& env, const std::vector<CallFrame>& frames, const Value& thrown, bool uncaught) {
  DebuggerThreadState& s = debugger_thread_state();
  uint8_t mode = s.debug_record.pause_on_exceptions;
  if (mode == 0 || s.serving_pause || (mode == 1 && !uncaught)) return;
  const char* reason = uncaught ? "uncaught exception" : "exception";
  FrameDescription d = debugger_frame_json(env, frames, reason, &thrown);
  set_frame_scope(capture_frame_scope(env, frames));
  debugger_record_pause(std::move(d.paused_object), std::move(d.pause_json));
}

void debugger_begin_realm() {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.positions_borrow);
  s.script_lines.clear();
  s.statement_starts.clear();
  s.line_of_position.clear();
  s.breakpoint_positions.clear();
  s.has_breakpoint_positions = false;
  refresh_position_flags(s);
}

namespace {

// Each requested line to the first line of the script at or after it; the
// positions of every entry on a resolved line.
void add_breakpoint_positions(DebuggerThreadState& s, const std::vector<LineEntry>& lines) {
  std::set<uint32_t> script_lines;
  for (const LineEntry& e : lines) script_lines.insert(e.line);
  std::set<uint32_t> resolved;
  for (uint32_t wanted : s.breakpoint_lines)
    if (auto it = script_lines.lower_bound(wanted); it != script_lines.end()) resolved.insert(*it);
  if (resolved.empty()) return;
  for (const LineEntry& e : lines)
    if (resolved.count(e.line)) s.breakpoint_positions.insert(e.index);
}

}  // namespace

void debugger_rebuild_breakpoint_positions() {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.positions_borrow);
  s.breakpoint_positions.clear();
  if (!s.breakpoint_lines.empty())
    for (const std::vector<LineEntry>& lines : s.script_lines) add_breakpoint_positions(s, lines);
  s.has_breakpoint_positions = !s.breakpoint_positions.empty();
  refresh_position_flags(s);
}

void debugger_note_script(std::span<const LineEntry> lines, std::string_view text) {
  DebuggerThreadState& s = debugger_thread_state();
  {
    WriteBorrow writing(s.positions_borrow);
    s.script_lines.emplace_back(lines.begin(), lines.end());
    if (s.debugger_interactive) {
      for (const LineEntry& e : lines) {
        s.statement_starts.insert(e.index);
        s.line_of_position[e.index] = e.line;
      }
    }
  }
  debugger_rebuild_breakpoint_positions();
  bool armed;
  {
    ReadBorrow reading(s.record_borrow);
    armed = s.debug_record.armed;
  }
  if (!armed) return;
  s.recorded_source.assign(text);
  std::set<uint32_t> sorted;
  for (const LineEntry& e : lines) sorted.insert(e.line);
  s.possible_lines.assign(sorted.begin(), sorted.end());
}

void debugger_fill_statement_starts() {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.positions_borrow);
  for (const std::vector<LineEntry>& lines : s.script_lines) {
    for (const LineEntry& e : lines) {
      s.statement_starts.insert(e.index);
      s.line_of_position[e.index] = e.line;
    }
  }
  refresh_position_flags(s);
}

void debugger_start_run() {
  if (seam().begin_run) seam().begin_run();
}

}  // namespace js
