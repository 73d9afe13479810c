/*
 * Runs a function on a new pthread with a chosen stack size, either detached or joined before
 * returning.
 */
#include "base/thread.h"

#include <pthread.h>

#include <memory>
#include <string>

#include "base/invariant.h"

namespace base {

namespace {

void* thread_entry(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

void* detached_entry(void* arg) {
  // Takes ownership, so the function object is destroyed on this thread once the body ends.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

bool spawn_detached_with_stack(size_t stack_bytes, std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  // owned keeps the body until creation has succeeded, so a failed start frees it on return.
  const int rc = pthread_create(&thread, &attr, detached_entry, owned.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  (void)owned.release();  // the thread owns it now
  return true;
}

void run_with_stack(size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // The body is passed by address without a copy; the join below keeps the caller, and so the
  // reference, in place until the thread has ended.
  int rc = pthread_create(&thread, &attr, thread_entry, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  check(rc == 0, "cannot start thread: " + std::to_string(rc));
  pthread_join(thread, nullptr);
}

}  // namespace base
