#pragma once
// The pause watch of one session: every poll of the debugger probe turns a
// change between running and parked into Debugger.paused (with the pause's
// record) or Debugger.resumed. A pause that starts and ends between two
// polls, or a step from one pause to the next unseen, gives no event.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace cdp_ws {

inline constexpr std::chrono::milliseconds kPausePollPeriod{150};
inline constexpr std::string_view kResumedEvent = R"({"method":"Debugger.resumed","params":{}})";

class PauseWatch {
 public:
  // The event one probe result calls for, if any.
  std::optional<std::string> step(const std::optional<std::pair<bool, std::string>>& probe);

 private:
  bool was_paused_ = false;
};

}  // namespace cdp_ws
