// Timers on a virtual time line: a delay is a position, not a wait, so every
// queued timer runs at once, in order of (position, id). A timer scheduled
// while another runs is placed at the running one's position plus its delay,
// so a chain of short timeouts stays behind a long one queued earlier; an
// interval comes back one period after its own position. The page's clock
// (Date.now(), performance.now()) is moved forward to a timer's due time
// before it runs, so a callback sees its delay pass as it would in real time.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/timer_queue.h"
#include "js/vm.h"
#include "js/wait_host.h"

namespace js {

namespace {

thread_local uint64_t t_next_timer_id = 1;

// The heap's order: the smallest (due, id) on top (a type, so the heap's
// steps compare inline).
struct TimerRunsLater {
  bool operator()(const Timer& a, const Timer& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.id > b.id;
  }
};
constexpr TimerRunsLater timer_runs_later{};

// A delay as script gave it, a Web IDL long (ECMA-262 §7.1.6 ToInt32: so
// 2^32 is 0), and one below 0 is 0 (HTML §8.6 timer initialization steps).
double timer_delay_of(const Value* args, size_t argc) {
  if (argc < 2) return 0;
  const double d = primitive_of(args[1]).to_number();
  if (!std::isfinite(d)) return 0;
  constexpr double kTwo32 = 4294967296.0;
  double m = std::fmod(std::trunc(d), kTwo32);
  if (m < 0) m += kTwo32;
  if (m >= kTwo32 / 2) m -= kTwo32;
  return m > 0 ? m : 0;
}

void push_timer(TimerQueue& q, Timer timer) {
  q.heap.push_back(std::move(timer));
  std::push_heap(q.heap.begin(), q.heap.end(), timer_runs_later);
}

// Cleared entries are dropped when they come up; once they are the larger
// part of a big heap it is rebuilt without them, so clearing many timers
// costs no more memory than queuing them did.
void compact_cleared_timers(TimerQueue& q) {
  if (q.dead < 1024 || q.dead * 2 < q.heap.size()) return;
  std::erase_if(q.heap, [&q](const Timer& t) { return !q.live.contains(t.id); });
  std::make_heap(q.heap.begin(), q.heap.end(), timer_runs_later);
  q.dead = 0;
}

// The delay of the next timer still live, dropping cleared ones off the top
// of the heap; none when it is empty.
std::optional<double> next_live_delay(TimerQueue& q) {
  while (!q.heap.empty() && !q.live.contains(q.heap.front().id)) {
    std::pop_heap(q.heap.begin(), q.heap.end(), timer_runs_later);
    q.heap.pop_back();
    if (q.dead > 0) --q.dead;
  }
  if (q.heap.empty()) return std::nullopt;
  return q.heap.front().delay;
}

// The next timer still live, out of the heap; none when it is empty. A
// timeout is done once taken (clearing its own id from its callback changes
// nothing); an interval stays live while it runs.
std::optional<Timer> take_next_timer(TimerQueue& q) {
  if (!next_live_delay(q)) return std::nullopt;
  std::pop_heap(q.heap.begin(), q.heap.end(), timer_runs_later);
  Timer t = std::move(q.heap.back());
  q.heap.pop_back();
  if (!t.repeat) q.live.erase(t.id);
  return t;
}

// While script fetches are in flight or sockets report, a timer with a
// positive delay waits for them on the wait clock (at most its delay, at
// most kFetchWaitBudgetMs: in real time a response that comes sooner than
// the timer's delay arrives first, so the page clock does not run past a
// load in flight; sockets only until they fall quiet for kWorkerQuietMs),
// delivering what arrives. A worker still running its script
// or a posted message is waited for as long as the delay would have let it
// run (at most kWorkerWaitBudgetMs): in real time it would have reported
// before the timer fired.
void wait_for_loads_before(Vm& vm, double delay) {
  FetchHost* fetch = event_hosts().fetch;
  WebSocketHost* sockets = event_hosts().websocket;
  WorkerHost* workers = event_hosts().worker;
  auto fetching = [&] { return fetch && fetch->outstanding() > 0; };
  auto sockets_live = [&] { return sockets && sockets->live_sockets() > 0; };
  auto workers_busy = [&] { return workers && workers->busy_workers() > 0; };
  if (!(delay > 0) || (!fetching() && !sockets_live() && !workers_busy())) return;
  WaitHost& clock = vm.wait_host ? *vm.wait_host : process_wait_host();
  const double whole = std::trunc(delay);
  const uint64_t start = clock.now_ms();
  const uint64_t load_deadline = start + static_cast<uint64_t>(std::min(whole, double(kFetchWaitBudgetMs)));
  const uint64_t worker_deadline = start + static_cast<uint64_t>(std::min(whole, double(kWorkerWaitBudgetMs)));
  uint64_t last_socket_event = start;
  uint64_t socket_events = sockets ? sockets->event_counter() : 0;
  for (;;) {
    const uint64_t now = clock.now_ms();
    if (sockets && sockets->event_counter() != socket_events) {
      socket_events = sockets->event_counter();
      last_socket_event = now;
    }
    const bool socket_wait = now < load_deadline && sockets_live() && now - last_socket_event < kWorkerQuietMs;
    const bool fetch_wait = now < load_deadline && fetching();
    const bool worker_wait = now < worker_deadline && workers_busy();
    if (!fetch_wait && !socket_wait && !worker_wait) break;
    if (fetch)
      if (std::optional<FinishedFetch> done = fetch->poll()) {
        complete_fetch(*done);
        run_host_events_and_jobs(vm);
        continue;
      }
    const uint64_t socket_before = sockets ? sockets->event_counter() : 0;
    const uint64_t worker_before = workers ? workers->message_counter() : 0;
    if (socket_wait || worker_wait) run_host_events_and_jobs(vm);
    const bool moved = (sockets && sockets->event_counter() != socket_before) ||
                       (workers && workers->message_counter() != worker_before);
    if (!moved) clock.sleep_ms(2);
  }
  // What the last report carried (a worker's error as it fell idle) comes
  // before the timer.
  run_host_events_and_jobs(vm);
}

uint64_t timer_id_of(const Value& v) {
  double d = primitive_of(v).to_number();
  if (!(d > 0)) return 0;
  return d < 1.8446744073709552e19 ? static_cast<uint64_t>(d) : ~uint64_t{0};
}

}  // namespace

uint64_t peek_next_timer_id() { return t_next_timer_id; }

uint64_t schedule_timer(Vm& vm, const Value* args, size_t argc, bool repeat) {
  TimerQueue& q = vm.timer_queue;
  Timer t;
  t.callback = arg_at(args, argc, 0);
  t.delay = timer_delay_of(args, argc);
  if (argc > 2) t.args.assign(args + 2, args + argc);
  t.id = t_next_timer_id++;
  t.due = q.now + t.delay;
  t.clock_due = performance_now_ms() + t.delay;
  t.period = std::max(t.delay, 1.0);
  t.repeat = repeat;
  const uint64_t id = t.id;
  q.live.insert(id);
  push_timer(q, std::move(t));
  return id;
}

uint64_t schedule_animation_frame(Vm& vm, const Value& callback) {
  TimerQueue& q = vm.timer_queue;
  q.frame_clock += 16;
  Timer t;
  t.callback = callback;
  t.args.push_back(Value::number(q.frame_clock));
  t.id = t_next_timer_id++;
  t.due = q.frame_clock;
  t.delay = q.frame_clock;
  t.period = 1;
  const uint64_t id = t.id;
  q.live.insert(id);
  push_timer(q, std::move(t));
  return id;
}

void clear_timer(Vm& vm, uint64_t id) {
  TimerQueue& q = vm.timer_queue;
  if (q.live.erase(id) == 0) return;
  ++q.dead;
  compact_cleared_timers(q);
}

bool has_queued_timers(const Vm& vm) { return !vm.timer_queue.live.empty(); }

namespace {

// A function handler is called with the timer's arguments; a text handler
// runs at the global scope. What either throws is reported as uncaught
// (HTML §8.1.7.3 "report the exception").
void run_timer_handler(Vm& vm, const Timer& t) {
  Completion c = t.callback.is_str() ? run_text_in_realm(vm, t.callback.str())
                                     : call_function(vm, t.callback, Value(), t.args.data(), t.args.size());
  if (c.thrown) push_console_line(4, uncaught_summary(c.value));
}

}  // namespace

size_t run_due_timers(Vm& vm, size_t limit) {
  Vm* saved_vm = exchange_current_vm(&vm);
  TimerQueue& q = vm.timer_queue;
  // A run nested in a callback (a blocking await) keeps its caller's position.
  const double enclosing_now = q.now;
  size_t ran = 0;
  while (ran < limit) {
    // The wait comes before the timer is taken: what arrives meanwhile came
    // first in real time, and a timer its handlers queue at an earlier
    // position runs before this one.
    std::optional<double> delay = next_live_delay(q);
    if (!delay) break;
    wait_for_loads_before(vm, *delay);
    std::optional<Timer> next = take_next_timer(q);
    if (!next) break;
    Timer t = std::move(*next);
    ++ran;
    q.now = t.due;
    advance_page_clock_to(t.clock_due);
    // Each callback is a turn of its own with a fresh step budget, unless it
    // runs inside a turn that is still under way.
    if (!vm.running && vm.drain_depth == 0) vm.steps = 0;
    run_timer_handler(vm, t);
    run_host_events_and_jobs(vm);
    if (t.repeat && vm.timer_queue.live.contains(t.id)) {
      t.due += t.period;
      t.clock_due = std::max(t.clock_due + t.period, performance_now_ms());
      push_timer(q, std::move(t));
    }
  }
  q.now = enclosing_now;
  exchange_current_vm(saved_vm);
  return ran;
}

namespace {

// A page cannot queue timers without bound: past the cap the scheduling
// native throws and nothing is queued.
bool timer_queue_full(const Vm& vm) { return vm.timer_queue.live.size() >= kMaxPendingTimers; }

// HTML §8.6 timer initialization steps: a handler that is no function is
// taken as its text now (an object through its own toString), and run as a
// classic script when due. setTimeout never throws: a toString that throws
// leaves the text the engine gives the object without running script.
Value handler_text(Vm& vm, const Value& handler) {
  if (!handler.is_object() && !handler.is_array()) return Value::from_string(handler.to_string());
  Completion primitive = to_primitive(vm, handler, "string");
  return Value::from_string(primitive.thrown ? handler.to_string() : primitive.value.to_string());
}

Completion schedule_timer_native(const Value* args, size_t argc, bool repeat) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value::number(0));
  if (timer_queue_full(*vm)) return throw_error("RangeError: too many timers");
  std::vector<Value> with_text;
  if (argc > 0 && !is_callable(args[0])) {
    with_text.assign(args, args + argc);
    with_text[0] = handler_text(*vm, args[0]);
    args = with_text.data();
  }
  return Completion::normal(Value::number(static_cast<double>(schedule_timer(*vm, args, argc, repeat))));
}

}  // namespace

