#include "base/stack_guard.h"

#include <gtest/gtest.h>

#include "base/thread.h"

namespace {

// Recurses until the guard says stop; returns the depth reached.
size_t dive(const base::StackGuard& guard, size_t depth) {
  volatile char pad[512];
  pad[1] = 1;
  pad[0] = static_cast<char>(depth);
  if (guard.exhausted()) return depth;
  size_t reached = dive(guard, depth + 1);
  pad[1] = 0;  // keeps the call out of tail position
  (void)pad;
  return reached;
}

TEST(StackGuard, StopsDeepRecursionBeforeTheStackEnds) {
  base::StackGuard guard;
  EXPECT_FALSE(guard.exhausted());
  size_t main_depth = dive(guard, 0);
  EXPECT_GT(main_depth, 100u);
  size_t big_depth = 0;
  base::run_with_stack(size_t{64} << 20, [&] {
    base::StackGuard big;
    big_depth = dive(big, 0);
  });
  EXPECT_GT(big_depth, main_depth);
}

// A body on a stack of its own, on this thread, is guarded by that stack's
// bounds, nested runs by their own, and the thread's own stack by its bounds
// again once the runs return.
TEST(StackGuard, FollowsRunsOnStacksOfTheirOwn) {
  const size_t main_depth = dive(base::StackGuard(), 0);
  size_t outer_depth = 0, inner_depth = 0, outer_after_inner = 0;
  base::run_on_own_stack(size_t{64} << 20, [&] {
    outer_depth = dive(base::StackGuard(), 0);
    base::run_on_own_stack(size_t{16} << 20, [&] { inner_depth = dive(base::StackGuard(), 0); });
    outer_after_inner = dive(base::StackGuard(), 0);
  });
  EXPECT_GT(outer_depth, main_depth);
  EXPECT_GT(inner_depth, 0u);
  EXPECT_LT(inner_depth, outer_depth);
  EXPECT_EQ(outer_after_inner, outer_depth);
  EXPECT_EQ(dive(base::StackGuard(), 0), main_depth);
}

}  // namespace
