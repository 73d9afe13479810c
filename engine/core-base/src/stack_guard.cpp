#include "base/stack_guard.h"

#include <pthread.h>

namespace base {

namespace {

// The stack this thread runs on when not its own (run_on_own_stack).
thread_local uintptr_t switched_low_end = 0;

// The lowest address of this thread's stack (stacks grow down on x86-64), found once per thread.
uintptr_t stack_low_end() {
  if (switched_low_end != 0) return switched_low_end;
  thread_local uintptr_t low = [] {
    pthread_attr_t attr;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &addr, &size);
      pthread_attr_destroy(&attr);
    }
    if (addr != nullptr) return reinterpret_cast<uintptr_t>(addr);
    // Unknown: assume the smallest common stack, 1 MiB below this frame.
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - (size_t{1} << 20);
  }();
  return low;
}

}  // namespace

uintptr_t use_stack_low_end(uintptr_t low) {
  const uintptr_t before = switched_low_end;
  switched_low_end = low;
  return before;
}

StackGuard::StackGuard(size_t reserve) : floor_(stack_low_end() + reserve) {}

}  // namespace base
