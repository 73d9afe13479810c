#pragma once
// The thread on which the synchronous commands without a window run, one at
// a time in the order they arrived, so that a long store body (a reading
// question, a large page diff) never holds the window's event loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class CommandThread {
 public:
  CommandThread();
  // Finishes the running task; the queued ones are dropped unrun (their
  // replies answer "command was not answered").
  ~CommandThread();
  CommandThread(const CommandThread&) = delete;
  CommandThread& operator=(const CommandThread&) = delete;

  void post(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace app
