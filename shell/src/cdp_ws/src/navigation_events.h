#pragma once
#include <string_view>

#include "cdp_ws/cdp_dispatch.h"

namespace cdp_ws {

// The ten lifecycle events of a navigation to `url` with loader id `loader`
// (the network events of its requests among them when the session enabled
// the Network domain), then the isolated context when a world name is kept.
void cdp_navigation_events(std::string_view url, std::string_view loader, const CdpCallbacks& callbacks,
                           CdpConnState& state, CdpOutbox& outbox);

}  // namespace cdp_ws
