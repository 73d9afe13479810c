/*
 * Prints the message by length, as a string_view need not be zero-terminated, then flushes and
 * aborts.
 */
#include "base/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace base {

void invariant_failed(std::string_view message) {
  std::fprintf(stderr, "ombrix: invariant broken: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace base
