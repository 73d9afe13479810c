#pragma once
// YUV 4:2:0 to RGBA8 conversion: ITU-R BT.601 studio range in fixed point,
// each pixel's chroma interpolated from the nearest samples (9-3-3-1).
#include <cstdint>

namespace media::vp8 {

// Writes every pixel of `rgba` (width * height * 4 bytes), alpha 255. U and
// V rows are stride / 2 apart. Does nothing for an empty picture.
void yuv420_to_rgba(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u,
                    const std::uint8_t* v, unsigned width, unsigned height, unsigned stride);

// One output row with chroma interpolated along the row only.
void yuv_row_one_chroma_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u,
                            const std::uint8_t* v, unsigned width);

// One output row with chroma also interpolated 3:1 between the near and the far row.
void yuv_row_two_chroma_rows(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u_near,
                             const std::uint8_t* u_far, const std::uint8_t* v_near,
                             const std::uint8_t* v_far, unsigned width);

}  // namespace media::vp8
