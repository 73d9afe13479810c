#pragma once
// Reverses PNG scanline filtering (PNG §9) in place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.h"

namespace media {

// Which row code runs: the scalar rows, or the vector rows of an x86
// instruction set (Paeth for 3-byte pixels, Sub, Average and Paeth for
// 4-byte pixels; the rest stays scalar).
enum class UnfilterPath { kScalar, kSse2, kSsse3 };

// The fastest path this processor runs.
UnfilterPath best_unfilter_path();

// `data` holds `height` rows of a filter-type byte followed by `stride`
// filtered bytes. Each row is unfiltered where it stands, so the row above is
// already plain when the next one needs it. Fails with "unknown filter N" at
// the first row whose filter type is above 4. Every path gives the same bytes.
base::Result<void> png_unfilter(std::vector<uint8_t>& data, size_t stride, size_t height, unsigned bpp,
                                UnfilterPath path = best_unfilter_path());

namespace png_detail {

// Row code for the filters that carry from pixel to pixel: cur is
// unfiltered in place, up is the plain row above (zeros for the first row).
// A null entry leaves that filter to the scalar row.
using RowFilter = void (*)(uint8_t* cur, const uint8_t* up, size_t stride);
struct RowFilters {
  RowFilter sub, average, paeth;
};

extern const RowFilters kSse2Rows3, kSse2Rows4, kSsse3Rows3, kSsse3Rows4;

}  // namespace png_detail
}  // namespace media
