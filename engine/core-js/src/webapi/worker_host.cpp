// Dedicated workers: the thread that runs one worker's realm, and the
// script thread's worker host that holds the page's ends of its channels.
#include <chrono>
#include <memory>

#include "base/thread.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "webapi/thread_registry.h"

namespace js {

namespace {

// Between commands the worker thread waits this long at a time.
constexpr std::chrono::milliseconds kWorkerCommandWait{200};

class PageWorkerHost final : public WorkerHost {
 public:
  ThreadRegistry<WorkerEvent> registry;
  uint64_t activity = 0;
  uint64_t next_id = 1;

  std::optional<WorkerEvent> poll_message() override {
    std::optional<WorkerEvent> e = registry.poll();
    if (e) ++activity;
    return e;
  }
  void remove(uint64_t worker) override { registry.remove(worker); }
  size_t live_workers() override { return registry.count(); }
  uint64_t message_counter() override { return activity; }
};

thread_local PageWorkerHost t_workers;

// Spawning installs the host among the thread's event hosts; the other
// operations only reach the thread's registry.
PageWorkerHost& worker_host() {
  install_event_host<WorkerHost>(&EventHosts::worker, &t_workers);
  return t_workers;
}

WorkerEvent worker_event(uint64_t id, uint8_t kind, std::string payload = {}) { return {id, kind, std::move(payload)}; }

// Forwards what the script posted; false when the thread is to end (the
// page has gone, or has let too many events pile up: the worker is ended).
bool forward_outbox(uint64_t id, base::Sender<WorkerEvent>& events) {
  for (std::string& text : take_worker_outbox()) {
    if (events.queued() >= kMaxPendingWorkerEvents) {
      (void)events.send(worker_event(id, 1, "too many pending worker messages"));
      (void)events.send(worker_event(id, 2));
      return false;
    }
    if (events.send(worker_event(id, 0, std::move(text)))) return false;
  }
  return true;
}

void worker_thread_main(uint64_t id, std::string source, base::Receiver<ThreadCommand> commands,
                        base::Sender<WorkerEvent> events) {
  base::Result<std::unique_ptr<Vm>> realm = init_worker_global(source);
  if (!realm) {
    (void)events.send(worker_event(id, 1, realm.error()));
    (void)events.send(worker_event(id, 2));
    (void)take_worker_outbox();
    return;
  }
  for (;;) {
    if (!forward_outbox(id, events)) break;
    if (worker_close_requested()) {
      (void)events.send(worker_event(id, 2));
      break;
    }
    std::optional<ThreadCommand> command = commands.recv_for(kWorkerCommandWait);
    if (!command) {
      if (commands.disconnected()) break;  // the page has dropped its end
      continue;
    }
    if (!*command) {
      (void)events.send(worker_event(id, 2));
      break;
    }
    worker_deliver_message(**realm, **command);
  }
  end_worker_realm(std::move(*realm));
}

}  // namespace

uint64_t spawn_worker(std::string source) {
  PageWorkerHost& host = worker_host();
  const uint64_t id = host.next_id++;
  if (host.registry.count() >= kMaxWorkersPerPage) {
    host.registry.add(id, threadless_entry({worker_event(id, 1, "too many workers"), worker_event(id, 2)}));
    return id;
  }
  auto [commands, command_receiver] = base::make_channel<ThreadCommand>();
  auto [event_sender, events] = base::make_channel<WorkerEvent>();
  // The worker's script may recurse as deep as a page's: it gets an engine
  // thread's stack.
  struct Start {
    std::string source;
    base::Receiver<ThreadCommand> commands;
    base::Sender<WorkerEvent> events;
  };
  auto start = std::make_shared<Start>(Start{std::move(source), std::move(command_receiver), std::move(event_sender)});
  if (!base::spawn_detached_with_stack(base::kEngineThreadStack, [id, start] {
        worker_thread_main(id, std::move(start->source), std::move(start->commands), std::move(start->events));
      })) {
    host.registry.add(id, threadless_entry({worker_event(id, 1, "no thread"), worker_event(id, 2)}));
    return id;
  }
  host.registry.add(id, {std::move(commands), std::move(events), nullptr});
  return id;
}

void worker_host_post_to_worker(uint64_t id, std::string text) { t_workers.registry.command(id, std::move(text)); }
void worker_host_terminate(uint64_t id) { t_workers.registry.command(id, std::nullopt); }
void worker_host_remove(uint64_t id) { t_workers.registry.remove(id); }
void worker_host_reset() { t_workers.registry.reset(); }
std::optional<WorkerEvent> worker_host_poll_message() { return t_workers.poll_message(); }
size_t worker_host_count() { return t_workers.registry.count(); }
size_t worker_host_pending_events(uint64_t id) { return t_workers.registry.pending_events(id); }
uint64_t worker_host_activity() { return t_workers.activity; }

}  // namespace js
