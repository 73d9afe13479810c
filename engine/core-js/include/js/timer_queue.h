#pragma once
// A realm's timers: callbacks placed on a virtual time line and run in order
// of their position without waiting on a wall clock.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "js/value.h"

namespace js {

// One scheduled callback.
struct Timer {
  std::vector<Value> args;  // the callback's arguments
  uint64_t id = 0;
  double due = 0;    // position on the time line, milliseconds; the sort key with the id
  double delay = 0;  // the delay it was scheduled with
  double period = 0; // an interval's distance between runs (at least 1 ms)
  // When it falls due on the page's clock (performance.now() milliseconds):
  // the clock is moved forward to it before the callback runs.
  double clock_due = 0;
  Value callback;
  bool repeat = false;
};

struct TimerQueue {
  // A min-heap on (due, id).
  std::vector<Timer> heap;
  // Ids queued or running and not cleared: a heap entry whose id is not
  // here was cleared and is dropped when it comes up.
  std::unordered_set<uint64_t> live;
  // Heap entries cleared but not yet dropped.
  size_t dead = 0;
  // The position of the timer now running; 0 outside timer callbacks.
  double now = 0;
  // requestAnimationFrame's clock: 16 ms further on every call.
  double frame_clock = 0;
};

}  // namespace js
