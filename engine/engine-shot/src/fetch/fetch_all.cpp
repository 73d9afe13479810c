// Parallel sub-resource fetch: a shared queue of distinct URLs, eight workers,
// a per-host limit with a condition variable, results as they complete.
#include "shot/fetch_all.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "base/env.h"
#include "net/capsule.h"
#include "net/cookie.h"
#include "net/http_cache.h"
#include "net/netlog.h"

namespace shot {

namespace {

constexpr auto kHostSlotWait = std::chrono::milliseconds(100);
constexpr size_t kTimingUrlChars = 90;

// Shared by the workers of one fetch_all call. Each lock guards the members declared just after
// it, and no worker holds two of them at once. The indices map is filled before the first thread
// starts and only read afterwards, so it needs no lock.
struct FetchAllState {
  std::unordered_map<std::string, std::vector<size_t>> indices;
  std::mutex queue_lock;
  std::vector<std::pair<std::string, url::Url>> queue;
  std::mutex hosts_lock;
  std::condition_variable host_freed;
  std::unordered_map<std::string, int> in_flight;
  std::mutex results_lock;
  std::vector<FetchResult> results;
  Deadline deadline;
  const FetchScope* scope = nullptr;
};

bool deadline_passed(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline; }

// Waits for a free slot on the host and takes it; false when the deadline
// passed first.
bool take_host_slot(FetchAllState& state, const std::string& host) {
  std::unique_lock guard(state.hosts_lock);
  // The first lookup of a host creates its count at zero. The check and the increment below happen
  // under one lock, so two workers cannot take the last slot together.
  while (state.in_flight[host] >= kMaxRequestsPerHost) {
    if (deadline_passed(state.deadline)) return false;
    // The wait is capped so that the deadline is looked at again even if no slot is ever released.
    state.host_freed.wait_for(guard, kHostSlotWait);
  }
  ++state.in_flight[host];
  return true;
}

void release_host_slot(FetchAllState& state, const std::string& host) {
  {
    std::lock_guard guard(state.hosts_lock);
    int& count = state.in_flight[host];
    count = std::max(0, count - 1);
  }
  // Waiters for different hosts share this condition variable; waking just one could pick a worker
  // whose own host is still full.
  state.host_freed.notify_all();
}

void print_fetch_timing(std::chrono::steady_clock::time_point start, bool ok, const std::string& url_text) {
  if (!base::env_value_now("OMBRIX_TIMING")) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Cut at a character boundary so the line stays valid UTF-8.
  size_t cut = 0, chars = 0;
  while (cut < url_text.size() && chars < kTimingUrlChars) {
    ++cut;
    while (cut < url_text.size() && (static_cast<unsigned char>(url_text[cut]) & 0xC0) == 0x80) ++cut;
    ++chars;
  }
  const std::string line = "[timing]   res " + std::to_string(static_cast<long long>(ms + 0.5)) + "ms " +
                           (ok ? "ok " : "FAIL ") + url_text.substr(0, cut) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Runs until the queue is empty or the deadline has passed. URLs are taken from the back, so the
// last one queued starts first.
void fetch_worker(FetchAllState& state) {
  for (;;) {
    if (deadline_passed(state.deadline)) return;
    std::pair<std::string, url::Url> entry;
    {
      std::lock_guard guard(state.queue_lock);
      if (state.queue.empty()) return;
      entry = std::move(state.queue.back());
      state.queue.pop_back();
    }
    const std::string host = entry.second.host_str();
    // A refused slot means the deadline has passed, so the URL is given up and the check at the
    // top of the loop ends the worker.
    if (!take_host_slot(state, host)) continue;
    net::CookieJar jar;
    net::HttpCache cache;
    const auto start = std::chrono::steady_clock::now();
    // The host slot stays taken through the retries and the waits between them.
    std::optional<std::vector<uint8_t>> body = fetch_with_retry(entry.second, jar, cache, state.deadline, *state.scope);
    release_host_slot(state, host);
    // This comes before the timing line, so a body dropped for its size is reported as FAIL.
    if (body && !keep_body(*state.scope, body->size())) body.reset();
    print_fetch_timing(start, body.has_value(), entry.first);
    if (!body) continue;
    const std::vector<size_t>& indices = state.indices.at(entry.first);
    std::lock_guard guard(state.results_lock);
    // A URL asked for at indices 2, 5 and 9 gives three results: 2 and 5 get copies, and 9 takes
    // the body itself.
    for (size_t i = 0; i + 1 < indices.size(); ++i) state.results.emplace_back(indices[i], *body);
    state.results.emplace_back(indices.back(), std::move(*body));
  }
}

}  // namespace

// Takes all n bytes or none. When another thread changes the balance first, the failed exchange
// reloads left and the test runs again: with 100 left and two takes of 60, one succeeds and the
// other sees 40 and fails.
bool LoadByteBudget::take(size_t n) {
  size_t left = left_.load();
  do {
    if (n > left) return false;
  } while (!left_.compare_exchange_weak(left, left - n));
  return true;
}

// A successful call spends budget, so call it once per body. The size limit is tested first, which
// keeps an oversized body from using any of it.
bool keep_body(const FetchScope& scope, size_t size) {
  if (size > kMaxSubresourceBytes) return false;
  return !scope.budget || scope.budget->take(size);
}

std::vector<FetchResult> fetch_all(std::vector<IndexedUrl> urls, Deadline deadline, const FetchScope& scope) {
  FetchAllState state;
  state.deadline = deadline;
  state.scope = &scope;
  for (auto& [index, u] : urls) {
    std::string text = u.serialize();
    auto [it, first] = state.indices.try_emplace(text);
    it->second.push_back(index);
    // Only the first occurrence is queued; later duplicates just add their index. The map copied
    // the text as its key, so the string can be moved here.
    if (first) state.queue.emplace_back(std::move(text), std::move(u));
  }
  // The workers' requests go into the calling thread's network log when it is on.
  const bool logging = net::netlog::enabled();
  std::mutex logged_lock;
  std::vector<net::netlog::NetlogEvent> logged;
  {
    // The closing brace of this block joins the threads, so afterwards logged and state.results
    // can be read without their locks.
    std::vector<std::jthread> workers;
    workers.reserve(kFetchWorkers);
    // The workers fetch for the calling thread's capsule scope, if any.
    const net::CapsuleToken& token = net::current_capsule_token();
    for (size_t i = 0; i < kFetchWorkers; ++i)
      workers.emplace_back([&state, &logged_lock, &logged, logging, token] {
        net::CapsuleTokenInstall carried(token);
        if (logging) net::netlog::set_enabled(true);
        fetch_worker(state);
        if (!logging) return;
        std::vector<net::netlog::NetlogEvent> mine = net::netlog::events();
        net::netlog::set_enabled(false);
        std::lock_guard guard(logged_lock);
        for (net::netlog::NetlogEvent& e : mine) logged.push_back(std::move(e));
      });
  }
  for (net::netlog::NetlogEvent& e : logged) net::netlog::record(std::move(e));
  // A member of a local object is not moved implicitly, so without std::move the bodies would be
  // copied.
  return std::move(state.results);
}

}  // namespace shot
