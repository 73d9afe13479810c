// Decodes arbitrary bytes as a Brotli stream: must fail cleanly or succeed,
// never read out of bounds or exceed the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/brotli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLimit = 1 << 24;
  auto out = media::brotli_decompress({data, size}, kLimit);
  if (out && out->size() > kLimit) std::abort();
  return 0;
}
