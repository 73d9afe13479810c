// Letting a realm settle: the bounded waits for work left on other threads
// (fetches, workers, sockets), the page's settle rounds, and the loop a one-shot
// evaluation runs until nothing is queued. Every wait reads the realm's wait
// clock, so tests move time by hand.
#include "builtins/dom_hooks.h"
#include "js/event_loop.h"
#include "js/vm.h"
#include "js/wait_host.h"

namespace js {

namespace {

constexpr uint64_t kFetchWaitPassMs = 3;
constexpr uint64_t kWorkerWaitPassMs = 4;
constexpr int kPageSettleRounds = 8;
constexpr size_t kSettleBusyDrainLimit = 10;

WaitHost& wait_clock_of(Vm& vm) { return vm.wait_host ? *vm.wait_host : process_wait_host(); }

void deliver_and_run_timers(Vm& vm) {
  run_host_events_and_jobs(vm);
  (void)run_due_timers(vm);
}

size_t outstanding_fetches() {
  FetchHost* fetch = event_hosts().fetch;
  return fetch ? fetch->outstanding() : 0;
}

// The custom-element reactions DOM changes queued; whether any ran.
bool run_element_reactions(Vm& vm) {
  const DomHooks* hooks = dom_hooks();
  return hooks && hooks->reactions && hooks->reactions(vm);
}

size_t live_workers() {
  WorkerHost* worker = event_hosts().worker;
  return worker ? worker->live_workers() : 0;
}

}  // namespace

void wait_for_fetches(Vm& vm) {
  WaitHost& clock = wait_clock_of(vm);
  const uint64_t end = clock.now_ms() + kFetchWaitBudgetMs;
  while (outstanding_fetches() > 0 && clock.now_ms() < end) {
    deliver_and_run_timers(vm);
    if (outstanding_fetches() > 0) clock.sleep_ms(kFetchWaitPassMs);
  }
  deliver_and_run_timers(vm);
}

namespace {

// Passes while `live` threads remain, until none is `busy` and their
// `activity` has not moved for `quiet_ms`, they end, or kWorkerWaitBudgetMs
// pass. Quiet alone is not enough: a thread not yet scheduled on a loaded
// machine is silent but still owes its report.
template <class Live, class Activity, class Busy>
void wait_for_thread_reports(Vm& vm, Live live, Activity activity, Busy busy, uint64_t quiet_ms) {
  if (live() == 0) return;
  WaitHost& clock = wait_clock_of(vm);
  const uint64_t start = clock.now_ms();
  uint64_t last_activity = start;
  for (;;) {
    const uint64_t before = activity();
    deliver_and_run_timers(vm);
    const uint64_t now = clock.now_ms();
    if (activity() != before) last_activity = now;
    else if (now - last_activity >= quiet_ms && !busy()) break;
    if (now - start >= kWorkerWaitBudgetMs) break;
    if (live() == 0) break;
    clock.sleep_ms(kWorkerWaitPassMs);
  }
  deliver_and_run_timers(vm);
}

size_t live_sockets() {
  WebSocketHost* socket = event_hosts().websocket;
  return socket ? socket->live_sockets() : 0;
}

}  // namespace

void wait_for_workers(Vm& vm) {
  WorkerHost* worker = event_hosts().worker;
  if (!worker) return;
  wait_for_thread_reports(
      vm, [worker] { return worker->live_workers(); }, [worker] { return worker->message_counter(); },
      [worker] { return worker->busy_workers() > 0; }, kWorkerQuietMs);
}

void wait_for_sockets(Vm& vm) {
  WebSocketHost* socket = event_hosts().websocket;
  if (!socket) return;
  wait_for_thread_reports(
      vm, [socket] { return socket->live_sockets(); }, [socket] { return socket->event_counter(); },
      [] { return false; }, kWorkerQuietMs);
}

void run_until_idle(Vm& vm) {
  deliver_and_run_timers(vm);
  for (int round = 0;; ++round) {
    const size_t fetches_before = outstanding_fetches();
    wait_for_fetches(vm);
    const size_t threads_before = live_workers() + live_sockets();
    wait_for_workers(vm);
    wait_for_sockets(vm);
    const bool reacted = run_element_reactions(vm);
    if (outstanding_fetches() > 0) {
      if (round + 1 >= kPageSettleRounds) break;
    } else if ((fetches_before == 0 && threads_before == 0 && live_workers() + live_sockets() == 0 && !reacted) ||
               round + 1 >= kPageSettleRounds) {
      break;
    }
    deliver_and_run_timers(vm);
  }
  deliver_and_run_timers(vm);
}

bool settle_event_loop(Vm& vm, size_t timer_limit) {
  size_t ran = 0;
  // Drains that stopped at their share with jobs still queued: a job chain
  // that never ends is given up after ten more shares.
  size_t busy_drains = 0;
  for (;;) {
    run_host_events_and_jobs(vm);
    if (!vm.jobs.empty()) {
      if (++busy_drains > kSettleBusyDrainLimit) return false;
      continue;
    }
    if (!has_queued_timers(vm)) return true;
    if (ran >= timer_limit) return false;
    ran += run_due_timers(vm);
  }
}

}  // namespace js
