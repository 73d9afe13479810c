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
#include <vector>

#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/promise_record.h"
#include "js/vm.h"
#include "js/wait_host.h"
#include "js/web_data.h"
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
  // it, so only its id goes through the queue; held apart, so the entries
  // of the many requests whose answers come from the pool stay small.
  std::unique_ptr<ScriptFetchResult> answer;
};

// The requests waiting for their results, each in a slot reused once it is
// free. A request's id names its slot in its low 21 bits and the serial of
// its start (32 bits, wrapping) above them, so the id of a request that
// ended, or of the page before, finds no later one, and every id is exact
// as a script number (below 2^53). Slots never move (a deque grows at its
// end in place), so an entry is delivered where it is: it leaves the table
// (its id finds it no more) before the delivery, and its slot is emptied
// and free for reuse only after it, even when the page changed meanwhile.
class PendingTable {
 public:
  static constexpr unsigned kSlotBits = 21;
  static constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1, kSerialMask = 0xFFFFFFFFu;

  // No slot is left: every id the table can give is taken.
  bool full() const { return free_.empty() && slots_.size() > kSlotMask; }

  uint64_t add(Pending&& entry) {
    uint32_t at;
    if (!free_.empty()) {
      at = free_.back();
      free_.pop_back();
      slots_[at].entry = std::move(entry);
    } else {
      at = static_cast<uint32_t>(slots_.size());
      slots_.push_back(Slot{0, std::move(entry)});
      // Room for every slot to be free, taken as the table grows, so
      // the deliveries that free them allocate nothing.
      if (free_.capacity() < slots_.size()) free_.reserve(2 * slots_.size());
    }
    if ((++serial_ & kSerialMask) == 0) ++serial_;  // no id is 0
    const uint64_t id = ((serial_ & kSerialMask) << kSlotBits) | at;
    slots_[at].id = id;
    ++live_;
    return id;
  }

  Pending* find(uint64_t id) {
    const uint64_t at = id & kSlotMask;
    if (at >= slots_.size() || slots_[at].id != id) return nullptr;
    return &slots_[at].entry;
  }

  // Runs `deliver` on the entry of `id` once it is out of the table; false
  // when the table does not hold it.
  template <class F>
  bool deliver(uint64_t id, F&& deliver) {
    Pending* entry = find(id);
    if (!entry) return false;
    const auto at = static_cast<uint32_t>(id & kSlotMask);
    slots_[at].id = 0;
    --live_;
    delivering_.push_back(at);
    deliver(*entry);
    delivering_.pop_back();
    empty_slot(at);
    return true;
  }

  // Ends every entry; their ids find nothing from now on. What they hold is
  // released after the table is consistent again.
  void clear() {
    std::vector<Pending> dropped;
    dropped.reserve(live_);
    for (uint32_t at = 0; at < slots_.size(); ++at) {
      if (slots_[at].id == 0) continue;
      slots_[at].id = 0;
      dropped.push_back(std::move(slots_[at].entry));
      empty_slot(at);
    }
    live_ = 0;
    if (delivering_.empty()) {
      slots_.clear();
      free_.clear();
    }
  }

  // The live entry with the earliest deadline, or none.
  uint64_t first_deadline_id() const {
    const Slot* first = nullptr;
    for (const Slot& slot : slots_)
      if (slot.id != 0 && slot.entry.deadline_ms != 0 && (!first || slot.entry.deadline_ms < first->entry.deadline_ms))
        first = &slot;
    return first ? first->id : 0;
  }

  size_t size() const { return live_; }
  bool delivering() const { return !delivering_.empty(); }

 private:
  void empty_slot(uint32_t at) {
    Pending* entry = &slots_[at].entry;
    std::destroy_at(entry);
    std::construct_at(entry);
    free_.push_back(at);
  }

  struct Slot {
    uint64_t id = 0;  // 0: free, or being delivered
    Pending entry;
  };
  std::deque<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> delivering_;
  uint64_t serial_ = 0;
  size_t live_ = 0;
};

