#pragma once
// An engine thread the test joins when it is done with it. The program's
// engine thread is detached, and a program may end while that thread still
// drops its session and its thread values; a test's process must not, or
// LeakSanitizer reports what the thread still holds (script values keep
// their cells through NaN-boxed words it cannot follow) as leaked.
#include <memory>
#include <optional>
#include <thread>

#include "base/thread.h"
#include "engine_bridge/engine_thread.h"
#include "layout/driver.h"

namespace engine_bridge_test {

class JoinedEngine {
 public:
  JoinedEngine() {
    auto [sender, receiver] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
    bridge_ = std::make_unique<engine_bridge::EngineBridge>(std::move(sender));
    thread_ = std::thread([receiver = std::move(receiver)]() mutable {
      // Layout's stack, as the program's engine thread has; the inner
      // thread's values are gone when `run_with_stack` returns.
      base::run_with_stack(layout::kLayoutThreadStack,
                           [&] { engine_bridge::engine_thread_main(std::move(receiver), std::nullopt); });
    });
  }
  JoinedEngine(const JoinedEngine&) = delete;
  JoinedEngine& operator=(const JoinedEngine&) = delete;
  // Dropping the only sender ends the engine thread.
  ~JoinedEngine() {
    bridge_.reset();
    thread_.join();
  }

  engine_bridge::EngineBridge* bridge() const { return bridge_.get(); }

 private:
  std::unique_ptr<engine_bridge::EngineBridge> bridge_;
  std::thread thread_;
};

}  // namespace engine_bridge_test
