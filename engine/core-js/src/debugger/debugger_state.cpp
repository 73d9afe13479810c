// The one process-wide debugger record: the engine thread parks in it at a
// stop while other threads post step commands, rewind the timeline or read
// the latest stop. Every operation holds the lock for its own short work; a
// parked thread gives it up while it waits and while it serves a request.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "js/debugger_engine.h"

namespace js {

namespace {

// Every field but wake is read and written under lock. The fields fall into two groups: the
// timeline of stops and commands, and the request stream, which debugger_reset_state leaves alone.
struct DebuggerState {
  std::mutex lock;
  // Answers for the first stops of a rerun, taken from the front without waiting.
  std::deque<DebugCommand> replay_queue;
  std::vector<ParkedFrame> parked;
  // Commands that ended stops, in order. It can be shorter than parked, since a stop ended by the
  // time limit or a closed stream adds nothing.
  std::vector<DebugCommand> history;
  // Outlives the stop it describes: resuming clears only paused, so a snapshot can still show the
  // latest stop.
  std::optional<std::string> pause_json;
  uint64_t depth = 0;
  bool command_ready = false;
  DebugCommand command = DebugCommand::Continue;
  bool paused = false;
  // Set by a rewind and cleared by debugger_begin_run. In between, debugger_pause returns at once,
  // which lets the abandoned run finish without stopping.
  bool replaying = false;
  std::condition_variable wake;
  // Requests for the engine thread and the end of their stream.
  std::deque<std::string> requests;
  bool requests_closed = false;
};

// Created on first use and never destroyed: other threads may still reach it
// while the process ends.
DebuggerState& state() {
  static DebuggerState* s = new DebuggerState();
  return *s;
}

struct SteadyClock final : DebuggerClock {
  bool wait_timed_out(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::chrono::milliseconds limit) override {
    // A notified or spurious wake returns false, and the caller's loop checks its conditions
    // again.
    return cv.wait_for(lock, limit) == std::cv_status::timeout;
  }
};

std::atomic<DebuggerClock*>& clock_slot() {
  static std::atomic<DebuggerClock*> slot{nullptr};
  return slot;
}

DebuggerClock& current_clock() {
  static SteadyClock steady;
  DebuggerClock* c = clock_slot().load();
  return c ? *c : steady;
}

DebuggerParkHooks& park_hooks() {
  // Per thread, so a thread that installed no hooks parks without serving requests or reporting
  // its stop.
  thread_local DebuggerParkHooks hooks;
  return hooks;
}

// Runs one posted request with the lock given up; runs it starts are not
// debugged.
void serve_request(std::unique_lock<std::mutex>& lock, std::string request) {
  // The mutex is not recursive, and a handler may call debugger_resume or debugger_snapshot, which
  // lock it themselves.
  lock.unlock();
  DebuggerThreadState& t = debugger_thread_state();
  // The previous value is put back rather than false, so a nested call does not clear the flag for
  // the outer one.
  const bool was_serving = std::exchange(t.serving_pause, true);
  if (park_hooks().serve) park_hooks().serve(std::move(request));
  t.serving_pause = was_serving;
  lock.lock();
}

}  // namespace

DebugCommand debug_command_of(std::string_view text) {
  if (text == "over") return DebugCommand::Over;
  if (text == "into") return DebugCommand::Into;
  if (text == "out") return DebugCommand::Out;
  return DebugCommand::Continue;
}

DebugCommand debugger_pause(std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                            std::string pause_json) {
  DebuggerState& s = state();
  std::unique_lock<std::mutex> lock(s.lock);
  if (s.replaying) return DebugCommand::Continue;
  s.parked.push_back({std::string(reason), std::string(function), line, depth});
  s.paused = true;
  s.pause_json = std::move(pause_json);
  s.depth = depth;
  // Drops a command posted before this stop, which would otherwise end it at once. It must come
  // before the parked hook, so that a command sent in answer to that hook survives.
  s.command_ready = false;
  // After a rewind to stop 3 the queue holds two commands: stops 1 and 2 take them and return
  // without calling any hook, and stop 3 finds the queue empty and parks.
  if (!s.replay_queue.empty()) {
    DebugCommand c = s.replay_queue.front();
    s.replay_queue.pop_front();
    s.paused = false;
    s.history.push_back(c);
    return c;
  }
  if (park_hooks().parked) {
    lock.unlock();
    park_hooks().parked(line);
    lock.lock();
  }
  DebugCommand result = DebugCommand::Continue;
  for (;;) {
    if (s.command_ready) {
      s.command_ready = false;
      result = s.command;
      s.paused = false;
      // A rewind wakes this thread with its own Continue, which must not enter the history it has
      // just cleared.
      if (!s.replaying) s.history.push_back(result);
      break;
    }
    if (!s.requests.empty()) {
      std::string request = std::move(s.requests.front());
      s.requests.pop_front();
      serve_request(lock, std::move(request));
      // Goes back to the command check first, so a request that resumes the engine ends the stop
      // before the next request is served.
      continue;
    }
    // Nobody is left to send a command: run on.
    if (s.requests_closed && park_hooks().serve) {
      s.paused = false;
      break;
    }
    // A command that arrives just as the limit runs out still wins. The limit applies to each
    // wait, so a wake or a served request starts it afresh.
    if (current_clock().wait_timed_out(s.wake, lock, kDebuggerPauseLimit) && !s.command_ready) {
      s.paused = false;
      break;
    }
  }
  lock.unlock();
  if (park_hooks().resumed) park_hooks().resumed();
  return result;
}

void debugger_resume(std::string_view command) {
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    // There is one slot, not a queue: a second command sent before the engine thread wakes
    // replaces the first.
    s.command_ready = true;
    s.command = debug_command_of(command);
  }
  s.wake.notify_all();
}

