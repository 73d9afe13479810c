// The clocks scripts read: performance.now() on a monotonic clock counted
// from the thread's performance time origin, and Date.now() on the wall
// clock. Both are the page's clock: when timers run on the virtual time line,
// the clock is moved forward to each timer's due time before it runs, so the
// two read the real time plus every span the page skipped.
#include <algorithm>
#include <chrono>
#include <cmath>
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
// The time the page's clock was moved past the real one, nanoseconds.
thread_local uint64_t t_skipped_ns = 0;

}  // namespace

void set_performance_clock(MonotonicClockNs clock) {
  t_clock = clock ? clock : steady_clock_ns;
  t_time_origin_ns.reset();
  t_skipped_ns = 0;
}

void reset_performance_time_origin() {
  t_time_origin_ns.reset();
  t_skipped_ns = 0;
}

void start_performance_time_origin() {
  t_time_origin_ns = t_clock();
  t_skipped_ns = 0;
}

void advance_page_clock_to(double performance_ms) {
  const double now = performance_now_ms();
  if (!(performance_ms > now)) return;
  // At most a year per step, so a huge delay cannot overflow the count.
  const double skip_ms = std::min(performance_ms - now, 365.0 * 24 * 3600 * 1000);
  t_skipped_ns += static_cast<uint64_t>(std::ceil(skip_ms * 1e6));
}

double page_date_now_ms() {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  if (ns < 0) return 0;
  return std::floor((static_cast<double>(ns) + static_cast<double>(t_skipped_ns)) / 1e6);
}

double performance_now_ms() {
  uint64_t now = t_clock() + t_skipped_ns;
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
  return Completion::normal(Value::number(page_date_now_ms()));
}

}  // namespace js
