// Feeds the pool's response reading from an in-memory connection; the first
// byte chooses the read size, the reuse flag and whether the request was HEAD.
#include <cstddef>
#include <cstdint>

#include "net/pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  auto transport = net::memory_transport(net::Bytes(data + 1, data + size), 1 + (control & 0x3f) * 97);
  (void)net::pool::read_raw_response(*transport, control & 0x40, control & 0x80);
  return 0;
}
