#pragma once
// Brotli (RFC 7932) decoding of a whole stream held in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace media {

// Decodes one complete Brotli stream. Fails with a "brotli: ..." text, and
// never returns partial output, when the stream is malformed, is followed by
// further bytes, or would decode to more than `limit` bytes.
base::Result<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> input, size_t limit);

}  // namespace media
