#pragma once
// Motion vector prediction and reading, RFC 6386 §16.3, §16.4 and §17.
#include <array>
#include <cstdint>

#include "vp8/bool_decoder.h"
#include "vp8/frame_decoder.h"

namespace media::vp8 {

struct NearMvs {
  MotionVector best, nearest, near;
  std::array<std::uint8_t, 4> mode_probs{};
};

// Neighbours are null outside the frame.
NearMvs find_near_mvs(const Macroblock* above, const Macroblock* left, const Macroblock* above_left,
                      std::uint8_t ref_frame, const std::array<bool, 4>& sign_bias, int mbx, int mby,
                      int mb_cols, int mb_rows);

// One coded component (not yet doubled), with its 19 probabilities.
int read_mv_component(BoolDecoder& b, const std::uint8_t* probs);

// The 16 sub-block vectors of a split macroblock.
std::array<MotionVector, 16> read_split_mvs(BoolDecoder& b, const std::uint8_t* mv_probs, MotionVector best,
                                            const Macroblock* left, const Macroblock* above);

MotionVector clamp_mv(MotionVector mv, int mbx, int mby, int mb_cols, int mb_rows);

}  // namespace media::vp8
