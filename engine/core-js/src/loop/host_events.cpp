// Host events: what native APIs and background threads leave for script,
// handed to its handlers one event at a time by the drain. The sources are
// asked in one fixed order: IndexedDB results, WebSocket events, worker
// messages, finished fetches, media-source events, message-port messages,
// media-element events, then intersection and resize observers.
#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/thread_cell.h"
#include "builtins/dom_hooks.h"
#include "dom/listener_registry.h"
#include "dom/object_event_targets.h"
#include "interp/debugger_hook.h"
#include "interp/member_access.h"
#include "js/child_frames.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/message_text.h"
#include "js/page_fetch.h"
#include "js/observers.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/buffers.h"
#include "js/script_threads.h"
#include "js/web_data.h"

namespace js {

struct IdbResult {
  Value request;
  uint8_t kind;
};
struct MediaElementEvent {
  size_t node;
  std::string name;
};

struct HostQueueState {
  EventHosts hosts;
  std::deque<IdbResult> idb_results;
  std::deque<MediaElementEvent> media_events;
  std::deque<Value> observers_due;
  // Observer delivery rounds of the current drain: a round is the observers
  // due when it began; those its callbacks queue belong to the next one.
  size_t observer_round_left = 0;
  size_t observer_rounds = 0;
  std::vector<std::pair<Value, Value>> mutation_records;
  std::vector<std::pair<uint64_t, Value>> websockets;
  std::vector<std::pair<uint64_t, Value>> workers;
};

namespace {

// The queues hold values: the collector's thread tables are touched first so
// that they outlive them when the thread ends.
base::ThreadCell<HostQueueState>& host_queue_cell() {
  (void)possible_root_count();
  thread_local base::ThreadCell<HostQueueState> state;
  return state;
}

// Only plain functions, arrows and natives are called as host handlers.
bool callable_for_host(const Value& v) {
  return v.is_heap_kind(HeapKind::Function) || v.is_heap_kind(HeapKind::Native);
}

void call_host_handler(Vm& vm, const Value& handler, const Value& self, const Value& event) {
  if (callable_for_host(handler)) (void)call_function(vm, handler, self, &event, 1);
}

// The listeners in `target`'s array `key`, as they are now: listeners added
// or removed by one of them do not change this delivery.
void call_listener_array(Vm& vm, const Value& target, std::string_view key, const Value& event) {
  Value list = get_member(target, key);
  if (!list.is_array()) return;
  std::vector<Value> snapshot = list.array_data()->items;
  for (const Value& listener : snapshot) call_host_handler(vm, listener, target, event);
}

template <class T>
std::optional<T> take_front(std::deque<T> HostQueueState::*queue) {
  auto state = host_queue_cell().borrow_mut();
  auto& q = (*state).*queue;
  if (q.empty()) return std::nullopt;
  T item = std::move(q.front());
  q.pop_front();
  return item;
}

std::optional<Value> registered_object(std::vector<std::pair<uint64_t, Value>> HostQueueState::*registry,
                                       uint64_t id) {
  auto state = host_queue_cell().borrow();
  for (const auto& [known, object] : (*state).*registry)
    if (known == id) return object;
  return std::nullopt;
}

void unregister(std::vector<std::pair<uint64_t, Value>> HostQueueState::*registry, uint64_t id) {
  std::vector<std::pair<uint64_t, Value>> removed;
  {
    auto state = host_queue_cell().borrow_mut();
    auto& list = (*state).*registry;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].first != id) continue;
      removed.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
  }
}

// A request is an event target of its own (IndexedDB §4.1): an open
// request first hears "upgradeneeded" (with the versions it was opened
// over), then every request "success", each through its listeners and
// then its on-handler; readyState turns "done" before either.
void deliver_idb_result(Vm& vm, const IdbResult& r) {
  if (r.kind == kIdbTask) {
    // The object model catches and reports what its listeners throw; a
    // throw of its own is the page's uncaught error.
    if (Completion c = call_function(vm, r.request, Value(), nullptr, 0); c.thrown)
      push_console_line(4, "Uncaught " + c.value.to_string());
    return;
  }
  if (r.request.is_object()) set_property(r.request, "readyState", Value::from_str("done"));
  if (r.kind == 0) {
    Value upgrade = make_event_object(
        "upgradeneeded", {{"oldVersion", get_member(r.request, "__idb_old_version")},
                          {"newVersion", get_member(get_member(r.request, "result"), "version")}});
    (void)dispatch_at_object(vm, r.request, upgrade, "onupgradeneeded");
  }
  Value event = make_event_object("success", {});
  (void)dispatch_at_object(vm, r.request, event, "onsuccess");
}

