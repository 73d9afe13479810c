// The page's fetch host: requests run on the thread's fetch pool (at most
// kFetchThreads threads, the rest queued) through the embedder's request
// fetcher, and post their results to a channel that only this script thread
// drains. A request the CORS check refuses never leaves, and one whose answer
// is at hand (a data: URL, a replayed capsule) is answered on this thread
// without a hop through the pool; both wait in a queue of their own, so a
// page sees every outcome as a later event, never during the call that
// started it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/channel.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/vm.h"
#include "js/wait_host.h"
#include "net/cookie.h"
#include "webapi/fetch_pool.h"

namespace js {

namespace {

struct Pending {
  Value target;
  FetchDone done;
  uint64_t deadline_ms = 0;  // on the wait clock; 0: none
  std::string url;           // the request's, to tell a redirect by
  // An answer made on this thread waits here until the poll that delivers
  // it, so only its id goes through the queue.
  ScriptFetchResult answer;
};

// What a result says of its URL once it reaches its starter: the URL
// answered for, and whether a redirect led there.
void note_answered_url(ScriptFetchResult& result, std::string&& request_url) {
  if (result.url.empty()) result.url = std::move(request_url);
  else result.redirected = result.url != request_url;
}

// A body past the page's limit is a network error: the bytes are dropped
// before they reach script.
ScriptFetchResult too_large_result() {
  ScriptFetchResult out;
  out.error = "response body too large";
  return out;
}

class PageFetchHost final : public FetchHost {
 public:
  uint64_t start(ScriptFetchRequest&& request, Value target, FetchDone done) {
    // A new realm (the next page) forgets the loads of the last one even
    // when nobody announced the page change.
    if (Vm* vm = current_vm(); vm != realm_) {
      realm_ = vm;
      new_page();
    }
    const uint64_t id = ++last_id_;
    ++in_flight_;
    Pending& entry = pending_.emplace(id, Pending{std::move(target), done}).first->second;
    if (request.url.starts_with("data:")) {
      entry.answer = data_url_result(request.url);
      entry.url = std::move(request.url);
      answered_.push_back(id);
      return id;
    }
    std::string refused = cors_request_check(request);
    RequestFetcher fetcher = request_fetcher();
    if (refused.empty() && !fetcher) refused = "no network";
    if (!refused.empty()) {
      entry.answer.error = std::move(refused);
      answered_.push_back(id);
      return id;
    }
    attach_cookie_jar(request);
    if (at_hand_)
      if (std::optional<ScriptFetchResult> held = at_hand_(request)) {
        entry.answer = std::move(*held);
        check_fetch_result(request, entry.answer);
        entry.url = std::move(request.url);
        answered_.push_back(id);
        return id;
      }
    entry.url = request.url;
    pool_.submit(FetchJob{id, std::move(request), fetcher, results_.sender});
    return id;
  }

  void set_at_hand(AnswerAtHand at_hand) { at_hand_ = at_hand; }

  // The loads of the page before: their results, when they come, find no
  // entry and are dropped; they still count as in flight until then.
  void new_page() {
    std::unordered_map<uint64_t, Pending> dropped;
    dropped.swap(pending_);
  }

  void set_deadline(uint64_t id, uint64_t deadline_ms) {
    if (auto it = pending_.find(id); it != pending_.end()) it->second.deadline_ms = deadline_ms;
  }

  size_t outstanding() override { return pending_.size(); }
  size_t in_flight() const { return in_flight_; }
  size_t queued() const { return pool_.queued(); }
  size_t ready() const { return answered_.size() + results_.sender.queued(); }

  // Answers made on this thread come first, in start order, then what the
  // pool's threads sent.
  std::optional<FinishedFetch> poll() override {
    while (!answered_.empty()) {
      const uint64_t id = answered_.front();
      answered_.pop_front();
      if (in_flight_ > 0) --in_flight_;
      // A page change dropped the entries, answers and all.
      auto it = pending_.find(id);
      if (it == pending_.end()) continue;
      auto taken = pending_.extract(it);
      return deliver(taken.mapped(), taken.mapped().answer);
    }
    while (std::optional<FetchOutcome> next = results_.receiver.try_recv()) {
      if (in_flight_ > 0) --in_flight_;
      auto it = pending_.find(next->first);
      if (it == pending_.end()) continue;
      auto taken = pending_.extract(it);
      return deliver(taken.mapped(), next->second);
    }
    return expire_one();
  }

 private:
  // The request whose deadline passed first, ended as timed out; its result
  // finds no entry when it comes.
  std::optional<FinishedFetch> expire_one() {
    auto first = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->second.deadline_ms != 0 && (first == pending_.end() || it->second.deadline_ms < first->second.deadline_ms))
        first = it;
    if (first == pending_.end() || fetch_wait_clock_ms() < first->second.deadline_ms) return std::nullopt;
    Pending entry = std::move(first->second);
    pending_.erase(first);
    ScriptFetchResult timed_out;
    timed_out.timed_out = true;
    entry.done(entry.target, timed_out);
    return FinishedFetch{};
  }

