// The PNG writer with its IDAT size limit as a parameter, so tests can split
// a small image over many chunks.
#pragma once

#include "paint/png.h"

namespace paint::png_detail {

// PNG's limit on a chunk's length.
inline constexpr uint64_t kMaxChunkLength = 0x7FFFFFFF;

base::Result<std::vector<uint8_t>> encode_png_split(uint32_t width, uint32_t height,
                                                    std::span<const uint8_t> pixels, uint64_t max_idat);

}  // namespace paint::png_detail
