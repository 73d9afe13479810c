#pragma once
// What a blocking await and the event loop's waits wait with: a monotonic
// clock, a sleep, the realm's due timers and its count of fetches in flight.
// A realm without a host of its own uses the process clock, its own timers
// and the thread's fetch host; tests hand in their own clock.
#include <cstdint>

namespace js {

struct Vm;

struct WaitHost {
  virtual ~WaitHost() = default;
  virtual uint64_t now_ms() = 0;
  virtual void sleep_ms(uint64_t ms) = 0;
  virtual void run_due_timers(Vm& vm) = 0;
  virtual bool requests_in_flight() = 0;
};

// The process clock and a real sleep, the realm's own timers and the
// thread's fetch host.
WaitHost& process_wait_host();

inline constexpr uint64_t kBlockingAwaitDeadlineMs = 8000;
inline constexpr uint64_t kBlockingAwaitPassMs = 2;

}  // namespace js
