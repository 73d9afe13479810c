/*
 * Builds the callbacks through which DevTools requests reach the engine thread, and reads the
 * debugger's state directly. The forwarder and the navigator each clone the bridge's sender once,
 * when they are built, so later calls do not touch the bridge or its lock. A call clones that
 * sender again, sends one request with a single-use reply channel and blocks until the answer
 * comes or the channel is lost. Navigation first checks whether the URL carries its own document,
 * and otherwise has the engine load it.
 */
#include "engine_bridge/cdp_callbacks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/json.h"
#include "base/utf8.h"
#include "engine_bridge/call_engine.h"
#include "js/debugger_engine.h"

namespace engine_bridge {

namespace {

// One callback's own clone of the engine channel's sender.
struct SenderHolder {
  std::mutex mutex;
  Sender<EngineRequest> sender;
};

// Each holder is one more live sender: while a callback keeps it, the engine thread does not end
// and ~EngineBridge can wait the full kEngineEndWait. A poisoned bridge stops the program here.
std::shared_ptr<SenderHolder> clone_bridge_sender(EngineBridge& bridge) {
  auto holder = std::make_shared<SenderHolder>();
  std::lock_guard lock(bridge.mutex());
  if (bridge.poisoned()) {
    std::fputs("engine tx\n", stderr);
    std::abort();
  }
  holder->sender = bridge.sender();
  return holder;
}

// The lock covers just the copy, so a call waiting long for its reply does not block others that
// share the holder.
std::optional<Sender<EngineRequest>> clone_held_sender(SenderHolder& holder) {
  std::lock_guard lock(holder.mutex);
  return holder.sender;
}

constexpr std::string_view kForwardLock = R"({"error":{"code":-32603,"message":"engine lock"}})";
constexpr std::string_view kForwardGone = R"({"error":{"code":-32000,"message":"engine gone"}})";
constexpr std::string_view kForwardLost = R"({"error":{"code":-32603,"message":"engine reply lost"}})";

std::string forward_cdp_call(SenderHolder& holder, std::string_view method, std::string_view params) {
  std::optional<Sender<EngineRequest>> sender = clone_held_sender(holder);
  if (!sender) return std::string(kForwardLock);
  auto [reply, waiter] = make_oneshot<base::Result<std::string>>();
  if (sender->send(CdpCallRequest{std::string(method), std::string(params), std::move(reply)}))
    return std::string(kForwardGone);
  std::optional<base::Result<std::string>> answer = std::move(waiter).recv();
  if (!answer) return std::string(kForwardLost);
  if (*answer) return std::move(**answer);
  std::string out = R"({"error":{"code":-32603,"message":)";
  base::append_json_string(out, answer->error());
  out += "}}";
  return out;
}

base::Result<std::monostate> navigate_engine(SenderHolder& holder, std::string_view url) {
  std::optional<Sender<EngineRequest>> sender = clone_held_sender(holder);
  if (!sender) return base::fail(std::string(kEngineLock));
  auto [reply, waiter] = make_oneshot<base::Result<EngineFrame>>();
  std::optional<EngineRequest> refused;
  // Both requests carry true for `devtools`, so an emulated width replaces kNavigatorWidth. The
  // URL load passes height 0, which means no band.
  if (std::optional<std::string> html = inline_document_of(url))
    refused = sender->send(LoadRequest{std::move(*html), "", kNavigatorWidth, std::move(reply), true});
  else
    refused = sender->send(LoadUrlRequest{std::string(url), kNavigatorWidth, 0, std::move(reply), true});
  if (refused) return base::fail("engine gone");
  std::optional<base::Result<EngineFrame>> answer = std::move(waiter).recv();
  if (!answer) return base::fail(std::string(kEngineReplyLost));
  if (!*answer) return std::unexpected(std::move(answer->error()));
  return std::monostate{};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> inline_document_of(std::string_view url) {
  if (url.empty() || url == "about:blank") return std::string(kBlankDocument);
  constexpr std::string_view kDataHtml = "data:text/html,";
  if (!url.starts_with(kDataHtml)) return std::nullopt;
  std::string bytes;
  bytes.reserve(url.size() - kDataHtml.size());
  for (size_t i = kDataHtml.size(); i < url.size(); ++i) {
    // Both digits must lie inside the text and be hexadecimal: "%3C" gives 3 * 16 + 12 = 60, '<',
    // while "%zz" or a trailing "%4" stays as written.
    if (url[i] == '%' && i + 2 < url.size()) {
      const int hi = hex_digit(url[i + 1]), lo = hex_digit(url[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += url[i];
  }
  // Decoding to UTF-8 waits until all bytes are joined, so a character spread over several escapes
  // stays whole.
  return base::utf8_lossy(bytes);
}

CdpForwarder cdp_forwarder(EngineBridge& bridge) {
  std::shared_ptr<SenderHolder> holder = clone_bridge_sender(bridge);
  return [holder](std::string_view method, std::string_view params) {
    return forward_cdp_call(*holder, method, params);
  };
}

CdpNavigator cdp_navigator(EngineBridge& bridge) {
  std::shared_ptr<SenderHolder> holder = clone_bridge_sender(bridge);
  return [holder](std::string_view url) { return navigate_engine(*holder, url); };
}

std::optional<std::pair<bool, std::string>> debugger_probe() {
  std::optional<js::DebuggerSnapshot> snapshot = js::debugger_snapshot();
  if (!snapshot) return std::nullopt;
  return std::make_pair(snapshot->paused, std::move(snapshot->pause_json));
}

}  // namespace engine_bridge
