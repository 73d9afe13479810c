// A sequence of header blocks through one decoder: the first byte picks the
// announced table size, then each block is preceded by its 2-byte length.
#include <cstddef>
#include <cstdint>

#include "net/hpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  net::hpack::HpackDecoder decoder;
  decoder.set_table_size(uint64_t{data[0]} * 64);
  size_t pos = 1;
  while (pos + 2 <= size) {
    const size_t length = std::min<size_t>(size_t{data[pos]} << 8 | data[pos + 1], size - pos - 2);
    pos += 2;
    auto headers = net::hpack::decode_block(decoder, {data + pos, length});
    pos += length;
    if (headers) (void)net::hpack::encode_block(*headers);
  }
  return 0;
}
