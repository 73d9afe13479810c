/*
 * Runs queued fetch requests on detached threads, started as demand grows up to a limit. submit()
 * queues a job, starts a thread when the count calls for one and wakes a waiter; serve_jobs()
 * takes the front job, runs it without the lock and puts the outcome in the job's own results.
 * Pool and threads share the state by pointer, so a thread can finish its request after the pool
 * is gone.
 */
#include "webapi/fetch_pool.h"

#include <system_error>
#include <thread>

namespace js {

namespace {

void serve_jobs(const std::shared_ptr<FetchPool::State>& state) {
  std::unique_lock hold(state->lock);
  for (;;) {
    state->ready.wait(hold, [&] { return state->closed || !state->jobs.empty(); });
    if (state->closed) break;
    FetchJob job = std::move(state->jobs.front());
    state->jobs.pop_front();
    ++state->busy;
    hold.unlock();
    ScriptFetchResult result = run_fetch_request(job.request, job.fetcher);
    job.results->put({job.id, std::move(result)});
    hold.lock();
    --state->busy;
  }
  --state->threads;
}

}  // namespace

FetchPool::~FetchPool() {
  // Declared outside the locked block, so the dropped jobs are destroyed after the lock is
  // released.
  std::deque<FetchJob> dropped;
  {
    std::lock_guard hold(state_->lock);
    state_->closed = true;
    dropped.swap(state_->jobs);
  }
  state_->ready.notify_all();
}

void FetchPool::submit(FetchJob job) {
  std::unique_lock hold(state_->lock);
  state_->jobs.push_back(std::move(job));
  // With 2 threads, 1 busy and 2 jobs queued, 1 + 2 > 2 asks for a third.
  if (state_->busy + state_->jobs.size() > state_->threads && state_->threads < max_threads_) {
    ++state_->threads;
    try {
      std::thread([state = state_] { serve_jobs(state); }).detach();
    } catch (const std::system_error&) {
      --state_->threads;
    }
  }
  if (state_->threads == 0) {
    // No thread could be made and none runs: the queued requests fail now,
    // each through its own result, as every other failure does.
    std::deque<FetchJob> failed;
    failed.swap(state_->jobs);
    hold.unlock();
    for (FetchJob& j : failed) {
      ScriptFetchResult result;
      result.error = "no thread";
      j.results->put({j.id, std::move(result)});
    }
    return;
  }
  hold.unlock();
  state_->ready.notify_one();
}

size_t FetchPool::queued() const {
  std::lock_guard hold(state_->lock);
  return state_->jobs.size();
}

size_t FetchPool::threads() const {
  std::lock_guard hold(state_->lock);
  return state_->threads;
}

}  // namespace js
