#pragma once
// The engine thread: the one thread that owns the live engine session and
// serves the requests of the engine commands and the DevTools bridge, one at
// a time in arrival order, each answered on its own reply channel.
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

// The sending end of the engine channel behind one lock, held only for one
// send (or one clone). A holder that failed while holding it marks it broken
// for good.
class EngineBridge {
 public:
  explicit EngineBridge(Sender<EngineRequest> sender) : sender_(std::move(sender)) {}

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