// WebSockets §3.3: a binary message is an ArrayBuffer when the socket's
// binaryType is "arraybuffer", else a Blob.
Value socket_message_data(const Value& socket, const SocketEvent& e) {
  if (!e.binary) return Value::from_str(e.payload);
  std::vector<uint8_t> bytes(e.payload.begin(), e.payload.end());
  if (websocket_wants_array_buffers(socket)) return array_buffer_from_bytes(std::move(bytes));
  return make_blob_object(std::move(bytes), "");
}

// The trusted event a socket event becomes (WebSockets §3.3, §4): a plain
// Event for open and error (the error keeps the thread's text as
// "message"), a MessageEvent from the socket's origin, a CloseEvent.
Value socket_event_object(const Value& socket, const SocketEvent& e) {
  switch (e.kind) {
    case 0: return make_event_object("open", {{"isTrusted", Value::boolean(true)}});
    case 1: return make_message_event(socket_message_data(socket, e), socket, websocket_origin(socket), Value::null());
    case 2:
      return make_event_object("error", {{"isTrusted", Value::boolean(true)}, {"message", Value::from_str(e.payload)}});
    default:
      return make_event_object("close", {{"isTrusted", Value::boolean(true)},
                                         event_interface_field(EventInterface::CloseEvent),
                                         {"wasClean", Value::boolean(e.was_clean)},
                                         {"code", Value::number(e.code)},
                                         {"reason", Value::from_str(e.was_clean ? e.payload : "")}});
  }
}

constexpr const char* kSocketHandlerNames[] = {"onopen", "onmessage", "onerror", "onclose"};

void deliver_socket_event(Vm& vm, const SocketEvent& e) {
  std::optional<Value> socket = registered_object(&HostQueueState::websockets, e.socket);
  if (!socket) return;
  // A socket closed while connecting never opens: its thread reports the
  // failure next.
  if (e.kind == 0 && websocket_ready_state(*socket) >= 2) return;
  // WebSockets §4: open moves the socket to OPEN; a failure and the close
  // after it to CLOSED before their events fire.
  if (e.kind != 1) set_websocket_ready_state(*socket, e.kind == 0 ? 1 : 3);
  note_websocket_bytes_sent(*socket, e.sent);
  Value event = socket_event_object(*socket, e);
  (void)dispatch_at_object(vm, *socket, event, kSocketHandlerNames[std::min<uint8_t>(e.kind, 3)]);
  if (e.kind >= 3) {
    unregister(&HostQueueState::websockets, e.socket);
    if (WebSocketHost* host = event_hosts().websocket) host->remove(e.socket);
  }
}

// HTML §10.2.5: a worker's uncaught error fires an ErrorEvent at its Worker
// object; one that no handler cancels is then reported as an error of the
// page itself, at the window. A script that failed to load stays the
// Worker object's alone.
void deliver_worker_error(Vm& vm, const Value& worker, const std::string& message) {
  // The file the error names is the script's response URL, which carries
  // no fragment (Fetch §2.2.6).
  const std::string filename(url_without_fragment(get_member(worker, "__script_url__").to_string()));
  Value event = make_error_event(message, filename, 0, 0, Value::null());
  set_property(event, "target", worker);
  set_property(event, "currentTarget", worker);
  Value handler = get_member(worker, "onerror");
  if (callable_for_host(handler)) {
    Completion c = call_function(vm, handler, worker, &event, 1);
    // The event handler processing algorithm: a false return cancels.
    if (!c.thrown && c.value.is_bool() && !c.value.as_bool()) (void)event_prevent_default(event, nullptr, 0);
  }
  call_listener_array(vm, worker, "__listeners_error", event);
  if (get_member(event, "defaultPrevented").to_boolean() || get_member(worker, "__load_failed__").to_boolean()) return;
  auto window = vm.globals.find("window");
  const DomHooks* hooks = dom_hooks();
  if (window == vm.globals.end() || !window->second.is_heap_kind(HeapKind::Dom) || !hooks) return;
  Value reported = make_error_event(message, filename, 0, 0, Value::null());
  (void)hooks->call(vm, IntrinsicId::DispatchEvent, window->second, &reported, 1);
}

