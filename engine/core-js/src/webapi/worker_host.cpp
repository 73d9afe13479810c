// Dedicated workers: the thread that runs one worker's realm, and the
// script thread's worker host that holds the page's ends of its channels.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

#include "base/thread.h"
#include "js/event_objects.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "webapi/thread_registry.h"

namespace js {

namespace {

// Between commands the worker thread waits this long at a time.
constexpr std::chrono::milliseconds kWorkerCommandWait{200};

// What a worker has yet to handle, shared by its thread and the page: its
// script (counted from the spawn) and each posted message, until what they
// posted has been forwarded. A thread that has ended owes nothing, whatever
// was still queued for it.
struct WorkerProgress {
  std::atomic<int64_t> unfinished{1};
  std::atomic<bool> ended{false};
  bool busy() const { return !ended.load() && unfinished.load() > 0; }
};

class PageWorkerHost final : public WorkerHost {
 public:
  ThreadRegistry<WorkerEvent> registry;
  std::map<uint64_t, std::shared_ptr<WorkerProgress>> progress;
  uint64_t activity = 0;
  uint64_t next_id = 1;

  std::optional<WorkerEvent> poll_message() override {
    std::optional<WorkerEvent> e = registry.poll();
    if (e) ++activity;
    return e;
  }
  void remove(uint64_t worker) override {
    registry.remove(worker);
    progress.erase(worker);
  }
  size_t live_workers() override { return registry.count(); }
  uint64_t message_counter() override { return activity; }
  size_t busy_workers() override {
    size_t n = 0;
    for (const auto& [id, p] : progress) n += p->busy();
    return n;
  }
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
  auto forward = [&](uint8_t kind, std::vector<std::string> texts) {
    for (std::string& text : texts) {
      if (events.queued() >= kMaxPendingWorkerEvents) {
        (void)events.send(worker_event(id, 1, "too many pending worker messages"));
        (void)events.send(worker_event(id, 2));
        return false;
      }
      if (events.send(worker_event(id, kind, std::move(text)))) return false;
    }
    return true;
  };
  return forward(0, take_worker_outbox()) && forward(1, take_worker_errors());
}

// Marks the worker ended when its thread leaves, by any path.
struct EndsProgress {
  WorkerProgress& progress;
  ~EndsProgress() { progress.ended.store(true); }
};

// What the worker is started with.
struct WorkerStart {
  std::string source;
  std::string script_url;
  ScriptFetcher fetcher = nullptr;
};

void worker_thread_main(uint64_t id, WorkerStart start, base::Receiver<ThreadCommand> commands,
                        base::Sender<WorkerEvent> events, WorkerProgress& progress) {
  EndsProgress ends{progress};
  set_script_fetcher(start.fetcher);
  base::Result<std::unique_ptr<Vm>> realm = init_worker_global(start.source, start.script_url);
  if (!realm) {
    (void)events.send(worker_event(id, 1, realm.error()));
    (void)events.send(worker_event(id, 2));
    (void)take_worker_outbox();
    return;
  }
  // Each turn: what the script (or the message just handled) posted goes
  // out, and only then is that work counted done.
  for (;;) {
    if (!forward_outbox(id, events)) break;
    progress.unfinished.fetch_sub(1);
    if (worker_close_requested()) {
      (void)events.send(worker_event(id, 2));
      break;
    }
    std::optional<ThreadCommand> command;
    while (!command) {
      command = commands.recv_for(kWorkerCommandWait);
      if (!command && commands.disconnected()) break;  // the page has dropped its end
    }
    if (!command) break;
    if (!*command) {
      (void)events.send(worker_event(id, 2));
      break;
    }
    worker_deliver_message(**realm, **command);
  }
  end_worker_realm(std::move(*realm));
}

}  // namespace

uint64_t spawn_worker(std::string source, std::string script_url) {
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
    WorkerStart worker;
    base::Receiver<ThreadCommand> commands;
    base::Sender<WorkerEvent> events;
    std::shared_ptr<WorkerProgress> progress;
  };
  auto progress = std::make_shared<WorkerProgress>();
  auto start = std::make_shared<Start>(Start{WorkerStart{std::move(source), std::move(script_url), script_fetcher()},
                                             std::move(command_receiver), std::move(event_sender), progress});
  if (!base::spawn_detached_with_stack(base::kEngineThreadStack, [id, start] {
        worker_thread_main(id, std::move(start->worker), std::move(start->commands), std::move(start->events),
                           *start->progress);
      })) {
    host.registry.add(id, threadless_entry({worker_event(id, 1, "no thread"), worker_event(id, 2)}));
    return id;
  }
  host.registry.add(id, {std::move(commands), std::move(events), nullptr});
  host.progress.insert_or_assign(id, std::move(progress));
  return id;
}

void worker_host_post_to_worker(uint64_t id, std::string text) {
  // Counted before it is sent, so the worker cannot count it done first.
  auto it = t_workers.progress.find(id);
  if (it != t_workers.progress.end()) it->second->unfinished.fetch_add(1);
  t_workers.registry.command(id, std::move(text));
}
void worker_host_terminate(uint64_t id) {
  // What was posted before is dropped with the worker: nothing more to wait for.
  t_workers.progress.erase(id);
  t_workers.registry.command(id, std::nullopt);
}
void worker_host_remove(uint64_t id) { t_workers.remove(id); }
void worker_host_reset() {
  t_workers.registry.reset();
  t_workers.progress.clear();
}
std::optional<WorkerEvent> worker_host_poll_message() { return t_workers.poll_message(); }
size_t worker_host_count() { return t_workers.registry.count(); }
size_t worker_host_pending_events(uint64_t id) { return t_workers.registry.pending_events(id); }
uint64_t worker_host_activity() { return t_workers.activity; }

}  // namespace js
