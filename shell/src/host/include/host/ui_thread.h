#pragma once
// The UI thread: the one thread that runs the windowing event loop.
#include <functional>

namespace host {

class UiThread {
 public:
  virtual ~UiThread() = default;
  // Queues `task` to run on the UI thread; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs the event loop on the calling thread, which becomes the UI thread;
  // `ready` runs once when the loop is running. Returns after quit().
  virtual void run(std::function<void()> ready) = 0;
  virtual void quit() = 0;
};

}  // namespace host
