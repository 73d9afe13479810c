#pragma once
// The engine thread: the one thread that owns the live engine session and
// serves the requests of the engine commands and the DevTools bridge, one at
// a time in arrival order, each answered on its own reply channel.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine_bridge/channel.h"
#include "engine_bridge/engine_request.h"
#include "storage/key.h"

namespace engine_bridge {

// Where the engine thread opens its site storage, and the key that opens it.
struct EngineStorageConfig {
  std::string path;
  storage::KeyText key;
};

// Set once by the engine thread as the last thing it does; the bridge waits
// on it so the process does not exit under a thread still closing its storage.
class EngineThreadEnd {
 public:
  void mark();
  // True once marked; false when `wait` passed first.
  bool wait_for(std::chrono::milliseconds wait);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ended_ = false;
};

// How long dropping the bridge waits for the engine thread to end: a page
// script that never yields must not hold the program's exit for long.
inline constexpr std::chrono::milliseconds kEngineEndWait{5000};

// The sending end of the engine channel behind one lock, held only for one
// send (or one clone). A holder that failed while holding it marks it broken
// for good. Dropping it drops its sender and waits, at most kEngineEndWait,
// for the engine thread to end (when every other sender is gone first).
class EngineBridge {
 public:
  explicit EngineBridge(Sender<EngineRequest> sender, std::shared_ptr<EngineThreadEnd> end = nullptr)
      : sender_(std::move(sender)), end_(std::move(end)) {}
  ~EngineBridge();
  EngineBridge(const EngineBridge&) = delete;
  EngineBridge& operator=(const EngineBridge&) = delete;

  std::mutex& mutex() { return mutex_; }
  // Only with the mutex held.
  Sender<EngineRequest>& sender() { return sender_; }
  bool poisoned() const { return poisoned_; }
  void mark_poisoned() { poisoned_ = true; }
  // Drops this end (the engine thread ends once every other sender is gone).
  void drop_sender() {
    std::lock_guard lock(mutex_);
    sender_ = Sender<EngineRequest>();
  }

 private:
  std::mutex mutex_;
  Sender<EngineRequest> sender_;
  std::shared_ptr<EngineThreadEnd> end_;
  bool poisoned_ = false;
};

// Makes the engine channel and starts the detached engine thread over its
// receiving end. The thread gets layout's stack (a session lays pages out
// on it). Stops the program with "failed to spawn thread" when no thread
// can be started.
std::unique_ptr<EngineBridge> spawn_engine_thread(std::optional<EngineStorageConfig> storage);

// The thread body: serves requests until every sender is gone, then drops
// the live session and returns.
void engine_thread_main(Receiver<EngineRequest> receiver, std::optional<EngineStorageConfig> storage);

// The steps of a DebuggerControl request on the calling thread's debugger,
// in this order: step flag, interactive switch, pause on exceptions, clear
// all, remove one, add one, release the recorded stop's values.
void apply_debugger_control(const DebuggerControl& control);

// True when the text holds "cdpAwaitId" anywhere.
bool find_cdp_await_marker(std::string_view text);

// Rounds of the DevTools await loop before a pending promise is given up.
inline constexpr int kCdpAwaitRounds = 50;

}  // namespace engine_bridge
