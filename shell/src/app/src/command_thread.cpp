/*
 * Runs posted tasks one at a time on its own thread, each outside the lock, so a running task can
 * post another without deadlock.
 */
#include "command_thread.h"

namespace app {

CommandThread::CommandThread() : thread_([this] { run(); }) {}

CommandThread::~CommandThread() {
  // Declared outside the locked block, so the dropped tasks are destroyed after the join, with the
  // mutex free.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  thread_.join();
}

void CommandThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void CommandThread::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace app
