/*
 * Turns filtered PNG rows back into plain bytes in place, from the top down, because filters 2 to
 * 4 read the finished row above. The row functions are looked up once per call from the path and
 * pixel size. Each row then goes by its filter byte to the inline loop, a vector function or,
 * where the table or entry is null, the scalar code.
 */
#include "png/png_unfilter.h"

#include <cstdlib>
#include <string>

namespace media {
namespace {

// PNG §9.4: the predictor nearest to a + b - c, ties going to a, then b.
inline uint8_t paeth(int a, int b, int c) {
  // Kept in int because p can run from -255 to 510. With a = 10, b = 20, c = 12, p is 18, the
  // distances are 8, 2 and 6, and b wins.
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Takes filters 1, 3 and 4 only. The first bpp bytes have no left neighbour, which counts as zero:
// filter 1 leaves them unchanged, and filter 4 adds up[x], as paeth(0, b, 0) is b.
void unfilter_row_scalar(uint8_t filter, uint8_t* cur, const uint8_t* up, size_t stride, unsigned bpp) {
  switch (filter) {
    case 1:
      for (size_t x = bpp; x < stride; ++x) cur[x] = static_cast<uint8_t>(cur[x] + cur[x - bpp]);
      break;
    case 3:
      for (size_t x = 0; x < stride && x < bpp; ++x) cur[x] = static_cast<uint8_t>(cur[x] + up[x] / 2);
      // The sum is halved before narrowing, so its carry survives: 200 and 100 give 150.
      for (size_t x = bpp; x < stride; ++x) cur[x] = static_cast<uint8_t>(cur[x] + (cur[x - bpp] + up[x]) / 2);
      break;
    case 4:
      for (size_t x = 0; x < stride && x < bpp; ++x) cur[x] = static_cast<uint8_t>(cur[x] + up[x]);
      for (size_t x = bpp; x < stride; ++x)
        cur[x] = static_cast<uint8_t>(cur[x] + paeth(cur[x - bpp], up[x], up[x - bpp]));
      break;
  }
}

const png_detail::RowFilters* vector_rows(UnfilterPath path, unsigned bpp) {
#if defined(__x86_64__)
  if (bpp == 3 || bpp == 4) {
    if (path == UnfilterPath::kSsse3) return bpp == 3 ? &png_detail::kSsse3Rows3 : &png_detail::kSsse3Rows4;
    if (path == UnfilterPath::kSse2) return bpp == 3 ? &png_detail::kSse2Rows3 : &png_detail::kSse2Rows4;
  }
#else
  (void)path, (void)bpp;
#endif
  return nullptr;
}

}  // namespace

UnfilterPath best_unfilter_path() {
#if defined(__x86_64__)
  static const UnfilterPath best = __builtin_cpu_supports("ssse3") ? UnfilterPath::kSsse3 : UnfilterPath::kSse2;
  return best;
#else
  return UnfilterPath::kScalar;
#endif
}

base::Result<void> png_unfilter(std::vector<uint8_t>& data, size_t stride, size_t height, unsigned bpp,
                                UnfilterPath path) {
  static const uint8_t kZeroRow[1] = {0};
  std::vector<uint8_t> zeros;  // the row above the first row
  const png_detail::RowFilters* rows = vector_rows(path, bpp);
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = data.data() + y * (stride + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    const uint8_t* up;
    if (y > 0) {
      up = cur - (stride + 1);
    } else if (filter >= 2 && filter <= 4) {
      zeros.assign(stride, 0);
      up = zeros.data();
    } else {
      // Filters 0 and 1 never read up, so no zero row is allocated.
      up = kZeroRow;
    }
    // On failure the rows above are already unfiltered in data.
    if (filter > 4) return base::fail("unknown filter " + std::to_string(filter));
    if (filter == 0) continue;
    if (filter == 2) {
      for (size_t x = 0; x < stride; ++x) cur[x] = static_cast<uint8_t>(cur[x] + up[x]);
    } else if (const png_detail::RowFilter vector =
                   rows == nullptr ? nullptr : filter == 1 ? rows->sub : filter == 3 ? rows->average : rows->paeth) {
      vector(cur, up, stride);
    } else {
      unfilter_row_scalar(filter, cur, up, stride, bpp);
    }
  }
  return {};
}

}  // namespace media
