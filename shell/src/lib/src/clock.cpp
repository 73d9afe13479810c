/*
 * Gives the time in milliseconds from one process-wide atomic when a test has set it, else from
 * the system clock.
 */
#include "shell/clock.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace shell {

namespace {

// The smallest int64 marks "not fixed", which leaves 0 and other negative times usable.
constexpr int64_t kNoFixedTime = std::numeric_limits<int64_t>::min();
std::atomic<int64_t> fixed_time{kNoFixedTime};

}  // namespace

int64_t now_ms() {
  if (int64_t fixed = fixed_time.load(std::memory_order_relaxed); fixed != kNoFixedTime) return fixed < 0 ? 0 : fixed;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : ms;
}

FixedClock::FixedClock(int64_t ms) { set(ms); }
// Returns to the system clock, not to an earlier fixed time.
FixedClock::~FixedClock() { fixed_time.store(kNoFixedTime, std::memory_order_relaxed); }
void FixedClock::set(int64_t ms) { fixed_time.store(ms, std::memory_order_relaxed); }

}  // namespace shell
