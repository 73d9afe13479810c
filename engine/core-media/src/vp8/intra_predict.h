#pragma once
// Intra prediction, RFC 6386 §12, on small bordered workspaces built from the
// (not yet loop-filtered) current frame.
#include <cstdint>

namespace media::vp8 {

// 17 rows of 21 bytes: row 0 holds the above-left pixel, 16 above and 4
// above-right pixels; column 0 of rows 1-16 the left pixels; rows 1-16,
// columns 1-16 the macroblock. Rows 4, 8 and 12 repeat the above-right pixels.
struct LumaWorkspace {
  static constexpr int kStride = 21;
  std::uint8_t px[17 * kStride];
  std::uint8_t* block() { return px + kStride + 1; }
};

// 9 rows of 9 bytes, laid out like the luma workspace without above-right.
struct ChromaWorkspace {
  static constexpr int kStride = 9;
  std::uint8_t px[9 * kStride];
  std::uint8_t* block() { return px + kStride + 1; }
};

void luma_workspace(LumaWorkspace& ws, const std::uint8_t* plane, int stride, int mbx, int mby, int mb_cols);
void chroma_workspace(ChromaWorkspace& ws, const std::uint8_t* plane, int stride, int mbx, int mby);

// A whole-block mode (DC, V, H, TM) on an n x n block at `block`.
void predict_block(std::uint8_t* block, int stride, int n, int mode, bool above_available, bool left_available);

// Per-sub-block prediction; adds each sub-block's residual before the next
// one is predicted; the masks are those of ResidualMasks.
void predict_subblocks(LumaWorkspace& ws, const std::uint8_t* modes, const std::int16_t* residuals,
                       std::uint32_t residual_mask, std::uint32_t dc_only_mask);

}  // namespace media::vp8
