#include "shell/clock.h"

#include <chrono>

namespace shell {

int64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : ms;
}

}  // namespace shell
