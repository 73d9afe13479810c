#pragma once
// The interpreter's side of the stepping debugger: the per-thread position
// tables, the latest stop's record and scope, the pending step, and the
// seam through which a stop is described and the thread parks.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "js/bytecode.h"
#include "js/value.h"

namespace js {

struct Env;
struct CallFrame;

// One step command: 0 continue, 1 over, 2 into, 3 out.
enum class DebugCommand : uint8_t { Continue = 0, Over = 1, Into = 2, Out = 3 };

struct StepRequest {
  uint64_t depth = 0;
  DebugCommand mode = DebugCommand::Continue;
};

// The latest recorded stop.
struct DebugRecord {
  std::optional<Value> paused_object;
  std::optional<std::string> pause_text;
  uint32_t hits = 0;
  bool armed = false;  // `debugger` statements stop
  uint8_t pause_on_exceptions = 0;
};

// The debugger fields of the thread's engine record. Positions are indexes
// of instructions in whichever code vector is running.
struct DebuggerThreadState {
  bool debugger_interactive = false;
  bool has_breakpoint_positions = false;
  std::unordered_set<uint64_t> breakpoint_positions;
  std::unordered_set<uint64_t> statement_starts;
  std::unordered_map<uint64_t, uint32_t> line_of_position;
  std::optional<Value> frame_scope;
  DebugRecord debug_record;
  StepRequest step_request;
  // Set while a parked thread serves requests: the runs they start are not
  // debugged (no stop, no recorded exception).
  bool serving_pause = false;
  // Requested breakpoint lines, resolved against each script's own lines.
  std::set<uint32_t> breakpoint_lines;
  // The line tables of the realm's scripts so far: a script's positions are
  // its own in the realm's one code vector, so the tables of all of them
  // stay valid together.
  std::vector<std::vector<LineEntry>> script_lines;
  std::vector<uint8_t> position_flags;  // what t_debug_position_flags shows
  std::string recorded_source;
  std::vector<uint32_t> possible_lines;
  BorrowState positions_borrow, scope_borrow, record_borrow, step_borrow;
};
DebuggerThreadState& debugger_thread_state();

// A byte per instruction position of the thread's tables, non-zero where the
// position is a breakpoint (bit 0) or a statement start (bit 1): the armed
// dispatch loop reads it before every instruction.
struct DebugPositionFlags {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
extern constinit thread_local DebugPositionFlags t_debug_position_flags;
// After a direct change of the position sets.
void debugger_refresh_position_flags();

// ---- services the interpreter calls ----
bool is_breakpoint_position(uint64_t position);
bool is_statement_start(uint64_t position);
std::optional<uint32_t> debug_line_at(uint64_t position);
void set_frame_scope(Value scope);
void debugger_record_pause(Value paused_object, std::string pause_text);
bool debugger_is_armed();
// Commands 1 to 3 are kept with the depth; any other byte clears the request.
void set_step_request(uint8_t command, uint64_t depth);
StepRequest step_request();
// Empties the latest-stop record, then the frame scope.
void debugger_clear_pause_slot();
void debugger_clear_saved_values();
// At a throw: records the stop when pause on exceptions selects it.
void debugger_check_exception(Env& env, const std::vector<CallFrame>& frames, const Value& thrown, bool uncaught);

// ---- the page runner's preparation of each script run ----
// A new realm: the position tables of the previous one go.
void debugger_begin_realm();
// A script compiled onto the realm's code vector with these line entries:
// statement starts and lines (while interactive), breakpoint positions, and
// (while armed) the recorded source and lines.
void debugger_note_script(std::span<const LineEntry> lines, std::string_view text);
// Resolves the breakpoint lines against every script's lines again.
void debugger_rebuild_breakpoint_positions();
// The statement starts and lines of every script so far (the debugger was
// switched to interactive after they were noted).
void debugger_fill_statement_starts();
// Before each script run (the engine side's reset of the step state).
void debugger_start_run();

// ---- the engine side, behind a per-thread seam ----
struct FrameDescription {
  Value paused_object;
  std::string pause_json;
};
struct DebuggerSeam {
  // The paused object and the pause JSON of the current frame.
  // `exception` is the thrown value of an exception stop, else null.
  std::function<FrameDescription(Env& env, const std::vector<CallFrame>& frames, std::string_view reason,
                                 const Value* exception)>
      frame_json;
  std::function<Value(Env& env, const std::vector<CallFrame>& frames)> capture_frame_scope;
  // Parks the thread until the debugger resumes it; gives the step command.
  std::function<DebugCommand(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                             std::string pause_json)>
      pause;
  // Before each script run.
  std::function<void()> begin_run;
};
// Replaces the thread's seam (an empty member keeps the built-in one) and
// gives the previous seam back.
DebuggerSeam set_debugger_seam(DebuggerSeam seam);
FrameDescription debugger_frame_json(Env& env, const std::vector<CallFrame>& frames, std::string_view reason,
                                     const Value* exception = nullptr);
Value capture_frame_scope(Env& env, const std::vector<CallFrame>& frames);
DebugCommand debugger_park(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                           std::string pause_json);

}  // namespace js
