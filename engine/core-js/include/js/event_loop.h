#pragma once
// The event loop beyond the job queue: timers on a virtual time line, the
// host sources the drain delivers one event at a time (each behind a narrow
// interface a platform layer or a test fills), the waits for fetches and
// workers, and the loops that let a realm settle.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// ---- timers ----

// One call of run_due_timers runs at most this many callbacks; the rest stay
// queued for the next call.
inline constexpr size_t kTimerCallbacksPerRun = 1000;
// A settle loop (the shell, a fresh realm) gives up after this many timer
// callbacks with "event loop did not settle".
inline constexpr size_t kSettleTimerCallbackLimit = 100'000;

// A realm holds at most this many timers at once; scheduling one more throws
// "RangeError: too many timers".
inline constexpr size_t kMaxPendingTimers = 100'000;

// The core of setTimeout (repeat false) and setInterval (repeat true): the
// callback, the delay and the callback's arguments as script passed them;
// the new timer's id. Placed at the running timer's position plus the delay.
uint64_t schedule_timer(Vm& vm, const Value* args, size_t argc, bool repeat);
// requestAnimationFrame and requestIdleCallback: the frame clock moves 16 ms
// on and the callback is queued there with the frame time as its argument.
uint64_t schedule_animation_frame(Vm& vm, const Value& callback);
// clearTimeout and its kin: the timer with that id, queued or running, never
// runs again. An unknown id changes nothing.
void clear_timer(Vm& vm, uint64_t id);
// Runs the timers in order of (position, id), draining jobs and host events
// after each callback; at most `limit` per call. The number run.
size_t run_due_timers(Vm& vm, size_t limit = kTimerCallbacksPerRun);
bool has_queued_timers(const Vm& vm);
// Ids of the thread's timers come from one counter and are never reused.
uint64_t peek_next_timer_id();

// The timer and microtask natives the realm's global table binds.
Completion native_set_timeout(const Value& self, const Value* args, size_t argc);
Completion native_set_interval(const Value& self, const Value* args, size_t argc);
Completion native_animation_frame(const Value& self, const Value* args, size_t argc);
Completion native_clear_timer(const Value& self, const Value* args, size_t argc);
Completion native_queue_microtask(const Value& self, const Value* args, size_t argc);
Completion native_report_error(const Value& self, const Value* args, size_t argc);

// ---- host sources ----

// A load that finished on the fetch host: its promise settles with the result.
struct FinishedFetch {
  Value promise;
  bool ok = true;
  Value result;
};
struct FetchHost {
  virtual ~FetchHost() = default;
  virtual size_t outstanding() = 0;
  virtual std::optional<FinishedFetch> poll() = 0;
  // What poll would deliver next, delivered only when it is a fetch()
  // promise's completion; else none, and nothing is taken.
  virtual std::optional<FinishedFetch> poll_promise_completion() { return std::nullopt; }
};
// Hands a finished load to script: its promise settles.
void complete_fetch(const FinishedFetch& done);

// kind: 0 open, 1 message (text, or bytes when `binary`), 2 error, 3 close
// (with its close code, whether the close was clean and the reason in
// `payload`).
struct SocketEvent {
  uint64_t socket = 0;
  uint8_t kind = 0;
  std::string payload;
  uint16_t code = 1000;
  bool was_clean = true;
  bool binary = false;
  uint64_t sent = 0;  // message bytes the thread had written when it reported
};
struct WebSocketHost {
  virtual ~WebSocketHost() = default;
  virtual std::optional<SocketEvent> poll_event() = 0;
  virtual void remove(uint64_t socket) = 0;
  // Sockets not yet closed, and a count that changes whenever one reports.
  virtual size_t live_sockets() { return 0; }
  virtual uint64_t event_counter() { return 0; }
};

// kind: 0 message (the JSON text of the posted value), 1 error, 2 the
// worker's thread has ended.
struct WorkerEvent {
  uint64_t worker = 0;
  uint8_t kind = 0;
  std::string payload;
};
struct WorkerHost {
  virtual ~WorkerHost() = default;
  virtual std::optional<WorkerEvent> poll_message() = 0;
  virtual void remove(uint64_t worker) = 0;
  virtual size_t live_workers() = 0;
  // Changes whenever traffic from a worker is received.
  virtual uint64_t message_counter() = 0;
  // Live workers still running their script or holding posted messages they
  // have not handled: their reports are still to come, however long the
  // thread takes to be scheduled.
  virtual size_t busy_workers() { return 0; }
};

struct PortMessage {
  Value port;  // a MessagePort, or the node wrapper a window message goes to
  Value data;  // already cloned when it was posted
  Value source;
  std::string origin;
};
struct MessagePortHost {
  virtual ~MessagePortHost() = default;
  virtual std::optional<PortMessage> poll() = 0;
};

// A media-source event: the SourceBuffer or MediaSource object and the name.
struct MediaSourceEvent {
  Value target;
  std::string name;
};
struct MediaSourceHost {
  virtual ~MediaSourceHost() = default;
  virtual std::optional<MediaSourceEvent> poll_event() = 0;
  // Runs before the event's handlers (the buffer's state after an update).
  virtual void on_update_end(const Value& target, std::string_view name) = 0;
};

