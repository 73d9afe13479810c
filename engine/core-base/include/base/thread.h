#pragma once
// Threads with a large explicit stack. Engine work runs on these: page input
// can make a recursive walk deep, and the default 8 MiB is not enough there.
#include <cstddef>
#include <functional>

namespace base {

inline constexpr size_t kContextBuilderStack = size_t{8} << 20;
inline constexpr size_t kEngineThreadStack = size_t{256} << 20;

// Runs `body` on a new thread with `stack_bytes` of stack and waits for it.
void run_with_stack(size_t stack_bytes, const std::function<void()>& body);
// Runs `body` on this thread over a stack of `stack_bytes` mapped for it,
// and returns when it ends; an exception that leaves `body` is rethrown
// here. For a process's one piece of engine work (a command-line run): it
// skips the start of a thread and the hand-over to it and back, and
// thread-local state stays the caller's. Sanitizer builds, and a machine that
// cannot map the stack, take a thread (run_with_stack) instead.
void run_on_own_stack(size_t stack_bytes, const std::function<void()>& body);
// Starts `body` on a new detached thread with `stack_bytes` of stack; false
// when no thread could be started (nothing runs then).
bool spawn_detached_with_stack(size_t stack_bytes, std::function<void()> body);

}  // namespace base
