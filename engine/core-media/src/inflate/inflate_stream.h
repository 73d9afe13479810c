#pragma once
// The block loop over a bit stream, shared by the raw, zlib and gzip entries.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "inflate/bit_stream.h"
#include "inflate/inflate_output.h"

namespace media::inflate_detail {

// Decodes blocks until the final one; `in` is then positioned after it.
const char* inflate_stream(BitStream& in, InflateOutput& out);
// One whole raw stream into a new vector.
// `capacity`: the least size of the result's buffer (see InflateOutput).
// `in` must start at the stream's first bit and hold `input_size` bytes.
base::Result<std::vector<uint8_t>> run_inflate(BitStream in, size_t input_size, size_t limit, bool stop_at_limit,
                                               size_t capacity);
base::Result<std::vector<uint8_t>> run_inflate(std::span<const uint8_t> data, size_t limit, bool stop_at_limit,
                                               size_t capacity = 0);
std::string limit_error(size_t limit);

}  // namespace media::inflate_detail
