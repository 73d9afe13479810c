#pragma once
// The DevTools-protocol method dispatcher: one text message of a websocket
// session in, its reply out, with the events it queues on the session's
// outbox. It presents one page target "ombrix" with one frame
// "ombrix-frame" and one flat session "ombrix-session-1", answers the
// bookkeeping methods clients send while they attach itself, navigates
// through the navigator callback, serves time travel from the script
// debugger and forwards everything else into the page.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cdp_ws/cdp_outbox.h"
#include "engine_bridge/cdp_callbacks.h"

namespace cdp_ws {

struct CdpCallbacks {
  engine_bridge::CdpForwarder forward;
  engine_bridge::CdpNavigator navigate;
  engine_bridge::DebuggerProbe probe;
};

// One websocket session's state, shared by its read loop and dispatcher.
struct CdpConnState {
  std::mutex world_mutex;
  std::optional<std::string> world_name;  // under world_mutex
  std::atomic<uint64_t> next_context_id{1};
  std::atomic<uint64_t> context_id{0};
  std::atomic<bool> attached{false};
  // Set by Network.enable: navigations then report their requests.
  std::atomic<bool> network_enabled{false};
  std::atomic<uint64_t> next_exception_id{1};
  // The page's session history: the URLs navigated to, the current one at
  // `history_index` (Page.getNavigationHistory, navigateToHistoryEntry).
  std::mutex history_mutex;
  std::vector<std::string> history;  // under history_mutex
  size_t history_index = 0;          // under history_mutex
};

// Request JSON nested deeper than this is answered as a parse error.
inline constexpr size_t kMaxRequestDepth = 128;

inline constexpr std::string_view kParseError = R"({"id":0,"error":{"code":-32700,"message":"parse error"}})";
inline constexpr std::string_view kForwardTaskFailed =
    R"({"error":{"code":-32603,"message":"dispatch task failed"}})";
inline constexpr std::string_view kSessionSuffix = R"(,"sessionId":"ombrix-session-1")";

// The reply text, or the empty text when the reply was already queued.
// Blocks while the callbacks run: call it off the network threads.
std::string cdp_dispatch(std::string_view text, const CdpCallbacks& callbacks, CdpConnState& state,
                         CdpOutbox& outbox);

// {"id":ID,"result":RESULT SUFFIX}
std::string cdp_result_reply(std::string_view id, std::string_view suffix, std::string_view result);

// The process-wide count of successful navigations (loader ids end in it).
std::atomic<uint64_t>& navigation_counter();

}  // namespace cdp_ws
