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

}  // namespace
