// SSE2 rows: every x86-64 processor has them.
#if defined(__x86_64__)
#include "png/png_unfilter_rows.h"

namespace media::png_detail {
namespace {

// |x| as max(x, -x); SSE2 has no absolute value.
struct Sse2Abs {
  __m128i operator()(__m128i x) const { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
};

template <unsigned Bpp>
void paeth_sse2(uint8_t* cur, const uint8_t* up, size_t stride) {
  unfilter_paeth_row<Bpp>(cur, up, stride, Sse2Abs{});
}

}  // namespace

// Sub and Average stay scalar for 3-byte pixels: moving 3 bytes at a time
// costs more than the vector step saves.
const RowFilters kSse2Rows3 = {nullptr, nullptr, paeth_sse2<3>};
const RowFilters kSse2Rows4 = {unfilter_sub_row<4>, unfilter_average_row<4>, paeth_sse2<4>};

}  // namespace media::png_detail

#endif  // __x86_64__
