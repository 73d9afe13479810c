#include "security/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace security {

void random_bytes(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // Without GRND_NONBLOCK the call waits only until the kernel's pool has
    // been seeded once, then never blocks and never runs short of entropy.
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace security
