#include "base/env.h"
#include "cdp_ws/cdp_server.h"
#include "engine_bridge/cdp_callbacks.h"

namespace cdp_ws {

std::unique_ptr<CdpServer> start_cdp_server(engine_bridge::EngineBridge& bridge, uint16_t port) {
  CdpCallbacks callbacks{engine_bridge::cdp_forwarder(bridge), engine_bridge::cdp_navigator(bridge),
                         engine_bridge::debugger_probe};
  return cdp_listen(port, std::move(callbacks),
                    allowed_origins_from(base::env_value("OMBRIX_CDP_ALLOW_ORIGINS").value_or("")));
}

std::optional<uint16_t> cdp_port_from_env() {
  const std::optional<std::string>& text = base::env_value("OMBRIX_CDP_PORT");
  if (!text) return std::nullopt;
  return parse_cdp_port(*text);
}

}  // namespace cdp_ws
