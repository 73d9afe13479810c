#pragma once
// Reverses PNG scanline filtering (PNG §9) in place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.h"

namespace media {

// `data` holds `height` rows of a filter-type byte followed by `stride`
// filtered bytes. Each row is unfiltered where it stands, so the row above is
// already plain when the next one needs it. Fails with "unknown filter N" at
// the first row whose filter type is above 4.
base::Result<void> png_unfilter(std::vector<uint8_t>& data, size_t stride, size_t height, unsigned bpp);

}  // namespace media