bool debugger_rewind_to(uint32_t n) {
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (n == 0 || n > s.parked.size()) return false;
    // Stop n is reached by answering the n - 1 stops before it, so n = 3 copies two commands. The
    // min covers a history shorter than the list of stops, and the copy has to precede the clear.
    s.replay_queue.assign(s.history.begin(), s.history.begin() + std::min<size_t>(n - 1, s.history.size()));
    s.history.clear();
    s.parked.clear();
    s.pause_json.reset();
    s.depth = 0;
    s.replaying = true;
    s.command_ready = true;
    s.command = DebugCommand::Continue;
  }
  s.wake.notify_all();
  return true;
}

bool debugger_step_back() {
  size_t stops;
  {
    std::lock_guard<std::mutex> lock(state().lock);
    // The lock is dropped before debugger_rewind_to takes it again; that call checks the number
    // against the list anew. From stop 4 it rewinds to 3.
    stops = state().parked.size();
  }
  if (stops < 2) return false;
  return debugger_rewind_to(static_cast<uint32_t>(stops - 1));
}

std::optional<DebuggerSnapshot> debugger_snapshot() {
  DebuggerState& s = state();
  std::lock_guard<std::mutex> lock(s.lock);
  if (!s.pause_json) return std::nullopt;
  return DebuggerSnapshot{*s.pause_json, s.depth, s.paused, s.parked.empty() ? 0 : s.parked.back().line};
}

std::vector<ParkedFrame> debugger_frames() {
  std::lock_guard<std::mutex> lock(state().lock);
  return state().parked;
}

// Keeps the command history and the replaying flag, unlike debugger_reset_state, which clears
// both.
void debugger_set_enabled(bool interactive) {
  debugger_thread_state().debugger_interactive = interactive;
  if (interactive) debugger_fill_statement_starts();
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    s.paused = false;
    s.pause_json.reset();
    s.command_ready = false;
    s.replay_queue.clear();
    s.parked.clear();
  }
  s.wake.notify_all();
}

void debugger_reset_state() {
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    s.replay_queue.clear();
    s.parked.clear();
    s.history.clear();
    s.pause_json.reset();
    s.depth = 0;
    s.command_ready = false;
    s.paused = false;
    s.replaying = false;
  }
  s.wake.notify_all();
}

size_t debugger_history_size() {
  std::lock_guard<std::mutex> lock(state().lock);
  return state().history.size();
}

void debugger_begin_run() {
  if (!debugger_thread_state().debugger_interactive) return;
  set_step_request(0, 0);
  std::lock_guard<std::mutex> lock(state().lock);
  // From here on stops count again and use up the replay queue. A run that is not interactive
  // returned earlier and leaves the flag as it was.
  state().replaying = false;
}

void debugger_set_clock(DebuggerClock* clock) {
  // The clock is borrowed, so it must outlive its use; null brings back the steady clock. Waiters
  // are woken so that their next wait uses the new one.
  clock_slot().store(clock);
  debugger_wake_waiters();
}

void debugger_wake_waiters() {
  // Taking the lock orders the wake after a waiter's check of its condition.
  { std::lock_guard<std::mutex> lock(state().lock); }
  state().wake.notify_all();
}

void debugger_post_request(std::string request) {
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    s.requests.push_back(std::move(request));
  }
  s.wake.notify_all();
}

std::optional<std::string> debugger_take_request(std::chrono::milliseconds limit) {
  DebuggerState& s = state();
  std::unique_lock<std::mutex> lock(s.lock);
  if (s.requests.empty() && !s.requests_closed) s.wake.wait_for(lock, limit, [&s] { return !s.requests.empty() || s.requests_closed; });
  // Means either that the limit passed or that the stream closed; callers ask
  // debugger_requests_closed to tell which. Requests queued before the close are still handed out.
  if (s.requests.empty()) return std::nullopt;
  std::string r = std::move(s.requests.front());
  s.requests.pop_front();
  return r;
}

void debugger_close_requests() {
  DebuggerState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    s.requests_closed = true;
  }
  s.wake.notify_all();
}

bool debugger_requests_closed() {
  std::lock_guard<std::mutex> lock(state().lock);
  // True only once the queue is drained too, so a serving loop does not quit with requests left.
  return state().requests_closed && state().requests.empty();
}

void debugger_reset_requests() {
  std::lock_guard<std::mutex> lock(state().lock);
  state().requests.clear();
  state().requests_closed = false;
}

// Affects only the calling thread, so it has to run on the thread that will park.
void set_debugger_park_hooks(DebuggerParkHooks hooks) { park_hooks() = std::move(hooks); }

}  // namespace js
