#pragma once
// Wall-clock time as the store and the window events read it.
#include <cstdint>

namespace shell {

// Unix epoch milliseconds from the system clock, truncated; 0 before 1970.
// While a FixedClock lives, its time instead.
int64_t now_ms();

// Holds now_ms() at a chosen time, for tests of time-dependent behaviour.
class FixedClock {
 public:
  explicit FixedClock(int64_t ms);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void set(int64_t ms);
};

}  // namespace shell
