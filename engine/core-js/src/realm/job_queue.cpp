// The per-realm job queue: promise reactions and the resumption of
// suspended async frames, run first in first out by the drain, which takes
// one host event whenever the queue is empty, so every handler's reactions
// run before the next handler.
#include <utility>

#include "builtins/dom_hooks.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/jit.h"
#include "js/object.h"
#include "js/promise_record.h"
#include "js/vm.h"
#include "js/weak_holds.h"
#include "js/web_storage.h"
#include "interp/debugger_hook.h"

namespace js {

// The async-resumption step (interp/async_frames.cpp).
void resume_suspended_frame(Vm& vm, uint64_t frame_id, Value value, bool is_reject);

namespace {

constexpr size_t kJobsPerDrain = 100'000;

struct VmTurn {
  Vm* saved;
  explicit VmTurn(Vm& vm) : saved(exchange_current_vm(&vm)) {}
  ~VmTurn() { exchange_current_vm(saved); }
};

// Keeps a pending promise without reactions that nothing but `promise`
// holds for a later new_promise, taking it from `promise`; false, with
// `promise` untouched, for any other. Inline: a then's result comes here at
// the end of every job of a chain.
[[gnu::always_inline]] inline bool keep_spare_promise(Vm& vm, Value& promise) {
  if (vm.spare_promises.full() || !is_sole_held_fresh_promise(promise)) return false;
  PromiseRecord& r = *promise.props()->promise;
  if (r.state != PromiseRecord::Pending || r.adopting || r.has_first || !r.more.empty()) return false;
  r.result = Value();
  vm.spare_promises.put(std::move(promise));
  return true;
}

// A job's outcome goes to its result. A then's own result promise that
// nothing but the job holds (no other reference, weak or strong, and no
// reaction) is only let go on a fulfilment by a value that is no object:
// settling it could never be seen, and adopting needs an object. It is
// kept for the next promise made.
[[gnu::always_inline]] inline void settle_job_result(Vm& vm, Value& result, bool fulfilled, const Value& outcome) {
  if (fulfilled && !outcome.is_object() && keep_spare_promise(vm, result)) return;
  settle_reaction_result(vm, result, fulfilled, outcome);
}

}  // namespace

uint64_t frame_id_of(double n) {
  if (!(n > 0)) return 0;
  return n < 1.8446744073709552e19 ? static_cast<uint64_t>(n) : ~uint64_t{0};
}

void queue_reaction_job(Vm& vm, Value callee, Value argument, Value result) {
  vm.jobs.emplace_back(std::move(callee), std::move(argument), std::move(result));
}

void make_async_resume_handlers(Vm& vm, uint64_t frame_id, Value value, bool is_reject) {
  // The largest id names no frame; it is queued as the record it stands for.
  if (frame_id == Job::kNotAResumption) {
    Value record = Value::object_from_pairs({{"__resume_id__", Value::number(static_cast<double>(frame_id))},
                                             {"__resume_reject__", Value::boolean(is_reject)}});
    vm.jobs.emplace_back(std::move(record), std::move(value), Value());
    return;
  }
  vm.jobs.emplace_back(Value(), std::move(value), Value(), frame_id, is_reject);
}

void enqueue_microtask_call(Vm& vm, Value callback, Value argument) {
  if (!is_callable(callback)) return;
  queue_reaction_job(vm, std::move(callback), std::move(argument), new_promise(0, Value()));
}

bool run_one_job(Vm& vm) {
  if (vm.jobs.empty()) return false;
  Job job = std::move(vm.jobs.front());
  vm.jobs.pop_front();
  if (job.resume_id != Job::kNotAResumption) {
    resume_suspended_frame(vm, job.resume_id, std::move(job.argument), job.resume_reject);
    return true;
  }
  // A script handler, the common reaction, needs none of these checks.
  if (!job.callee.is_function()) {
    if (job.callee.is_object()) {
      if (auto id = get_own(job.callee, "__resume_id__"); id && id->is_number()) {
        bool reject = get_own(job.callee, "__resume_reject__").value_or(Value()).to_boolean();
        resume_suspended_frame(vm, frame_id_of(id->as_number()), std::move(job.argument), reject);
        return true;
      }
    }
    if (!is_callable(job.callee)) {
      settle_job_result(vm, job.result, true, job.argument);
      return true;
    }
  }
  if (job.callee.is_function()) {
    // The handler's run goes on to the jobs queued after it while it can.
    JobBatch batch{std::move(job.callee), std::move(job.result)};
    Completion c = call_reaction_handler(vm, batch, job.argument);
    if (!batch.settled) settle_job_result(vm, batch.result, !c.thrown, c.value);
    return true;
  }
  Completion c = call_function(vm, job.callee, Value(), &job.argument, 1);
  settle_job_result(vm, job.result, !c.thrown, c.value);
  return true;
}

bool take_next_batched_job(Vm& vm, JobBatch& batch, bool fulfilled, Value outcome, Value& argument) {
  settle_job_result(vm, batch.result, fulfilled, outcome);
  batch.settled = true;
  for (;;) {
    // The drain counts the job that just ended once it returns; another
    // runs here only where the drain would have let it, counted here.
    if (vm.drain_jobs_left < 2) return false;
    // HTML §8.1.7.3: with the queue empty the checkpoint is over and the
    // next task runs. A finished fetch() that would be that task is taken
    // here, and the reactions it queues are served as any others.
    if (vm.jobs.empty()) {
      if (!deliver_fetch_completion_between_jobs(vm)) return false;
      continue;
    }
    Job& next = vm.jobs.front();
    if (next.resume_id != Job::kNotAResumption || !next.callee.is_function()) return false;
    FnDef* def = next.callee.fn_def();
    if (def->is_generator || def->is_async || def->realm != vm.realm_id || debugger_hook_armed()) return false;
    // The same code vector, named the same way: functions the job makes
    // take the running program as theirs.
    const Rc<CodeVec>& code = def->code ? def->code : vm.main_code;
    if (code.get() != batch.code || def->code.get() != vm.nested_program.get()) return false;
    --vm.drain_jobs_left;
    // The hot-function tier first, as a call from the queue has it; the job
    // leaves the queue first, since what the tier runs may queue more.
    if (!def->is_arrow && !hot_tier_refused(*def)) {
      Job job = std::move(next);
      vm.jobs.pop_front();
      FunctionOffer offer = jit_call_native_entry(vm, *code, *def, job.callee.fn_env(), &job.argument, 1);
      if (offer.handled) {
        settle_job_result(vm, job.result, true, offer.value);
        continue;
      }
      batch.settled = false;
      batch.callee = std::move(job.callee);
      batch.result = std::move(job.result);
      argument = std::move(job.argument);
      return true;
    }
    // Otherwise the job's values go straight from its slot to the batch,
    // the slot given back before what the batch held is let go.
    Value result = std::move(next.result);
    argument = std::move(next.argument);
    // A handler that queues itself (a chain of one function) is the batch's
    // callee already: the job's reference goes without the release path's
    // look at the cell, which the batch's own reference keeps alive and
    // whose last release later offers it to the cycle collector.
    if (next.callee.bits() == batch.callee.bits()) [[likely]]
      next.callee.drop_duplicate_of(batch.callee);
    else
      batch.callee = std::move(next.callee);
    vm.jobs.pop_front();
    batch.settled = false;
    batch.result = std::move(result);
    return true;
  }
}

void run_host_events_and_jobs(Vm& vm) {
  VmTurn turn(vm);
  // The step budget is one per turn: the outermost drain starts it afresh,
  // a drain nested in a running turn (a blocking await, a job's own wait)
  // keeps counting the turn's steps, so a loop that waits still stops.
  if (!vm.running && vm.drain_depth == 0) vm.steps = 0;
  if (vm.drain_depth == 0) begin_host_event_drain();
  // Reactions a change made outside script queued (input delivery) come first.
  after_builtin_call(vm);
  ++vm.drain_depth;
  // Bounded so a job that queues itself forever still ends the drain, and a
  // host that never runs dry (a worker posting without pause) still lets the
  // thread go on; what is left stays queued for the next drain. An error
  // inside a job does not change the script's result. A frame that goes on
  // in place of its resumption job takes that job's place.
  uint64_t enclosing_left = std::exchange(vm.drain_jobs_left, kJobsPerDrain);
  uint64_t enclosing_events_left = std::exchange(vm.drain_host_events_left, kHostEventsPerDrain);
  // The outermost drain starts after a job (the script) and runs each job
  // to its end: what WeakRefs kept through one may go (ECMA-262 §9.10.4).
  const bool outermost = vm.drain_depth == 1;
  if (outermost) clear_kept_objects();
  for (;;) {
    if (outermost) queue_finalization_cleanups(vm);
    if (!vm.jobs.empty()) {
      if (vm.drain_jobs_left == 0) break;
      (void)run_one_job(vm);
      if (vm.drain_jobs_left > 0) --vm.drain_jobs_left;
      if (outermost) clear_kept_objects();
      continue;
    }
    // Mutation records become callback jobs; host sources wait for the next pass.
    if (queue_mutation_callbacks(vm)) {
      if (vm.jobs.empty()) break;
      continue;
    }
    if (vm.drain_host_events_left == 0 || !deliver_one_host_event(vm)) break;
    --vm.drain_host_events_left;
  }
  vm.drain_jobs_left = enclosing_left;
  vm.drain_host_events_left = enclosing_events_left;
  --vm.drain_depth;
  // What the pass changed in localStorage reaches the host once.
  flush_local_storage();
  // The task's jobs are done: the rejections still without a handler are told.
  if (vm.drain_depth == 0) notify_rejected_promises(vm);
}

}  // namespace js
