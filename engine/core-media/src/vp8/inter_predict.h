#pragma once
// Motion-compensated prediction, RFC 6386 §18: six-tap interpolation for
// version 0, bilinear for versions 1-3. Reference pixels outside the
// macroblock-aligned plane are those of its nearest edge.
#include <array>
#include <cstdint>

#include "vp8/frame_decoder.h"

namespace media::vp8 {

struct RefPlane {
  const std::uint8_t* px;
  int stride, width, height;
};

// Predicts the w x h block at (x, y) displaced by `mv` (eighths of a pixel of
// this plane) into `dst`. w and h are 4, 8 or 16.
void predict_inter_block(std::uint8_t* dst, int dst_stride, const RefPlane& ref, int x, int y, MotionVector mv,
                         int w, int h, bool bilinear);

// The chroma vectors of a split macroblock's quarters (top-left, top-right,
// bottom-left, bottom-right); `full_pixel` drops their fractions.
std::array<MotionVector, 4> split_chroma_mvs(const std::array<MotionVector, 16>& mvs, bool full_pixel);

// The chroma vector of a whole-macroblock luma vector.
MotionVector chroma_mv(MotionVector mv, bool full_pixel);

}  // namespace media::vp8
