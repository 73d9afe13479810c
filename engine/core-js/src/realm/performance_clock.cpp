// The clocks scripts read: performance.now() on a monotonic clock counted
// from the thread's performance time origin, and Date.now() on the wall
// clock.
#include <chrono>
#include <optional>

#include "js/realm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

uint64_t steady_clock_ns() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

thread_local MonotonicClockNs t_clock = steady_clock_ns;
// Set by the first performance.now() after a page run starts.
thread_local std::optional<uint64_t> t_time_origin_ns;

}  // namespace

void set_performance_clock(MonotonicClockNs clock) {
  t_clock = clock ? clock : steady_clock_ns;
  t_time_origin_ns.reset();
}

void reset_performance_time_origin() { t_time_origin_ns.reset(); }

void start_performance_time_origin() { t_time_origin_ns = t_clock(); }

double performance_now_ms() {
  uint64_t now = t_clock();
  if (!t_time_origin_ns) t_time_origin_ns = now;
  // A clock that steps back reads as no time passed, never as a negative span.
  uint64_t elapsed = now > *t_time_origin_ns ? now - *t_time_origin_ns : 0;
  double seconds = static_cast<double>(elapsed / 1'000'000'000ull);
  double nanos = static_cast<double>(elapsed % 1'000'000'000ull);
  // Whole seconds and the nanoseconds past them, each scaled on its own, so
  // a whole number of microseconds stays exact.
  return seconds * 1000.0 + nanos / 1e6;
}

Completion performance_now_native(const Value&, const Value*, size_t) {
  return Completion::normal(Value::number(performance_now_ms()));
}

Completion date_now_native(const Value&, const Value*, size_t) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return Completion::normal(Value::number(static_cast<double>(ms)));
}

}  // namespace js
