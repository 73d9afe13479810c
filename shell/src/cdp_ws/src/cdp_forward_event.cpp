#include "cdp_ws/cdp_forward_event.h"

namespace cdp_ws {

std::optional<std::string> PauseWatch::step(const std::optional<std::pair<bool, std::string>>& probe) {
  const bool paused = probe && probe->first;
  if (paused == was_paused_) return std::nullopt;
  was_paused_ = paused;
  if (!paused) return std::string(kResumedEvent);
  return R"({"method":"Debugger.paused","params":)" + probe->second + "}";
}

}  // namespace cdp_ws
