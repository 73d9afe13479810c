#pragma once
// What an engine answer carries besides its result: the console lines the
// page wrote (sent as Runtime.consoleAPICalled, an uncaught error as
// Runtime.exceptionThrown) and a link an input followed (the page is then
// navigated there, with a navigation's events).
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "cdp_ws/cdp_dispatch.h"

namespace cdp_ws {

struct EngineAnswer {
  std::string result;  // the answer without the members below
  std::optional<std::string> navigate_to;
};

// Sends the console events an answer carries and takes them out of it.
EngineAnswer take_page_events(std::string answer, CdpConnState& state, CdpOutbox& outbox);

// The console events of the lines the engine keeps since the last answer
// (a page load's own), asked for with Ombrix.takeEvents.
void send_pending_page_events(const CdpCallbacks& callbacks, CdpConnState& state, CdpOutbox& outbox);

}  // namespace cdp_ws
