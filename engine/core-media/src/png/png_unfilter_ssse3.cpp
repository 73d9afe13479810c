// SSSE3 rows (compiled with -mssse3, run only where the processor has it):
// a one-instruction absolute value for Paeth.
#if defined(__x86_64__)
#include <tmmintrin.h>

#include "png/png_unfilter_rows.h"

namespace media::png_detail {
namespace {

struct Ssse3Abs {
  __m128i operator()(__m128i x) const { return _mm_abs_epi16(x); }
};

template <unsigned Bpp>
void paeth_ssse3(uint8_t* cur, const uint8_t* up, size_t stride) {
  unfilter_paeth_row<Bpp>(cur, up, stride, Ssse3Abs{});
}

}  // namespace

// Sub and Average stay scalar for 3-byte pixels: moving 3 bytes at a time
// costs more than the vector step saves.
const RowFilters kSsse3Rows3 = {nullptr, nullptr, paeth_ssse3<3>};
const RowFilters kSsse3Rows4 = {unfilter_sub_row<4>, unfilter_average_row<4>, paeth_ssse3<4>};

}  // namespace media::png_detail

#endif  // __x86_64__