  FinishedFetch deliver(Pending& entry, ScriptFetchResult& result) {
    if (result.body.size() > kMaxResponseBodyBytes) result = too_large_result();
    if (result.error.empty()) note_answered_url(result, std::move(entry.url));
    entry.done(entry.target, result);
    // The completion has already reached script; nothing is left to settle.
    return FinishedFetch{};
  }

  // The ids of the answers waiting in their entries, in start order.
  std::deque<uint64_t> answered_;
  AnswerAtHand at_hand_ = nullptr;
  // Declared before the pool: the pool's destructor closes it first.
  base::ChannelPair<FetchOutcome> results_ = base::make_channel<FetchOutcome>();
  std::unordered_map<uint64_t, Pending> pending_;
  uint64_t last_id_ = 0;
  uint64_t in_flight_ = 0;
  const Vm* realm_ = nullptr;
  FetchPool pool_{kFetchThreads};
};

thread_local PageFetchHost t_host;
thread_local RequestFetcher t_fetcher = nullptr;
thread_local std::shared_ptr<net::SharedCookieJar> t_cookie_jar;

}  // namespace

void attach_cookie_jar(ScriptFetchRequest& request) {
  if (request.credentials != ScriptFetchRequest::Credentials::Omit && !request.cookie_jar)
    request.cookie_jar = script_cookie_jar();
}

std::shared_ptr<net::SharedCookieJar> script_cookie_jar() {
  if (!t_cookie_jar) t_cookie_jar = std::make_shared<net::SharedCookieJar>();
  return t_cookie_jar;
}

void set_script_cookie_jar(std::shared_ptr<net::SharedCookieJar> jar) { t_cookie_jar = std::move(jar); }

uint64_t fetch_wait_clock_ms() {
  Vm* vm = current_vm();
  return (vm && vm->wait_host ? *vm->wait_host : process_wait_host()).now_ms();
}

void fetch_host_set_deadline(uint64_t id, uint64_t deadline_ms) { t_host.set_deadline(id, deadline_ms); }

ScriptFetchResult fetch_with_cors_within(ScriptFetchRequest request, RequestFetcher fetcher, uint64_t timeout_ms) {
  if (timeout_ms == 0 || request.url.starts_with("data:")) return fetch_with_cors(std::move(request), fetcher);
  // The checks read this thread's page; the request runs on a thread of its own; this one waits at most the
  // time-out and leaves a late result to that thread, which drops it.
  struct Shared {
    std::mutex lock;
    std::condition_variable ready;
    std::optional<ScriptFetchResult> result;
  };
  ScriptFetchResult refused;
  refused.error = cors_request_check(request);
  if (refused.error.empty() && !fetcher) refused.error = "no network";
  if (!refused.error.empty()) return refused;
  attach_cookie_jar(request);
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, request = std::move(request), fetcher] {
      ScriptFetchResult result = run_fetch_request(request, fetcher);
      std::lock_guard hold(shared->lock);
      shared->result = std::move(result);
      shared->ready.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    ScriptFetchResult failed;
    failed.error = "no thread";
    return failed;
  }
  std::unique_lock hold(shared->lock);
  if (shared->ready.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return shared->result.has_value(); }))
    return std::move(*shared->result);
  ScriptFetchResult timed_out;
  timed_out.timed_out = true;
  return timed_out;
}

ScriptFetchResult data_url_result(std::string_view url) {
  ScriptFetchResult out;
  base::Result<std::string> body = fetch_script_source(url);
  if (!body) {
    out.error = body.error();
    return out;
  }
  // Fetch §4.2 scheme fetch "data": 200, the URL's media type as Content-Type.
  std::string_view meta = url.substr(5, url.find(',') - 5);
  if (meta.ends_with(";base64")) meta.remove_suffix(7);
  out.status = 200;
  out.status_text = "OK";
  out.headers.emplace_back("Content-Type", meta.empty() ? "text/plain;charset=US-ASCII" : std::string(meta));
  out.body = std::move(*body);
  return out;
}

void set_request_fetcher(RequestFetcher fetcher) { t_fetcher = fetcher; }
void set_request_answer_at_hand(AnswerAtHand at_hand) { t_host.set_at_hand(at_hand); }
RequestFetcher request_fetcher() { return t_fetcher; }

uint64_t fetch_host_start(ScriptFetchRequest&& request, Value target, FetchDone done) {
  install_event_host<FetchHost>(&EventHosts::fetch, &t_host);
  return t_host.start(std::move(request), std::move(target), done);
}

size_t fetch_host_outstanding() { return t_host.outstanding(); }
size_t fetch_host_pending() { return t_host.in_flight(); }
size_t fetch_host_queued() { return t_host.queued(); }
size_t fetch_host_ready() { return t_host.ready(); }
void fetch_host_new_page() { t_host.new_page(); }

}  // namespace js
