/*
 * Passes requests for random bytes on to the security module.
 */
#include "net/random.h"

#include "security/random.h"

namespace net {

void random_bytes(std::span<uint8_t> out) { security::random_bytes(out); }

}  // namespace net
