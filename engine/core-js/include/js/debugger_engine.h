#pragma once
// The engine side of the stepping debugger: the process-wide record through
// which other threads drive a parked engine thread (pause, resume with a step
// command, rewind by replaying the run, step back), the engine thread's
// breakpoint and exception controls, the description of a stopped frame,
// evaluation in it, and the script natives of a debugger-session realm.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/debugger.h"
#include "js/value.h"

namespace js {

class GlobalBindings;

struct Vm;

// ---- the process-wide record ----

// One stop of the timeline.
struct ParkedFrame {
  std::string reason;    // "breakpoint", "step" or "debuggerStatement"
  std::string function;  // innermost running function; empty at top level
  uint32_t line = 0;     // 0 without a line, and for a debugger statement
  uint64_t depth = 0;
};

struct DebuggerSnapshot {
  std::string pause_json;
  uint64_t depth = 0;
  bool paused = false;
  uint32_t line = 0;
};

// The command text's step: "over", "into", "out" exactly; anything else continues.
DebugCommand debug_command_of(std::string_view text);

// Engine thread: records the stop and parks until a command, a rewind or the
// pause limit (then continue). Requests posted while parked are served here.
DebugCommand debugger_pause(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                            std::string pause_json);
// Any thread: posts a step command to the parked thread (or to the next stop,
// which discards it).
void debugger_resume(std::string_view command);
// Replays the run up to stop n (1-based); false when there is no such stop.
bool debugger_rewind_to(uint32_t n);
bool debugger_step_back();
std::optional<DebuggerSnapshot> debugger_snapshot();
std::vector<ParkedFrame> debugger_frames();
// Engine thread: the interactive switch; empties the shared record's stop
// state (the history stays).
void debugger_set_enabled(bool interactive);
// A new debugging session: the whole record emptied, the history too.
void debugger_reset_state();
// How many stops ended with a command since the last rewind.
size_t debugger_history_size();
// Before each script run: a fresh step request and the end of a rewind's skipping.
void debugger_begin_run();

// The clock a parked thread waits on (tests inject one); null restores the
// steady clock. The limit of one wait is 30 seconds.
inline constexpr std::chrono::milliseconds kDebuggerPauseLimit{30'000};
struct DebuggerClock {
  virtual ~DebuggerClock() = default;
  // Waits on `cv` with `lock` held; true when `limit` ran out.
  virtual bool wait_timed_out(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                              std::chrono::milliseconds limit) = 0;
};
void debugger_set_clock(DebuggerClock* clock);
// Wakes every waiter on the record (a test clock that moved on calls it).
void debugger_wake_waiters();

// Requests for the engine thread, in arrival order: a parked engine thread
// serves them with its parked-request handler; otherwise the engine thread
// takes them itself with `debugger_take_request`.
void debugger_post_request(std::string request);
// Engine thread: the next request, waiting for at most `limit`; none on time-out
// or once the request stream is closed and empty.
std::optional<std::string> debugger_take_request(std::chrono::milliseconds limit);
// No more requests will come: waiters wake, a parked thread resumes (continue).
void debugger_close_requests();
bool debugger_requests_closed();
// Reopens the stream and forgets queued requests (a new session).
void debugger_reset_requests();
// Engine thread: what a parked thread does with a posted request, and what it
// does as it parks and as it resumes (the transport's events).
struct DebuggerParkHooks {
  std::function<void(std::string request)> serve;
  std::function<void(uint32_t line)> parked;
  std::function<void()> resumed;
};
void set_debugger_park_hooks(DebuggerParkHooks hooks);

// ---- the engine thread's controls ----
void debugger_add_breakpoint(uint32_t line);
void debugger_remove_breakpoint(uint32_t line);
void debugger_clear_breakpoints();
// "uncaught" 1, "all" 2, anything else 0.
void set_pause_on_exceptions(std::string_view mode);
void debugger_set_armed(bool armed);
uint32_t debug_record_value();
std::optional<std::string> debug_record_text();
std::string debug_text_slot();
std::vector<uint32_t> line_list_snapshot();
void clear_console_entries();
// The breakpoint lines now set (ascending).
std::vector<uint32_t> debugger_breakpoint_lines();

// ---- stopped frames ----
// The escaped form of a text for a JSON string (no quotes added).
std::string debug_json_escape(std::string_view text);
FrameDescription describe_stopped_frame(Env& env, const std::vector<CallFrame>& frames, std::string_view reason,
                                        const Value* exception);
Value frame_scope_of(Env& env);
struct FrameEvalResult {
  bool ok = false;
  std::string text;
};
// Evaluates an expression against the latest stop's frame scope, as a script
// of its own in `vm`'s realm.
FrameEvalResult debugger_eval_in_frame(Vm& vm, std::string_view expression);

// Fills this thread's debugger seam with the engine side above.
void install_debugger_engine();
// The "__debug_*" natives of a debugger-session realm (and the engine side).
void install_debugger_natives(GlobalBindings& globals);
void install_debugger_natives(Vm& vm);
inline constexpr const char* kDebugNativeNames[] = {
    "__debug_enable",          "__debug_disable",          "__debug_paused",           "__debug_hits",
    "__debug_resume",          "__debug_pause_exceptions", "__debug_frame_scope",      "__debug_eval_frame",
    "__debug_set_breakpoint",  "__debug_clear_breakpoint", "__debug_clear_breakpoints", "__debug_set_interactive",
    "__debug_step",            "__debug_script_source",    "__debug_possible_lines",   "__debug_promise_state"};

}  // namespace js