void deliver_worker_event(Vm& vm, const WorkerEvent& e) {
  std::optional<Value> worker = registered_object(&HostQueueState::workers, e.worker);
  if (!worker) return;
  if (e.kind == 0) {
    Value event = make_message_event(read_message_text(e.payload), *worker, "", Value::null());
    call_host_handler(vm, get_member(*worker, "onmessage"), *worker, event);
    call_listener_array(vm, *worker, "__listeners_message", event);
  } else if (e.kind == 1) {
    deliver_worker_error(vm, *worker, e.payload);
  } else {
    unregister(&HostQueueState::workers, e.worker);
    if (WorkerHost* host = event_hosts().worker) host->remove(e.worker);
  }
}

void deliver_media_source_event(Vm& vm, const MediaSourceEvent& e, MediaSourceHost& host) {
  host.on_update_end(e.target, e.name);
  Value event = Value::object_from_pairs({{"type", Value::from_str(e.name)}, {"target", e.target}});
  call_host_handler(vm, get_member(e.target, "on" + e.name), e.target, event);
  call_listener_array(vm, e.target, "__listeners_" + e.name, event);
}

void deliver_port_message(Vm& vm, const PortMessage& m) {
  if (m.port.is_heap_kind(HeapKind::Dom)) {
    // A window's message (HTML §9.3.3 "window post message steps", the
    // queued task): a trusted MessageEvent dispatched at the window.
    Value event = make_message_event(m.data, Value::null(), m.origin, m.source);
    if (const DomHooks* hooks = dom_hooks()) (void)hooks->call(vm, IntrinsicId::DispatchEvent, m.port, &event, 1);
    return;
  }
  Value event = make_message_event(m.data, m.port, m.origin, m.source);
  call_host_handler(vm, get_member(m.port, "onmessage"), m.port, event);
  call_listener_array(vm, m.port, "__listeners_message", event);
}

// To the element's listeners and "on" handler for the event's name.
void deliver_media_element_event(Vm& vm, const MediaElementEvent& e) {
  if (e.name == "seeked")
    if (MediaElementHost* host = event_hosts().media_element) host->clear_seeking(e.node);
  auto document = vm.globals.find("document");
  if (document == vm.globals.end() || !document->second.is_heap_kind(HeapKind::Dom)) return;
  Value target = Value::new_dom_node(document->second.dom_document(), e.node);
  // HTML §8.1.8.1: a trusted event dispatched at the element, so its "on"
  // handler runs in its place among the listeners.
  if (const DomHooks* hooks = dom_hooks()) {
    Value event = make_event_object(e.name, {{"isTrusted", Value::boolean(true)}});
    (void)hooks->call(vm, IntrinsicId::DispatchEvent, target, &event, 1);
    return;
  }
  Value event = Value::object_from_pairs({{"type", Value::from_str(e.name)}, {"target", target}});
  for (const ListenerRegistration& entry : listener_snapshot())
    if (entry.node == e.node && entry.type == e.name &&
        (!entry.document || entry.document == document->second.dom_document().get()))
      call_host_handler(vm, entry.listener, target, event);
}

size_t node_id_of(const Value& v) { return v.is_heap_kind(HeapKind::Dom) ? v.dom_node() : 0; }

