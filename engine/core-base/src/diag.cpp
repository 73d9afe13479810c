/*
 * Writes one tagged line to standard error, built whole before the lock is taken so that lines
 * from concurrent callers do not mix.
 */
#include "base/diag.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace base {

void diag(std::string_view tag, std::string_view message) {
  static std::mutex lock;
  std::string line;
  line.reserve(tag.size() + message.size() + 4);
  line += '[';
  line += tag;
  line += "] ";
  line += message;
  line += '\n';
  std::lock_guard guard(lock);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace base
