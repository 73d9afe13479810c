// The page's fetch host: each request runs on a thread of its own through
// the embedder's request fetcher and posts its result to a channel that
// only this script thread drains. A request the CORS check refuses never
// leaves; its refusal is delivered through the same channel, so a page sees
// every outcome as a later event, never during the call that started it.
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/vm.h"

namespace js {

namespace {

struct Channel {
  std::mutex lock;
  std::deque<std::pair<uint64_t, ScriptFetchResult>> done;
  void post(uint64_t id, ScriptFetchResult result) {
    std::lock_guard hold(lock);
    done.emplace_back(id, std::move(result));
  }
  std::optional<std::pair<uint64_t, ScriptFetchResult>> take() {
    std::lock_guard hold(lock);
    if (done.empty()) return std::nullopt;
    auto front = std::move(done.front());
    done.pop_front();
    return front;
  }
};

struct Pending {
  Value target;
  FetchDone done;
};

class PageFetchHost final : public FetchHost {
 public:
  void start(ScriptFetchRequest request, Value target, FetchDone done) {
    // A new realm (the next page) forgets the loads of the last one: their
    // results, when they come, find no entry and are dropped.
    if (Vm* vm = current_vm(); vm != realm_) {
      realm_ = vm;
      std::unordered_map<uint64_t, Pending> dropped;
      dropped.swap(pending_);
    }
    const uint64_t id = ++last_id_;
    pending_.emplace(id, Pending{std::move(target), done});
    if (request.url.starts_with("data:")) {
      channel_->post(id, data_url_result(request.url));
      return;
    }
    ScriptFetchResult refused;
    refused.error = cors_request_check(request);
    RequestFetcher fetcher = request_fetcher();
    if (refused.error.empty() && !fetcher) refused.error = "no network";
    if (!refused.error.empty()) {
      channel_->post(id, std::move(refused));
      return;
    }
    std::thread([channel = channel_, id, fetcher, request = std::move(request)] {
      ScriptFetchResult result = fetcher(request);
      if (result.error.empty() && !cors_response_allowed(request, result)) {
        result = ScriptFetchResult{};
        result.error = "cors";
      }
      filter_response_headers(request, result);
      channel->post(id, std::move(result));
    }).detach();
  }

  size_t outstanding() override { return pending_.size(); }

  std::optional<FinishedFetch> poll() override {
    std::optional<std::pair<uint64_t, ScriptFetchResult>> next = channel_->take();
    if (!next) return std::nullopt;
    auto it = pending_.find(next->first);
    if (it == pending_.end()) return FinishedFetch{};
    Pending entry = std::move(it->second);
    pending_.erase(it);
    entry.done(entry.target, next->second);
    // The completion has already reached script; nothing is left to settle.
    return FinishedFetch{};
  }

 private:
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
  std::unordered_map<uint64_t, Pending> pending_;
  uint64_t last_id_ = 0;
  const Vm* realm_ = nullptr;
};

thread_local PageFetchHost t_host;
thread_local RequestFetcher t_fetcher = nullptr;

}  // namespace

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
RequestFetcher request_fetcher() { return t_fetcher; }

void fetch_host_start(ScriptFetchRequest request, Value target, FetchDone done) {
  if (event_hosts().fetch != &t_host) {
    EventHosts hosts = event_hosts();
    hosts.fetch = &t_host;
    set_event_hosts(hosts);
  }
  t_host.start(std::move(request), std::move(target), done);
}

size_t fetch_host_outstanding() { return t_host.outstanding(); }

}  // namespace js
