// Await: suspension of an async function frame into the Vm's table of
// suspended frames and its resumption by a job, or a wait in place.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <thread>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/event_loop.h"
#include "js/jit.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/wait_host.h"
#include "suspension.h"

namespace js {

namespace {

// OMBRIX_NO_RESUMABLE_AWAIT=1 makes every await wait in place (read once).
bool resumable_awaits_enabled() { return resumable_await_switch_on(); }

struct ProcessWaitHost final : WaitHost {
  uint64_t now_ms() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleep_ms(uint64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // One timer a pass: the wait looks at its promise after every callback, so
  // a later timer does not run before the script it would follow.
  void run_due_timers(Vm& vm) override { (void)js::run_due_timers(vm, 1); }
  bool requests_in_flight() override {
    FetchHost* fetch = event_hosts().fetch;
    return fetch && fetch->outstanding() > 0;
  }
};

// Moves the entries a frame pushed (frame count `frame_count`, the top of
// the stack) from one control stack to another, rebased onto a one-frame run
// whose operand stack starts at `base`.
template <class Entry>
void move_frame_entries(std::vector<Entry>& from, std::vector<Entry>& to, uint64_t frame_count, uint64_t base) {
  size_t first = from.size();
  while (first > 0 && from[first - 1].frame_count >= frame_count) --first;
  for (size_t i = first; i < from.size(); ++i) {
    Entry e = std::move(from[i]);
    e.frame_count = 1;
    if constexpr (requires { e.stack_height; }) e.stack_height = e.stack_height > base ? e.stack_height - base : 0;
    to.push_back(std::move(e));
  }
  from.erase(from.begin() + static_cast<ptrdiff_t>(first), from.end());
}

// The frame's own records; none (the usual case) leaves `to` as it is.
void take_frame_records(ControlStacks& ctl, ControlStacks& to, uint64_t frame_count, uint64_t base) {
  if (ctl.handlers.empty() && ctl.finallies.empty() && ctl.pending.empty()) return;
  move_frame_entries(ctl.handlers, to.handlers, frame_count, base);
  move_frame_entries(ctl.finallies, to.finallies, frame_count, base);
  move_frame_entries(ctl.pending, to.pending, frame_count, base);
}

// The first free entry of the table, made empty in place; its index is the
// resume id.
uint64_t claim_suspended_entry(Vm& vm) {
  auto& free_ids = vm.free_suspended_ids;
  while (!free_ids.empty()) {
    std::pop_heap(free_ids.begin(), free_ids.end(), std::greater<>());
    uint64_t id = free_ids.back();
    free_ids.pop_back();
    if (id < vm.suspended.size() && !vm.suspended[id]) {
      vm.suspended[id].emplace();
      return id;
    }
  }
  vm.suspended.emplace_back(std::in_place);
  return vm.suspended.size() - 1;
}

// Empties a taken entry and gives its id back.
void free_suspended_entry(Vm& vm, uint64_t frame_id) {
  vm.suspended[frame_id].reset();
  vm.free_suspended_ids.push_back(frame_id);
  std::push_heap(vm.free_suspended_ids.begin(), vm.free_suspended_ids.end(), std::greater<>());
}

AwaitOutcome suspend_async_frame(Vm& vm, RunView r, Value awaited) {
  CallFrame frame = std::move(r.frames.back());
  r.frames.pop_back();
  uint64_t base = std::min<uint64_t>(frame.caller_stack_height, r.stack.size());
  // Filled where it is kept: nothing below reaches the table until it is.
  uint64_t id = claim_suspended_entry(vm);
  SuspendedFrame& saved = *vm.suspended[id];
  saved.stack = std::move(r.kept_words);
  saved.stack.clear();
  // One more word for the settled value pushed at resumption.
  saved.stack.reserve(r.stack.size() - base + 1);
  saved.stack.assign(std::make_move_iterator(r.stack.begin() + static_cast<ptrdiff_t>(base)),
                     std::make_move_iterator(r.stack.end()));
  r.stack.resize(base);
  take_frame_records(r.ctl, saved.control, r.frames.size() + 1, base);
  saved.env = r.env;
  saved.function_name = std::move(frame.function_name);
  saved.code = vm.nested_program;
  saved.resume_pc = r.pc + 1;
  saved.promise = *frame.async_promise;
  saved.completion = r.completion;
  // A frame that was its run's last leaves the emptied list for its resumption.
  if (r.frames.empty() && frame.return_index == kNoReturnIndex) saved.frames = std::move(r.frames);
  double state = promise_state(awaited);
  if (state == 1 || state == 2) {
    mark_promise_handled(awaited);
    make_async_resume_handlers(vm, id, promise_result(awaited), state == 2);
  } else {
    add_promise_reaction(awaited, Value::object_from_pairs({{"__resume__", Value::number(static_cast<double>(id))}}));
  }
  Value promise = std::move(*frame.async_promise);
  if (frame.return_index == kNoReturnIndex) return {AwaitOutcome::End, std::move(promise)};
  r.env = std::move(frame.caller_env);
  r.stack.push_back(std::move(promise));
  r.pc = frame.return_index;
  return {AwaitOutcome::Continue, Value()};
}

// Waits in place: passes over the job queue and the next due timer, at once
// while timers are queued (timers wait on no clock; at most 100,000
// callbacks), 2 ms apart while fetches are in flight, for at most 8 seconds.
constexpr size_t kBlockingAwaitTimerPasses = kSettleTimerCallbackLimit;

AwaitOutcome wait_in_place(Vm& vm, const Value& awaited) {
  WaitHost& host = vm.wait_host ? *vm.wait_host : process_wait_host();
  const uint64_t deadline = host.now_ms() + kBlockingAwaitDeadlineMs;
  size_t timer_passes = 0;
  for (;;) {
    run_host_events_and_jobs(vm);
    if (promise_state(awaited) != 0) break;
    host.run_due_timers(vm);
    if (promise_state(awaited) != 0) break;
    // Timers still queued: the next pass goes on at once.
    if (has_queued_timers(vm) && ++timer_passes < kBlockingAwaitTimerPasses) continue;
    if (!host.requests_in_flight() || host.now_ms() >= deadline) break;
    host.sleep_ms(kBlockingAwaitPassMs);
  }
  Value value = promise_result(awaited);
  mark_promise_handled(awaited);
  if (promise_state(awaited) == 2) return {AwaitOutcome::Throw, std::move(value)};
  return {AwaitOutcome::Push, std::move(value)};
}

}  // namespace

WaitHost& process_wait_host() {
  static ProcessWaitHost host;
  return host;
}

uint64_t store_suspended_frame(Vm& vm, SuspendedFrame frame) {
  uint64_t id = claim_suspended_entry(vm);
  *vm.suspended[id] = std::move(frame);
  return id;
}

std::optional<SuspendedFrame> take_suspended_frame(Vm& vm, uint64_t frame_id) {
  if (frame_id >= vm.suspended.size() || !vm.suspended[frame_id]) return std::nullopt;
  std::optional<SuspendedFrame> taken = std::move(vm.suspended[frame_id]);
  free_suspended_entry(vm, frame_id);
  return taken;
}

namespace {

// A frame that a job resumed as its run's only frame, awaiting a settled
// promise while no other job is queued, would be resumed by the very next
// job of the drain: it goes on in place instead, taking that job's place in
// the drain's budget. The order of everything observable is the same.
bool next_job_resumes(Vm& vm, const RunView& r, double state) {
  if (state != 1 && state != 2) return false;
  const CallFrame& frame = r.frames.back();
  if (r.frames.size() != 1 || frame.async_boundary != kResumedByJob || frame.return_index != kNoReturnIndex)
    return false;
  // The job now running is still counted in the budget: one more must fit.
  if (!vm.jobs.empty() || vm.drain_jobs_left < 2) return false;
  --vm.drain_jobs_left;
  return true;
}

}  // namespace

AwaitOutcome await_step(Vm& vm, RunView r, Value awaited) {
  // Only an async function's own frame suspends: top-level code and
  // generator bodies (async generators too) wait in place.
  const bool suspends = !r.frames.empty() && r.frames.back().async_boundary && r.frames.back().async_promise &&
                        resumable_awaits_enabled();
  // ECMA-262 §27.7.5.3 Await: a value that is not a promise is resolved into
  // one first, so a thenable's "then" is called (from a job) and its outcome
  // awaited, and a suspending frame resumes a turn later even for a plain value.
  if (!is_promise(awaited)) {
    if (awaited.is_object()) {
      // The resolution reads "then" once, as script reads it: a getter or a
      // proxy's get trap answers (§27.2.1.3.2 steps 9 to 12).
      Value adopting = new_promise(0, Value());
      resolve_promise(adopting, awaited);
      const double state = promise_state(adopting);
      if (!suspends && state != 0) {
        mark_promise_handled(adopting);
        return {state == 2 ? AwaitOutcome::Throw : AwaitOutcome::Push, promise_result(adopting)};
      }
      awaited = std::move(adopting);
    } else if (suspends) {
      awaited = new_promise(1, std::move(awaited));
    } else {
      return {AwaitOutcome::Push, std::move(awaited)};
    }
  }
  if (suspends) {
    if (double state = promise_state(awaited); next_job_resumes(vm, r, state))
      return {state == 2 ? AwaitOutcome::Throw : AwaitOutcome::Push, promise_result(awaited)};
    return suspend_async_frame(vm, r, std::move(awaited));
  }
  return wait_in_place(vm, awaited);
}

void resume_suspended_frame(Vm& vm, uint64_t frame_id, Value value, bool is_reject) {
  if (frame_id >= vm.suspended.size() || !vm.suspended[frame_id]) return;
  // The parts go straight from the table entry to the run.
  SuspendedFrame& saved = *vm.suspended[frame_id];
  Rc<CodeVec> code = saved.code ? saved.code : vm.main_code;
  if (!code) {
    free_suspended_entry(vm, frame_id);
    return;
  }
  std::vector<CallFrame> frames = std::move(saved.frames);
  frames.clear();
  CallFrame& frame = frames.emplace_back();
  frame.async_promise = std::move(saved.promise);
  frame.function_name = std::move(saved.function_name);
  frame.caller_env = saved.env;
  frame.async_boundary = kResumedByJob;
  std::optional<Value> throw_at_entry;
  std::vector<Value> stack = std::move(saved.stack);
  if (is_reject) throw_at_entry = std::move(value);
  else stack.push_back(std::move(value));
  Rc<Env> env = std::move(saved.env);
  Value completion = std::move(saved.completion);
  ControlStacks control = std::move(saved.control);
  uint64_t resume_pc = saved.resume_pc;
  Rc<CodeVec> saved_program = std::exchange(vm.nested_program, std::move(saved.code));
  free_suspended_entry(vm, frame_id);
  // The frame settles its own promise; the run's result is not used.
  (void)vm.run(code, resume_pc, std::move(frames), std::move(env), std::move(stack), std::move(completion),
               std::move(throw_at_entry), std::move(control));
  vm.nested_program = std::move(saved_program);
}

}  // namespace js
