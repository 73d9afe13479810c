/*
 * Runs posted tasks on worker threads that share one io_context, and blocking tasks on a separate
 * thread pool, so that a long blocking call does not occupy a worker. A blocking task that does
 * not run to its end reports through its failure callback. Stopping only tells both sides to quit;
 * the joins happen on destruction.
 */
#include "engine_bridge/runtime.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <thread>
#include <vector>

namespace engine_bridge {

namespace asio = boost::asio;

struct Runtime::Impl {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  std::vector<std::thread> workers;
  asio::thread_pool blocking;

  Impl(size_t n_workers, size_t n_blocking) : blocking(n_blocking) {
    for (size_t i = 0; i < n_workers; ++i) workers.emplace_back([this] { io.run(); });
  }
  // Both stops come before their joins, since a worker leaves run() only once the context stops or
  // runs out of work. Tasks already running are waited for, queued ones are dropped.
  ~Impl() {
    work.reset();
    io.stop();
    for (std::thread& t : workers) t.join();
    blocking.stop();
    blocking.join();
  }
};

namespace {

// Calls `failed` unless the task ran to its end: a task the pool destroys
// unrun, or one that threw, still reports once.
struct BlockingTask {
  std::function<void()> task;
  std::function<void()> failed;
  bool done = false;

  BlockingTask(std::function<void()> t, std::function<void()> f) : task(std::move(t)), failed(std::move(f)) {}
  BlockingTask(BlockingTask&& o) noexcept : task(std::move(o.task)), failed(std::move(o.failed)), done(o.done) {
    // The moved-from shell is destroyed too and must not report; the duty travels with the move.
    o.done = true;
  }
  BlockingTask(const BlockingTask&) = delete;
  ~BlockingTask() {
    if (!done && failed) failed();
  }
  void operator()() {
    try {
      task();
      done = true;
    } catch (...) {
      done = true;
      if (failed) failed();
    }
  }
};

}  // namespace

Runtime::Runtime(size_t workers, size_t blocking_threads)
    : impl_(std::make_unique<Impl>(workers, blocking_threads)) {}

Runtime::~Runtime() = default;

Runtime& Runtime::global() {
  // Never destroyed: detached engine work may still post to it at exit.
  static Runtime* runtime = new Runtime(kRuntimeWorkers, kBlockingThreads);
  return *runtime;
}

void Runtime::spawn(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task, std::function<void()> failed) {
  asio::post(impl_->blocking, BlockingTask(std::move(task), std::move(failed)));
}

void Runtime::stop() {
  impl_->io.stop();
  impl_->blocking.stop();
}

}  // namespace engine_bridge
