// Raw DEFLATE, zlib and gzip over the same bytes, with a small output limit so
// that expanding inputs stay fast.
#include <cstddef>
#include <cstdint>
#include <span>

#include "media/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  (void)media::inflate(in, 1 << 20);
  (void)media::zlib_decompress(in, 1 << 20);
  (void)media::zlib_decompress_prefix(in, 4096);
  (void)media::gunzip(in, 1 << 20);
  return 0;
}