Completion native_set_timeout(const Value&, const Value* args, size_t argc) {
  return schedule_timer_native(args, argc, false);
}
Completion native_set_interval(const Value&, const Value* args, size_t argc) {
  return schedule_timer_native(args, argc, true);
}
Completion native_animation_frame(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value::number(0));
  if (timer_queue_full(*vm)) return throw_error("RangeError: too many timers");
  return Completion::normal(Value::number(static_cast<double>(schedule_animation_frame(*vm, arg_at(args, argc, 0)))));
}
Completion native_clear_timer(const Value&, const Value* args, size_t argc) {
  if (Vm* vm = current_vm(); vm && argc) clear_timer(*vm, timer_id_of(args[0]));
  return Completion::normal(Value());
}
namespace {

// The job of queueMicrotask (HTML §8.7): the callback called with no
// arguments, an exception reported as an uncaught one is.
Completion run_microtask_callback(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm || argc == 0) return Completion::normal(Value());
  if (Completion c = call_function(*vm, args[0], Value(), nullptr, 0); c.thrown)
    push_console_line(4, uncaught_summary(c.value));
  return Completion::normal(Value());
}

}  // namespace

Completion native_queue_microtask(const Value&, const Value* args, size_t argc) {
  if (argc == 0 || !is_callable(args[0])) return throw_error("TypeError: queueMicrotask: the argument is not a function");
  if (Vm* vm = current_vm())
    queue_reaction_job(*vm, Value::new_native(run_microtask_callback), args[0], new_promise(0, Value()));
  return Completion::normal(Value());
}
// HTML §8.1.6.2 "report an exception": the error's line on the console, as an
// uncaught one would give it; the caller goes on.
Completion native_report_error(const Value&, const Value* args, size_t argc) {
  push_console_line(4, uncaught_summary(arg_at(args, argc, 0)));
  return Completion::normal(Value());
}

}  // namespace js
