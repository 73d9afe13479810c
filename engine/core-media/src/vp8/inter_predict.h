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
void predict_inter_block(std::uint8_t* dst, int dst_stride, const RefPlane& ref, int x, int y, Vp8MotionVector mv,
                         int w, int h, bool bilinear);

// The chroma vectors of a split macroblock's quarters (top-left, top-right,
// bottom-left, bottom-right); `full_pixel` drops their fractions.
std::array<Vp8MotionVector, 4> split_chroma_mvs(const std::array<Vp8MotionVector, 16>& mvs, bool full_pixel);

// The chroma vector of a whole-macroblock luma vector.
Vp8MotionVector chroma_mv(Vp8MotionVector mv, bool full_pixel);

// The six-tap filters by phase (RFC 6386 §18.3); taps apply at -2..+3.
extern const int kSixtap[8][6];

// One six-tap pass over `rows` rows of w pixels, clamped to 0..255; `step`
// is 1 for a horizontal pass or the source stride for a vertical one.
void sixtap_rows_scalar(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                        int rows, const int* taps);
#if defined(__SSE2__)
// The same on 16-bit lanes, 8 (or, for w = 4, 4) pixels at a time.
void sixtap_rows_sse2(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                      int rows, const int* taps);
// The same with SSSE3 byte-pair products, 16, 8 or 4 pixels at a time; only
// for processors that have SSSE3.
void sixtap_rows_ssse3(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                       int rows, const int* taps);
#endif

}  // namespace media::vp8
