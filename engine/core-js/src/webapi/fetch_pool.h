#pragma once
// The fetch host's threads: at most a fixed number of them per script thread
// take requests from one queue, so a page that starts loads in a loop waits
// in the queue instead of exhausting the process's threads.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "js/page_fetch.h"

namespace js {

using FetchOutcome = std::pair<uint64_t, ScriptFetchResult>;

// Where the pool's threads leave their results for the script thread: one
// list behind a lock, which the script thread takes whole, so a delivery
// costs neither a lock nor a move of its result, and both lists keep their
// room for the next.
class FetchResults {
 public:
  void put(FetchOutcome&& outcome) {
    std::lock_guard hold(lock_);
    arrived_.push_back(std::move(outcome));
  }
  // The results arrived so far, in their order, traded for `into`'s
  // (emptied) storage.
  void take_all(std::vector<FetchOutcome>& into) {
    into.clear();
    std::lock_guard hold(lock_);
    into.swap(arrived_);
  }
  size_t queued() const {
    std::lock_guard hold(lock_);
    return arrived_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<FetchOutcome> arrived_;
};

// One request as the pool runs it: through `fetcher` with the CORS checks,
// its one result put with its id in `results`.
struct FetchJob {
  uint64_t id = 0;
  ScriptFetchRequest request;
  RequestFetcher fetcher = nullptr;
  std::shared_ptr<FetchResults> results;
};

class FetchPool {
 public:
  explicit FetchPool(size_t max_threads) : max_threads_(max_threads) {}
  // Requests still queued are dropped; running ones end on their own and
  // find their result's receiver gone.
  ~FetchPool();
  FetchPool(const FetchPool&) = delete;
  FetchPool& operator=(const FetchPool&) = delete;

  void submit(FetchJob job);
  // Jobs waiting for a thread, and the pool's live threads.
  size_t queued() const;
  size_t threads() const;

  struct State {
    mutable std::mutex lock;
    std::condition_variable ready;
    std::deque<FetchJob> jobs;
    size_t threads = 0;
    size_t busy = 0;
    bool closed = false;
  };

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
  size_t max_threads_;
};

}  // namespace js
