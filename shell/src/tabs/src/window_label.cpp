/*
 * Makes labels for new windows from the clock, joining the milliseconds since the epoch and the
 * nanoseconds within the second.
 */
#include "tabs/window_label.h"

#include <chrono>

namespace tabs {

// The digits are joined without separator or padding: 1700 and 5 give 17005.
std::string window_label_text(uint64_t unix_ms, uint64_t subsec_ns) {
  return std::to_string(unix_ms) + std::to_string(subsec_ns);
}

std::string new_window_label() {
  using namespace std::chrono;
  auto first = system_clock::now().time_since_epoch();
  auto second = system_clock::now().time_since_epoch();
  // A clock before the epoch counts as 0, since a negative count would wrap in the unsigned cast.
  uint64_t ns = first.count() < 0 ? 0 : static_cast<uint64_t>(duration_cast<nanoseconds>(first).count() % 1000000000);
  uint64_t ms = second.count() < 0 ? 0 : static_cast<uint64_t>(duration_cast<milliseconds>(second).count());
  return window_label_text(ms, ns);
}

}  // namespace tabs
