// Raw DEFLATE, zlib and gzip over the same bytes, with a small output limit so
// that expanding inputs stay fast; and the zlib stream read in pieces, each
// copied to a buffer of its own, whose result must equal the joined reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "media/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  (void)media::inflate(in, 1 << 20);
  (void)media::zlib_decompress(in, 1 << 20);
  (void)media::zlib_decompress_prefix(in, 4096);
  (void)media::gunzip(in, 1 << 20);

  // Piece lengths from the first byte's bits, so splits fall everywhere.
  if (size == 0) return 0;
  std::vector<std::vector<uint8_t>> copies;
  for (size_t at = 1, step = 0; at <= size; ++step) {
    const size_t n = std::min<size_t>(size - at, (data[0] >> (step % 8) & 7) + (step % 3 == 0 ? 0 : 1));
    copies.emplace_back(data + at, data + at + n);
    at += n;
    if (at == size) break;
  }
  std::vector<std::span<const uint8_t>> pieces(copies.begin(), copies.end());
  auto joined = media::zlib_decompress_prefix(in.subspan(1), 4096);
  auto split = media::zlib_decompress_prefix(pieces, 4096);
  if (joined.has_value() != split.has_value() || (joined ? *joined != *split : joined.error() != split.error()))
    std::abort();
  return 0;
}
