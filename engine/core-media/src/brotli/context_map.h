#pragma once
// Context maps of RFC 7932 section 7.3.
#include <cstdint>
#include <vector>

#include "brotli/bit_reader.h"
#include "brotli/errors.h"

namespace media {

brotli_errors::Status brotli_read_context_map(BrotliBitReader& br, uint32_t size, uint32_t ntrees,
                                              std::vector<uint8_t>& map);

}  // namespace media
