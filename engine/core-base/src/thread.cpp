#include "base/thread.h"

#include <pthread.h>

#include <string>

#include "base/invariant.h"

namespace base {

namespace {

void* thread_entry(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

void run_with_stack(size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, thread_entry, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  check(rc == 0, "cannot start thread: " + std::to_string(rc));
  pthread_join(thread, nullptr);
}

}  // namespace base
