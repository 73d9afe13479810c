#pragma once
// How much of the current thread's stack a recursive algorithm may still use.
// Recursion whose depth follows the input (a backtracking matcher) asks
// `exhausted()` at each level and gives up cleanly before the stack runs out,
// whatever the thread's stack size (8 MiB default threads, 256 MiB engine threads).
#include <cstddef>
#include <cstdint>

namespace base {

// Tells the guards of this thread that it now runs on the stack whose lowest
// address is `low` (0: on its own stack again); returns the value it replaces.
uintptr_t use_stack_low_end(uintptr_t low);

class StackGuard {
 public:
  // Leaves `reserve` bytes of the thread's stack unused (for the caller's own
  // frames after the recursion returns, signal handlers, sanitizer runtimes).
  explicit StackGuard(size_t reserve = size_t{256} << 10);
  bool exhausted() const {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < floor_;
  }

 private:
  uintptr_t floor_;
};

}  // namespace base