// What the drain needs of the media elements and the observers.
struct MediaElementHost {
  virtual ~MediaElementHost() = default;
  virtual void clear_seeking(size_t node) = 0;
};
struct ObserverEntryHost {
  virtual ~ObserverEntryHost() = default;
  // A resize entry when kind is "ro", else an intersection entry.
  virtual Value make_entry(std::string_view kind, const Value& target) = 0;
};

// The thread's hosts; a missing one has nothing to deliver.
struct EventHosts {
  FetchHost* fetch = nullptr;
  WebSocketHost* websocket = nullptr;
  WorkerHost* worker = nullptr;
  MessagePortHost* message_port = nullptr;
  MediaSourceHost* media_source = nullptr;
  MediaElementHost* media_element = nullptr;
  ObserverEntryHost* observer_entries = nullptr;
};
void set_event_hosts(const EventHosts& hosts);
const EventHosts& event_hosts();
// Makes `host` the thread's source in `slot` unless it already is.
template <class Host>
void install_event_host(Host* EventHosts::*slot, Host* host) {
  if (event_hosts().*slot == host) return;
  EventHosts hosts = event_hosts();
  hosts.*slot = host;
  set_event_hosts(hosts);
}

// The queues that natives of this thread fill for the drain.
// IndexedDB: kind 0 an open request (its onupgradeneeded runs first), 1 any
// other request, kIdbTask a function the IndexedDB object model runs as a task.
inline constexpr uint8_t kIdbTask = 2;
void queue_idb_result(Value request, uint8_t kind);
// A kIdbTask function that runs before every queued IndexedDB entry: right
// after the current task's jobs (the end of a transaction's active time).
void queue_idb_task_first(Value fn);
// A trusted, non-bubbling event named `name` at the node, in a later task
// (media element events, scroll events of script scrolls).
void queue_media_event(size_t node, std::string name);
void queue_observer_due(Value observer);
void queue_mutation_record(Value observer, Value record);
// Takes the records queued for `observer` (the same object) out of the
// mutation queue, in queueing order; the others stay.
std::vector<Value> take_mutation_records(const Value& observer);
// The script objects of the host's sockets and workers, by host id.
void register_websocket(uint64_t socket, Value object);
void register_worker(uint64_t worker, Value object);
// A terminated worker: its object gets none of its later events.
void unregister_worker(uint64_t worker);
// A page start empties the queues and registries (media events stay).
void reset_host_queues();

// Unhandled promise rejections (HTML §8.1.4.7, ECMA-262 §27.2.1.9
// HostPromiseRejectionTracker): a promise rejected with no handler is noted,
// and one that gets a handler after it was reported is noted again; at the
// end of the task the window hears "unhandledrejection" for each still
// without a handler, and "rejectionhandled" for each handled late.
void note_unhandled_rejection(const Value& promise);
void note_rejection_handled(const Value& promise);
void notify_rejected_promises(Vm& vm);
void reset_rejection_tracking();

// The drain delivers at most this many host events per call.
inline constexpr size_t kHostEventsPerDrain = 10'000;
// ...and at most this many rounds of intersection and resize observers.
inline constexpr size_t kObserverRoundsPerDrain = 16;
// The outermost drain starts its observer rounds afresh.
void begin_host_event_drain();
// Delivers one host event, the sources asked in their fixed order; false when
// none had one. The drain calls it whenever the job queue is empty.
bool deliver_one_host_event(Vm& vm);
// The drain's next host event, delivered from a run that serves reaction
// jobs once its queue is empty, when it is a fetch() promise's completion:
// true when one was delivered, as the drain would have delivered it there;
// false, with nothing taken, when the drain has to look itself.
bool deliver_fetch_completion_between_jobs(Vm& vm);
// Turns the queued mutation records into one callback job per observer;
// false when there were none.
bool queue_mutation_callbacks(Vm& vm);

// While it lives, the thread's host queues and hosts are set aside (a realm
// made for one evaluation beside a live page must neither take the page's
// events nor leave its own); what was queued meanwhile is dropped.
class HostQueuesAside {
 public:
  HostQueuesAside();
  ~HostQueuesAside();
  HostQueuesAside(const HostQueuesAside&) = delete;
  HostQueuesAside& operator=(const HostQueuesAside&) = delete;
  struct Saved;

 private:
  Saved* saved_;
};

// ---- waits and settling ----

inline constexpr uint64_t kFetchWaitBudgetMs = 8000;
inline constexpr uint64_t kWorkerWaitBudgetMs = 5000;
inline constexpr uint64_t kWorkerQuietMs = 60;
// Passes of drain and due timers while fetches are outstanding, 3 ms apart,
// for at most 8 seconds of the realm's wait clock; then one more pass.
void wait_for_fetches(Vm& vm);
// The same for live workers, 4 ms apart, until they fall quiet for 60 ms, end,
// or 5 seconds pass; nothing at all when no worker is alive.
void wait_for_workers(Vm& vm);
// The same for open sockets.
void wait_for_sockets(Vm& vm);
// A page's settle loop: drain and timers, then up to eight rounds of the
// waits with a drain and a timer pass between them.
void run_until_idle(Vm& vm);
// Jobs, host events and due timers until nothing is queued; false when the
// timers still had work after `timer_limit` callbacks, or jobs after ten
// more drains than the first.
bool settle_event_loop(Vm& vm, size_t timer_limit = kSettleTimerCallbackLimit);

}  // namespace js
