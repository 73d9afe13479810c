#pragma once
// Motion vector prediction and reading, RFC 6386 §16.3, §16.4 and §17.
#include <array>
#include <cstdint>

#include "vp8/bool_decoder.h"
#include "vp8/frame_decoder.h"

namespace media::vp8 {

struct NearMvs {
  Vp8MotionVector best, nearest, near;
  std::array<std::uint8_t, 4> mode_probs{};
};

// Neighbours are null outside the frame.
NearMvs find_near_mvs(const Vp8Macroblock* above, const Vp8Macroblock* left, const Vp8Macroblock* above_left,
                      std::uint8_t ref_frame, const std::array<bool, 4>& sign_bias, int mbx, int mby,
                      int mb_cols, int mb_rows);

// One coded component (not yet doubled), with its 19 probabilities.
int read_mv_component(BoolDecoder& b, const std::uint8_t* probs);

// The 16 sub-block vectors of a split macroblock.
std::array<Vp8MotionVector, 16> read_split_mvs(BoolDecoder& b, const std::uint8_t* mv_probs, Vp8MotionVector best,
                                            const Vp8Macroblock* left, const Vp8Macroblock* above);

Vp8MotionVector clamp_mv(Vp8MotionVector mv, int mbx, int mby, int mb_cols, int mb_rows);

}  // namespace media::vp8
