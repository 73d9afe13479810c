// Engine work on a stack of its own without a thread of its own: the stack is
// mapped, entered with swapcontext and left when the body returns.
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

#include "base/stack_guard.h"
#include "base/thread.h"

namespace base {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers track one stack per thread: a switch they are not told of
// reads as stack corruption to them.
constexpr bool kSwitchStacks = false;
#else
constexpr bool kSwitchStacks = true;
#endif

struct OwnStackRun {
  const std::function<void()>* body;
  std::exception_ptr error;
};

// makecontext passes only int arguments, so the run is handed over here.
thread_local OwnStackRun* entering = nullptr;

void own_stack_entry() {
  OwnStackRun* run = entering;
  try {
    (*run->body)();
  } catch (...) {
    run->error = std::current_exception();
  }
  // Returning resumes the caller's context (uc_link).
}

// The thread the fallback takes would end the process on an exception leaving
// the body; it is carried back here instead, as on the own stack.
void run_on_thread_rethrowing(size_t stack_bytes, const std::function<void()>& body) {
  std::exception_ptr error;
  run_with_stack(stack_bytes, [&] {
    try {
      body();
    } catch (...) {
      error = std::current_exception();
    }
  });
  if (error) std::rethrow_exception(error);
}

}  // namespace

void run_on_own_stack(size_t stack_bytes, const std::function<void()>& body) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t guard = page;  // an unmapped page below the stack catches an overrun
  const size_t bytes = (stack_bytes + page - 1) / page * page;
  void* mapped = kSwitchStacks ? mmap(nullptr, guard + bytes, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0)
                               : MAP_FAILED;
  if (mapped == MAP_FAILED || mprotect(mapped, guard, PROT_NONE) != 0) {
    if (mapped != MAP_FAILED) munmap(mapped, guard + bytes);
    run_on_thread_rethrowing(stack_bytes, body);
    return;
  }
  char* low = static_cast<char*>(mapped) + guard;

  OwnStackRun run{&body, nullptr};
  ucontext_t caller{}, callee{};
  bool entered = false;
  if (getcontext(&callee) == 0) {
    callee.uc_stack.ss_sp = low;
    callee.uc_stack.ss_size = bytes;
    callee.uc_link = &caller;
    makecontext(&callee, own_stack_entry, 0);
    entering = &run;
    const uintptr_t outer = use_stack_low_end(reinterpret_cast<uintptr_t>(low));
    // A failed switch returns at once, before the body has run.
    entered = swapcontext(&caller, &callee) == 0;
    use_stack_low_end(outer);
    entering = nullptr;
  }
  munmap(mapped, guard + bytes);
  if (!entered) return run_on_thread_rethrowing(stack_bytes, body);
  if (run.error) std::rethrow_exception(run.error);
}

}  // namespace base
