// Layout switches, statistics and the runaway guard.
#include "lib/layout_switches.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/debug_quote.h"
#include "base/diag.h"
#include "base/env.h"
#include "base/thread_cell.h"
#include "layout/driver.h"

namespace layout {

namespace {

// per_box is indexed by box id and grows on demand; a zero entry is an id that was never recorded.
struct LayoutStats {
  std::uint64_t layout_calls = 0;
  std::uint64_t collect_words_calls = 0;
  std::vector<std::uint32_t> per_box;
};

// The statistics and the guard count are both per thread, so a report or a guard limit covers the
// calling thread's work only. Nothing here resets the statistics.
thread_local base::ThreadCell<LayoutStats> layout_stats_cell;
thread_local std::uint64_t guard_call_count = 0;

constexpr std::uint64_t kGuardProgressEvery = 1'000'000;
// Must stay a multiple of kGuardProgressEvery: the limit is tested only on calls that reach a
// progress step.
constexpr std::uint64_t kGuardLimit = 30'000'000;

std::string debug_option(const std::optional<std::string>& tag) {
  return tag ? "Some(" + base::debug_quoted(*tag) + ")" : "None";
}

}  // namespace

bool layout_stats_enabled() {
  // The static is initialised on the first call, so later changes to the environment have no
  // effect. The other switches work the same way.
  static const bool on = base::env_flag("OMBRIX_LAYOUT_STATS");
  return on;
}
bool layout_guard_enabled() {
  static const bool on = base::env_flag("OMBRIX_LAYOUT_GUARD");
  return on;
}
bool font_debug_enabled() {
  static const bool on = base::env_flag("OMBRIX_FONT_DEBUG");
  return on;
}
bool verify_intrinsic_enabled() {
  static const bool on = base::env_flag("OMBRIX_VERIFY_INTRINSIC");
  return on;
}
bool verify_intrinsic_dump_enabled() {
  static const bool on = base::env_flag("OMBRIX_VERIFY_INTRINSIC_DUMP");
  return on;
}
bool intrinsic_memo_disabled() {
  static const bool on = base::env_flag("OMBRIX_NO_INTRINSIC_MEMO");
  return on;
}

void record_layout_call(std::uint32_t box_id) {
  auto stats = layout_stats_cell.borrow_mut();
  ++stats->layout_calls;
  // Id 0 adds to the total but gets no entry of its own.
  if (box_id == 0) return;
  // The id is widened before adding 1, so the largest 32-bit id cannot wrap to size 0.
  if (stats->per_box.size() <= box_id) stats->per_box.resize(std::size_t{box_id} + 1, 0);
  ++stats->per_box[box_id];
}

void record_collect_words_call() { ++layout_stats_cell.borrow_mut()->collect_words_calls; }

std::string layout_stats_line() {
  auto stats = layout_stats_cell.borrow();
  std::uint64_t boxes = 0, redundant = 0, max_per_box = 0;
  for (std::uint32_t n : stats->per_box) {
    if (n == 0) continue;
    ++boxes;
    // The first layout of a box is necessary and each further one counts as redundant: counts 1,
    // 3, 0, 2 give boxes=3, redundant=3, max=3.
    if (n >= 2) redundant += n - 1;
    max_per_box = std::max<std::uint64_t>(max_per_box, n);
  }
  return "[layout-stats] layout_block calls=" + std::to_string(stats->layout_calls) +
         " collect_words=" + std::to_string(stats->collect_words_calls) + " boxes=" + std::to_string(boxes) +
         " redundant-relayouts=" + std::to_string(redundant) + " max-per-box=" + std::to_string(max_per_box) + "\n";
}

void count_guarded_call(const std::optional<std::string>& tag, const std::optional<std::uint64_t>& node,
                        std::size_t children, float available_width) {
  ++guard_call_count;
  if (guard_call_count % kGuardProgressEvery != 0) return;
  // Equality trips once, at the limit itself, and the throw takes the place of that step's
  // progress line.
  if (guard_call_count == kGuardLimit)
    throw LayoutAborted("[layout-guard] runaway layout: 30M calls at tag=" + debug_option(tag));
  // The largest float needs 39 digits before the point, so 64 bytes hold any width.
  char width[64];
  std::snprintf(width, sizeof width, "%.1f", static_cast<double>(available_width));
  base::diag("layout-guard", std::to_string(guard_call_count / kGuardProgressEvery) + "M calls; tag=" +
                                    debug_option(tag) + " node=" +
                                    (node ? "Some(" + std::to_string(*node) + ")" : std::string("None")) +
                                    " children=" + std::to_string(children) + " w=" + width);
}

void reset_guard_count() { guard_call_count = 0; }

}  // namespace layout
