#pragma once
// One RGBA row of a YUV 4:2:0 picture from its chroma columns. The vertical
// chroma blend of a row is done first, into 16-bit columns that carry four
// times a sample (kNear * near + kFar * far, kNear + kFar = 4); the columns
// are padded with a copy of the first before and of the last after, so every
// pixel x blends columns as (c[k] + 3 c[k + 1] + 8) >> 4 for x = 2k and
// (3 c[k + 1] + c[k + 2] + 8) >> 4 for x = 2k + 1 (indices into the padded
// columns), edges included.
#include <cstdint>

namespace media::vp8 {

// Writes width pixels (alpha 255). `u_cols` and `v_cols` hold
// (width + 1) / 2 + 2 padded columns.
void yuv_row_from_columns(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                          const std::uint16_t* v_cols, unsigned width);
void yuv_row_from_columns_scalar(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                                 const std::uint16_t* v_cols, unsigned width);
#if defined(__SSE2__)
void yuv_row_from_columns_sse2(std::uint8_t* rgba, const std::uint8_t* y, const std::uint16_t* u_cols,
                               const std::uint16_t* v_cols, unsigned width);
#endif

}  // namespace media::vp8
