// The per-thread network log.
#include "net/netlog.h"

#include <deque>

#include "base/thread_cell.h"

namespace net::netlog {
namespace {

// Keeps a bounded list of finished requests for each thread, so no lock is needed, and a thread
// sees only its own events. A request is timed from begin to finish or finish_ok, while cached
// answers go in directly. All of them pass through push, which discards events while logging is
// off, numbers them and evicts the oldest when full.
struct NetlogState {
  std::deque<NetlogEvent> events;  // oldest first
  uint64_t dropped = 0;
  uint64_t next_seq = 0;
  bool enabled = false;
};

thread_local base::ThreadCell<NetlogState> netlog_state;

void push(NetlogEvent event) {
  auto state = netlog_state.borrow_mut();
  if (!state->enabled) return;
  // Overwrites any number the caller set. Evicted events leave a gap at the front: after three
  // evictions from a fresh log, the oldest kept event has number 3.
  event.seq = state->next_seq++;
  if (state->events.size() >= kNetlogCap) {
    state->events.pop_front();
    ++state->dropped;
  }
  state->events.push_back(std::move(event));
}

double elapsed_ms(const NetlogPending& pending) {
  const auto elapsed = std::chrono::steady_clock::now() - pending.start;
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

std::optional<NetlogPending> begin(std::string_view method, std::string_view url) {
  // While logging is off, no strings are copied and there is nothing to finish.
  if (!netlog_state.borrow()->enabled) return std::nullopt;
  return NetlogPending{std::string(method), std::string(url), std::chrono::steady_clock::now()};
}

void finish_ok(NetlogPending pending, uint16_t status, uint64_t body_length, std::string_view content_type) {
  const double ms = elapsed_ms(pending);
  push({std::move(pending.method), std::move(pending.url), status, body_length, std::string(content_type), ms,
        false, std::nullopt, 0});
}

void finish(NetlogPending pending, std::string_view error) {
  const double ms = elapsed_ms(pending);
  // A failed request is logged with status 0, length 0 and the error text.
  push({std::move(pending.method), std::move(pending.url), 0, 0, {}, ms, false, std::string(error), 0});
}

void record_cached(std::string_view method, std::string_view url, uint64_t body_length,
                   std::string_view content_type) {
  if (!netlog_state.borrow()->enabled) return;
  push({std::string(method), std::string(url), 200, body_length, std::string(content_type), 0, true, std::nullopt,
        0});
}

// Starts afresh on each call, even when the setting does not change.
void set_enabled(bool enabled) {
  auto state = netlog_state.borrow_mut();
  state->enabled = enabled;
  state->events.clear();
  state->dropped = 0;
  state->next_seq = 0;
}

bool enabled() { return netlog_state.borrow()->enabled; }

void record(NetlogEvent event) { push(std::move(event)); }

// Numbering continues across a clear, unlike in set_enabled.
void clear() {
  auto state = netlog_state.borrow_mut();
  state->events.clear();
  state->dropped = 0;
}

uint64_t dropped() { return netlog_state.borrow()->dropped; }

std::vector<NetlogEvent> events() {
  auto state = netlog_state.borrow();
  return {state->events.begin(), state->events.end()};
}

// Totals cover only the events still held; evicted ones are not counted.
NetlogSummary summary() {
  auto state = netlog_state.borrow();
  NetlogSummary s;
  for (const NetlogEvent& e : state->events) {
    ++s.requests;
    s.bytes += e.bytes;
    s.ms += e.ms;
    s.cached += e.cached;
  }
  return s;
}

}  // namespace net::netlog