// What a result says of its URL once it reaches its starter: the URL
// answered for, and whether a redirect led there.
void note_answered_url(ScriptFetchResult& result, std::string&& request_url) {
  // The fragment stays with the request: a URL that differs only there led
  // to no redirect.
  if (result.url.empty()) result.url = std::move(request_url);
  else result.redirected = url_without_fragment(result.url) != url_without_fragment(request_url);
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
    if (pending_.full()) {
      // No id is left for it: it fails as a network error at the next poll.
      overflowed_.push_back(Pending{std::move(target), done, 0, {}, nullptr});
      return 0;
    }
    ++in_flight_;
    const uint64_t id = pending_.add(Pending{std::move(target), done, 0, {}, nullptr});
    Pending& entry = *pending_.find(id);
    if (request.url.starts_with("data:")) {
      entry.answer = std::make_unique<ScriptFetchResult>(data_url_result(request.url));
      entry.url = std::move(request.url);
      answered_.push_back(id);
      return id;
    }
    std::string refused = cors_request_check(request);
    RequestFetcher fetcher = request_fetcher();
    if (refused.empty() && !fetcher) refused = "no network";
    if (!refused.empty()) {
      entry.answer = std::make_unique<ScriptFetchResult>();
      entry.answer->error = std::move(refused);
      answered_.push_back(id);
      return id;
    }
    attach_cookie_jar(request);
    if (at_hand_)
      if (std::optional<ScriptFetchResult> held = at_hand_(request)) {
        entry.answer = std::make_unique<ScriptFetchResult>(std::move(*held));
        check_fetch_result(request, *entry.answer);
        entry.url = std::move(request.url);
        answered_.push_back(id);
        return id;
      }
    entry.url = request.url;
    pool_.submit(FetchJob{id, std::move(request), fetcher, results_});
    return id;
  }

  void set_at_hand(AnswerAtHand at_hand) { at_hand_ = at_hand; }

  // The loads of the page before: their results, when they come, find no
  // entry and are dropped; they still count as in flight until then.
  void new_page() {
    std::deque<Pending> dropped;
    dropped.swap(overflowed_);
    pending_.clear();
  }

  void set_deadline(uint64_t id, uint64_t deadline_ms) {
    if (Pending* entry = pending_.find(id)) entry->deadline_ms = deadline_ms;
  }

  size_t outstanding() override { return pending_.size() + overflowed_.size(); }
  size_t in_flight() const { return in_flight_; }
  size_t queued() const { return pool_.queued(); }
  size_t ready() const {
    return overflowed_.size() + answered_.size() + (taken_.size() - taken_next_) + results_->queued();
  }

  std::optional<FinishedFetch> poll() override { return poll_where([](FetchDone) { return true; }); }
  std::optional<FinishedFetch> poll_promise_completion() override { return poll_where(is_fetch_promise_completion); }

 private:
  // Answers made on this thread come first, in start order, then what the
  // pool's threads sent, then a request whose deadline passed. The next
  // completion in that order is delivered when `accept` takes its `done`;
  // when it does not, nothing is taken and the next poll delivers it. An
  // entry a page change dropped is passed over either way.
  template <class Accept>
  std::optional<FinishedFetch> poll_where(Accept accept) {
    if (!overflowed_.empty()) {
      if (!accept(overflowed_.front().done)) return std::nullopt;
      Pending entry = std::move(overflowed_.front());
      overflowed_.pop_front();
      ScriptFetchResult refused;
      refused.error = "too many requests";
      entry.done(entry.target, refused);
      return FinishedFetch{};
    }
    while (!answered_.empty()) {
      const uint64_t id = answered_.front();
      if (const Pending* entry = pending_.find(id); entry && !accept(entry->done)) return std::nullopt;
      answered_.pop_front();
      if (in_flight_ > 0) --in_flight_;
      // A page change dropped the entries, answers and all.
      if (pending_.deliver(id, [](Pending& entry) { deliver(entry, *entry.answer); })) return FinishedFetch{};
    }
    // The pool's results, taken whole and delivered where they lie; a poll
    // made during a delivery takes only what was taken already.
    for (;;) {
      if (taken_next_ == taken_.size()) {
        if (pending_.delivering()) break;
        taken_next_ = 0;
        results_->take_all(taken_);
        if (taken_.empty()) break;
      }
      FetchOutcome& next = taken_[taken_next_];
      if (const Pending* entry = pending_.find(next.first); entry && !accept(entry->done)) return std::nullopt;
      ++taken_next_;
      if (in_flight_ > 0) --in_flight_;
      if (pending_.deliver(next.first, [&](Pending& entry) { deliver(entry, next.second); })) return FinishedFetch{};
    }
    return expire_one(accept);
  }

  // The request whose deadline passed first, ended as timed out; its result
  // finds no entry when it comes.
  template <class Accept>
  std::optional<FinishedFetch> expire_one(Accept accept) {
    const uint64_t first = pending_.first_deadline_id();
    if (first == 0) return std::nullopt;
    const Pending& due = *pending_.find(first);
    if (fetch_wait_clock_ms() < due.deadline_ms || !accept(due.done)) return std::nullopt;
    pending_.deliver(first, [](Pending& entry) {
      ScriptFetchResult timed_out;
      timed_out.timed_out = true;
      entry.done(entry.target, timed_out);
    });
    return FinishedFetch{};
  }

  // The completion reaches script here; nothing is left for the event loop
  // to settle.
  static void deliver(Pending& entry, ScriptFetchResult& result) {
    if (result.body.size() > kMaxResponseBodyBytes) result = too_large_result();
    if (result.error.empty()) note_answered_url(result, std::move(entry.url));
    entry.done(entry.target, result);
  }

  // The ids of the answers waiting in their entries, in start order.
  std::deque<uint64_t> answered_;
  AnswerAtHand at_hand_ = nullptr;
  // Shared with the pool's jobs, which may outlive the host.
  std::shared_ptr<FetchResults> results_ = std::make_shared<FetchResults>();
  std::vector<FetchOutcome> taken_;
  size_t taken_next_ = 0;
  PendingTable pending_;
  // Requests started while the table had no slot left, to be refused.
  std::deque<Pending> overflowed_;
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
  // Fetch §4.2 scheme fetch "data": the URL's bytes (an image's as well as a
  // text's), 200, and the URL's media type as Content-Type.
  std::optional<DataUrl> data = decode_data_url(url);
  if (!data) {
    out.error = "invalid data url: " + std::string(url);
    return out;
  }
  out.status = 200;
  out.status_text = "OK";
  out.headers.emplace_back("Content-Type", std::move(data->media_type));
  out.body.assign(data->body.begin(), data->body.end());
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

std::string_view url_without_fragment(std::string_view serialized) {
  return serialized.substr(0, serialized.find('#'));
}

}  // namespace js
