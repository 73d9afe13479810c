#pragma once
// The road of an engine command to the engine thread and back: a fresh
// reply channel, the bridge's lock held for the one send, and the wait for
// the reply on the run time's blocking pool, with no time limit.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/result.h"
#include "engine_bridge/channel.h"
#include "engine_bridge/engine_request.h"
#include "engine_bridge/engine_thread.h"
#include "engine_bridge/runtime.h"

namespace engine_bridge {

inline constexpr std::string_view kEngineLock = "engine lock";
inline constexpr std::string_view kEngineThreadGone = "engine thread gone";
inline constexpr std::string_view kEngineReplyLost = "engine reply lost";
inline constexpr std::string_view kEngineReplyTaskFailed = "engine reply task failed";

// `build` gets the reply channel's sending end and gives the request to
// send. `done` gets the reply value, the engine thread's error text or one
// of the texts above; it runs once, on a blocking-pool thread, or at once
// on the caller's thread when nothing was sent. A `build` that throws marks
// the bridge broken and the exception goes on to the caller.
template <class T, class Build>
void call_engine(EngineBridge& bridge, Build&& build, std::function<void(base::Result<T>)> done,
                 Runtime& runtime = Runtime::global()) {
  auto [reply_sender, reply_receiver] = make_oneshot<base::Result<T>>();
  {
    std::unique_lock lock(bridge.mutex());
    if (bridge.poisoned()) {
      lock.unlock();
      done(base::fail(std::string(kEngineLock)));
      return;
    }
    std::optional<EngineRequest> refused;
    try {
      refused = bridge.sender().send(EngineRequest(build(std::move(reply_sender))));
    } catch (...) {
      bridge.mark_poisoned();
      throw;
    }
    if (refused) {
      lock.unlock();
      refused.reset();  // the reply channel's sending end goes with it
      done(base::fail(std::string(kEngineThreadGone)));
      return;
    }
  }
  // Once only: a `done` that throws on the pool is not called again as failed.
  auto once = std::make_shared<std::atomic<bool>>(false);
  auto shared_done = std::make_shared<std::function<void(base::Result<T>)>>(
      [once, done = std::move(done)](base::Result<T> r) {
        if (!once->exchange(true)) done(std::move(r));
      });
  auto receiver = std::make_shared<OneshotReceiver<base::Result<T>>>(std::move(reply_receiver));
  runtime.spawn_blocking(
      [shared_done, receiver] {
        std::optional<base::Result<T>> reply = std::move(*receiver).recv();
        if (!reply) {
          (*shared_done)(base::fail(std::string(kEngineReplyLost)));
          return;
        }
        (*shared_done)(std::move(*reply));
      },
      [shared_done] { (*shared_done)(base::fail(std::string(kEngineReplyTaskFailed))); });
}

}  // namespace engine_bridge