// The targets due that are still observed get one entry each and one call.
void deliver_observer(Vm& vm, const Value& observer) {
  std::string kind = get_member(observer, "__kind").to_string();
  std::unordered_set<size_t> observed;
  if (Value list = get_member(observer, "__observed"); list.is_array())
    for (const Value& node : list.array_data()->items) observed.insert(node_id_of(node));
  std::vector<Value> kept;
  if (Value pending = get_member(observer, "__pending"); pending.is_array()) {
    std::vector<Value> due = std::move(pending.array_data()->items);
    pending.array_data()->items.clear();
    for (Value& target : due)
      if (observed.contains(node_id_of(target)))
        kept.push_back(std::move(target));
  }
  if (kept.empty()) return;
  std::vector<Value> entries;
  ObserverEntryHost* host = event_hosts().observer_entries;
  for (const Value& target : kept)
    entries.push_back(host ? host->make_entry(kind, target) : make_observer_entry(observer, target));
  Value callback = get_member(observer, "__cb__");
  if (!callable_for_host(callback)) return;
  Value args[2] = {Value::new_array(std::move(entries)), observer};
  (void)call_function(vm, callback, observer, args, 2);
}

}  // namespace

void complete_fetch(const FinishedFetch& done) { settle_promise(done.promise, done.ok, done.result); }

void set_event_hosts(const EventHosts& hosts) { host_queue_cell().borrow_mut()->hosts = hosts; }

const EventHosts& event_hosts() {
  // The record's hosts are plain pointers, read without holding a borrow.
  return host_queue_cell().borrow()->hosts;
}

void queue_idb_result(Value request, uint8_t kind) {
  host_queue_cell().borrow_mut()->idb_results.push_back({std::move(request), kind});
}
void queue_idb_task_first(Value fn) {
  host_queue_cell().borrow_mut()->idb_results.push_front({std::move(fn), kIdbTask});
}
void queue_media_event(size_t node, std::string name) {
  host_queue_cell().borrow_mut()->media_events.push_back({node, std::move(name)});
}
void queue_observer_due(Value observer) { host_queue_cell().borrow_mut()->observers_due.push_back(std::move(observer)); }
void queue_mutation_record(Value observer, Value record) {
  host_queue_cell().borrow_mut()->mutation_records.emplace_back(std::move(observer), std::move(record));
}
std::vector<Value> take_mutation_records(const Value& observer) {
  std::vector<Value> taken;
  std::vector<std::pair<Value, Value>> kept;
  {
    auto state = host_queue_cell().borrow_mut();
    if (!observer.is_object()) return taken;
    for (auto& pair : state->mutation_records) {
      if (pair.first.is_object() && pair.first.cell() == observer.cell()) taken.push_back(std::move(pair.second));
      else kept.push_back(std::move(pair));
    }
    if (taken.empty()) return taken;
    std::swap(state->mutation_records, kept);
  }
  return taken;
}
void register_websocket(uint64_t socket, Value object) {
  host_queue_cell().borrow_mut()->websockets.emplace_back(socket, std::move(object));
}
void register_worker(uint64_t worker, Value object) {
  host_queue_cell().borrow_mut()->workers.emplace_back(worker, std::move(object));
}

void unregister_worker(uint64_t worker) { unregister(&HostQueueState::workers, worker); }

void reset_host_queues() {
  // What is dropped is released once the borrow has ended.
  HostQueueState dropped;
  {
    auto state = host_queue_cell().borrow_mut();
    std::swap(dropped.idb_results, state->idb_results);
    std::swap(dropped.observers_due, state->observers_due);
    std::swap(dropped.mutation_records, state->mutation_records);
    std::swap(dropped.websockets, state->websockets);
    std::swap(dropped.workers, state->workers);
  }
}

bool queue_mutation_callbacks(Vm& vm) {
  std::vector<std::pair<Value, Value>> pairs;
  {
    auto state = host_queue_cell().borrow_mut();
    if (state->mutation_records.empty()) return false;
    pairs = std::move(state->mutation_records);
    state->mutation_records.clear();
  }
  // Grouped by observer (the same object), in the order of each observer's
  // first record; every observer that is not an object shares one group.
  std::vector<std::pair<Value, std::vector<Value>>> groups;
  std::unordered_map<const HeapCell*, size_t> group_of;  // nullptr: the non-objects' group
  for (auto& [observer, record] : pairs) {
    const HeapCell* key = observer.is_object() ? observer.cell() : nullptr;
    auto [it, added] = group_of.try_emplace(key, groups.size());
    if (added) groups.push_back({observer, {}});
    groups[it->second].second.push_back(std::move(record));
  }
  for (auto& [observer, records] : groups) {
    Value callback = get_member(observer, "__cb__");
    if (!callable_for_host(callback)) continue;
    queue_reaction_job(vm, std::move(callback), Value::new_array(std::move(records)), new_promise(0, Value()));
  }
  return true;
}

namespace {

// Whether an observer may be delivered now: within the current round, or
// a new round below the drain's cap (the rest wait for the next drain, so a
// callback that resizes its own target cannot keep the loop busy).
bool start_observer_delivery() {
  auto state = host_queue_cell().borrow_mut();
  if (state->observers_due.empty()) return false;
  if (state->observer_round_left == 0) {
    if (state->observer_rounds >= kObserverRoundsPerDrain) return false;
    ++state->observer_rounds;
    state->observer_round_left = state->observers_due.size();
  }
  --state->observer_round_left;
  return true;
}

}  // namespace

bool deliver_one_host_event(Vm& vm) {
  if (auto r = take_front(&HostQueueState::idb_results)) {
    deliver_idb_result(vm, *r);
    return true;
  }
  const EventHosts hosts = event_hosts();
  if (hosts.websocket)
    if (auto e = hosts.websocket->poll_event()) {
      deliver_socket_event(vm, *e);
      return true;
    }
  if (hosts.worker)
    if (auto e = hosts.worker->poll_message()) {
      deliver_worker_event(vm, *e);
      return true;
    }
  if (hosts.fetch)
    if (auto f = hosts.fetch->poll()) {
      complete_fetch(*f);
      return true;
    }
  if (hosts.media_source)
    if (auto e = hosts.media_source->poll_event()) {
      deliver_media_source_event(vm, *e, *hosts.media_source);
      return true;
    }
  if (hosts.message_port)
    if (auto m = hosts.message_port->poll()) {
      deliver_port_message(vm, *m);
      return true;
    }
  if (auto e = take_front(&HostQueueState::media_events)) {
    deliver_media_element_event(vm, *e);
    return true;
  }
  if (start_observer_delivery())
    if (auto observer = take_front(&HostQueueState::observers_due)) {
      deliver_observer(vm, *observer);
      return true;
    }
  return run_one_frame_task(vm);
}

bool deliver_fetch_completion_between_jobs(Vm& vm) {
  // As the drain goes on with an empty queue: mutation records first, then
  // its host event budget, then the sources in their order, of which only
  // the IndexedDB queue, sockets and workers come before fetches (a source
  // that is not installed has nothing). The debugger sees each task begin
  // from the drain.
  if (vm.drain_host_events_left == 0 || debugger_hook_armed()) return false;
  const EventHosts& hosts = event_hosts();
  if (!hosts.fetch || hosts.websocket || hosts.worker) return false;
  {
    auto state = host_queue_cell().borrow();
    if (!state->idb_results.empty() || !state->mutation_records.empty()) return false;
  }
  // The job that ran before has ended: what the settlement runs (a "then"
  // a page put on Response.prototype) nests as deep as from the drain.
  --vm.native_depth;
  std::optional<FinishedFetch> done = hosts.fetch->poll_promise_completion();
  ++vm.native_depth;
  if (!done) return false;
  complete_fetch(*done);
  --vm.drain_host_events_left;
  return true;
}

void begin_host_event_drain() {
  auto state = host_queue_cell().borrow_mut();
  state->observer_round_left = 0;
  state->observer_rounds = 0;
}

struct HostQueuesAside::Saved {
  HostQueueState state;
};

HostQueuesAside::HostQueuesAside() : saved_(new Saved) {
  auto state = host_queue_cell().borrow_mut();
  std::swap(saved_->state, *state);
}

HostQueuesAside::~HostQueuesAside() {
  HostQueueState dropped;
  {
    auto state = host_queue_cell().borrow_mut();
    dropped = std::move(*state);
    *state = std::move(saved_->state);
  }
  delete saved_;
}

}  // namespace js
