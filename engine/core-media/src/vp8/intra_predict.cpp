/*
 * Predicts macroblocks from their already reconstructed neighbours inside a small bordered
 * workspace. The workspace builders copy the neighbouring pixels, or fixed values at the frame's
 * edges, into the border, so the predictors can read above and left without testing the position.
 * predict_block then fills a whole block in one mode, while predict_subblocks goes through sixteen
 * 4x4 blocks and adds the residual to each as it goes. The border must be gathered before either
 * predictor runs.
 */
#include "vp8/intra_predict.h"

#include <algorithm>
#include <cstring>

#include "vp8/idct.h"

namespace media::vp8 {
namespace {

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
std::uint8_t avg2(int x, int y) { return static_cast<std::uint8_t>((x + y + 1) >> 1); }
std::uint8_t avg3(int x, int y, int z) { return static_cast<std::uint8_t>((x + 2 * y + z + 2) >> 2); }

// Fills row 0 and column 0 of an n x n workspace from the frame.
void gather_edges(std::uint8_t* px, int ws_stride, int n, const std::uint8_t* plane, int stride, int x0, int y0,
                  int mbx, int mby) {
  if (mby == 0) {
    // Covers the corner as well, so in the top row the corner is 127 even at the left frame edge;
    // in lower rows of the first column it is 129.
    std::memset(px, 127, n + 1);
  } else {
    std::memcpy(px + 1, plane + (y0 - 1) * stride + x0, n);
    px[0] = mbx == 0 ? 129 : plane[(y0 - 1) * stride + x0 - 1];
  }
  for (int r = 0; r < n; ++r) px[(r + 1) * ws_stride] = mbx == 0 ? 129 : plane[(y0 + r) * stride + x0 - 1];
}

}  // namespace

void luma_workspace(LumaWorkspace& ws, const std::uint8_t* plane, int stride, int mbx, int mby, int mb_cols) {
  constexpr int S = LumaWorkspace::kStride;
  const int x0 = 16 * mbx, y0 = 16 * mby;
  gather_edges(ws.px, S, 16, plane, stride, x0, y0, mbx, mby);
  // Column 17 of row 0, just past the corner and the sixteen pixels above.
  std::uint8_t* right = ws.px + 17;
  if (mby == 0) {
    std::memset(right, 127, 4);
  } else if (mbx == mb_cols - 1) {
    // Nothing lies above and to the right of the last macroblock in a row, so the last pixel above
    // it is repeated.
    std::memset(right, plane[(y0 - 1) * stride + x0 + 15], 4);
  } else {
    std::memcpy(right, plane + (y0 - 1) * stride + x0 + 16, 4);
  }
  // Sub-blocks 7, 11 and 15 look for their above-right pixels in these rows. Those positions
  // belong to the macroblock on the right, which is not part of this workspace, so the pixels from
  // row 0 stand in.
  for (int r = 4; r <= 12; r += 4) std::memcpy(ws.px + r * S + 17, right, 4);
}

void chroma_workspace(ChromaWorkspace& ws, const std::uint8_t* plane, int stride, int mbx, int mby) {
  gather_edges(ws.px, ChromaWorkspace::kStride, 8, plane, stride, 8 * mbx, 8 * mby, mbx, mby);
}

namespace {

// With the size fixed at compile time the row fills and copies become a few
// vector stores instead of library calls.
template <int n>
void predict_block_of_size(std::uint8_t* block, int stride, int mode, bool above_available, bool left_available) {
  const std::uint8_t* above = block - stride;
  switch (mode) {
    case 1:  // V_PRED
      for (int r = 0; r < n; ++r) std::memcpy(block + r * stride, above, n);
      return;
    case 2:  // H_PRED
      for (int r = 0; r < n; ++r) std::memset(block + r * stride, block[r * stride - 1], n);
      return;
    case 3: {  // TM_PRED
      const int p = above[-1];
      for (int r = 0; r < n; ++r) {
        // Left minus corner is fixed along a row, so each pixel costs one addition and a clamp.
        // Left 200, corner 50 and above 100 give 250.
        const int l = block[r * stride - 1] - p;
        for (int c = 0; c < n; ++c) block[r * stride + c] = clamp255(l + above[c]);
      }
      return;
    }
    default: {  // DC_PRED
      // One less than log2(n). One edge adds 1 and both add 2: for n = 16 the sum of 32 pixels is
      // shifted by 5, that of 16 pixels by 4.
      const int shift = n == 16 ? 3 : 2;
      int sum = 0, count_shift = shift;
      if (above_available)
        for (int c = 0; c < n; ++c) sum += above[c];
      if (left_available)
        for (int r = 0; r < n; ++r) sum += block[r * stride - 1];
      // With neither edge available the block is mid-grey. This mode goes by the flags and leaves
      // the 127 and 129 border values out of the mean.
      int dc = 128;
      if (above_available || left_available) {
        count_shift += (above_available && left_available) ? 2 : 1;
        dc = (sum + (1 << (count_shift - 1))) >> count_shift;
      }
      for (int r = 0; r < n; ++r) std::memset(block + r * stride, dc, n);
      return;
    }
  }
}

}  // namespace

void predict_block(std::uint8_t* block, int stride, int n, int mode, bool above_available, bool left_available) {
  // Any n other than 16 is handled as 8.
  if (n == 16)
    predict_block_of_size<16>(block, stride, mode, above_available, left_available);
  else
    predict_block_of_size<8>(block, stride, mode, above_available, left_available);
}

void predict_subblocks(LumaWorkspace& ws, const std::uint8_t* modes, const std::int16_t* residuals,
                       std::uint32_t residual_mask, std::uint32_t dc_only_mask) {
  constexpr int S = LumaWorkspace::kStride;
  // The order matters: a block reads its edges from pixels that earlier blocks in this loop have
  // predicted and completed with their residuals.
  for (int k = 0; k < 16; ++k) {
    // Skips the border row and column; k = 6 starts at row 5, column 9.
    std::uint8_t* b = ws.px + (1 + 4 * (k >> 2)) * S + 1 + 4 * (k & 3);
    const std::uint8_t* a = b - S;  // A0..A7 at a[0..7], P at a[-1]
    const int P = a[-1];
    const int L0 = b[-1], L1 = b[S - 1], L2 = b[2 * S - 1], L3 = b[3 * S - 1];
    const int A0 = a[0], A1 = a[1], A2 = a[2], A3 = a[3], A4 = a[4], A5 = a[5], A6 = a[6], A7 = a[7];
    // Edge array E: L3 L2 L1 L0 P A0 .. A7 (RFC 6386 §12.3).
    const int E[13] = {L3, L2, L1, L0, P, A0, A1, A2, A3, A4, A5, A6, A7};
    std::uint8_t B[4][4];
    switch (modes[k]) {
      case 1:  // B_TM_PRED
        // E[3 - r] is the left pixel of row r.
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) B[r][c] = clamp255(E[3 - r] + a[c] - P);
        break;
      case 2:  // B_VE_PRED
        for (int c = 0; c < 4; ++c) {
          // Smooths the row above with its neighbours, from P on the left to A4 on the right.
          const std::uint8_t v = avg3(E[4 + c], E[5 + c], E[6 + c]);
          for (int r = 0; r < 4; ++r) B[r][c] = v;
        }
        break;
      case 3: {  // B_HE_PRED
        // No pixel below L3 is used, so the last row counts L3 again.
        const std::uint8_t rows[4] = {avg3(P, L0, L1), avg3(L0, L1, L2), avg3(L1, L2, L3), avg3(L2, L3, L3)};
        for (int r = 0; r < 4; ++r) std::memset(B[r], rows[r], 4);
        break;
      }
      case 4:  // B_LD_PRED
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) {
            const int i = r + c;
            // Values are constant along r + c. The far corner would need a pixel past A7 and
            // repeats A7 instead.
            B[r][c] = i == 6 ? avg3(A6, A7, A7) : avg3(a[i], a[i + 1], a[i + 2]);
          }
        break;
      case 5:  // B_RD_PRED
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) {
            // Runs from 1 at the bottom left to 7 at the top right, and is 4, centred on P, on the
            // main diagonal.
            const int i = 4 - r + c;
            B[r][c] = avg3(E[i - 1], E[i], E[i + 1]);
          }
        break;
      case 6:  // B_VR_PRED
        // Even rows take two-pixel means and odd rows three-pixel ones. Going two rows down moves
        // the pattern one column right, hence the paired assignments.
        B[3][0] = avg3(E[1], E[2], E[3]);
        B[2][0] = avg3(E[2], E[3], E[4]);
        B[3][1] = B[1][0] = avg3(E[3], E[4], E[5]);
        B[2][1] = B[0][0] = avg2(E[4], E[5]);
        B[3][2] = B[1][1] = avg3(E[4], E[5], E[6]);
        B[2][2] = B[0][1] = avg2(E[5], E[6]);
        B[3][3] = B[1][2] = avg3(E[5], E[6], E[7]);
        B[2][3] = B[0][2] = avg2(E[6], E[7]);
        B[1][3] = avg3(E[6], E[7], E[8]);
        B[0][3] = avg2(E[7], E[8]);
        break;
      case 7:  // B_VL_PRED
        B[0][0] = avg2(A0, A1);
        B[1][0] = avg3(A0, A1, A2);
        B[2][0] = B[0][1] = avg2(A1, A2);
        B[1][1] = B[3][0] = avg3(A1, A2, A3);
        B[2][1] = B[0][2] = avg2(A2, A3);
        B[3][1] = B[1][2] = avg3(A2, A3, A4);
        B[2][2] = B[0][3] = avg2(A3, A4);
        B[3][2] = B[1][3] = avg3(A3, A4, A5);
        // The last two pixels leave the pattern: continuing it would give avg2(A4, A5) here, but
        // the mode uses three-pixel means.
        B[2][3] = avg3(A4, A5, A6);
        B[3][3] = avg3(A5, A6, A7);
        break;
      case 8:  // B_HD_PRED
        // Along a row, two- and three-pixel means alternate; each row repeats the one below it,
        // moved two columns left, and ends with two new values.
        B[3][0] = avg2(E[0], E[1]);
        B[3][1] = avg3(E[0], E[1], E[2]);
        B[2][0] = B[3][2] = avg2(E[1], E[2]);
        B[2][1] = B[3][3] = avg3(E[1], E[2], E[3]);
        B[2][2] = B[1][0] = avg2(E[2], E[3]);
        B[2][3] = B[1][1] = avg3(E[2], E[3], E[4]);
        B[1][2] = B[0][0] = avg2(E[3], E[4]);
        B[1][3] = B[0][1] = avg3(E[3], E[4], E[5]);
        B[0][2] = avg3(E[4], E[5], E[6]);
        B[0][3] = avg3(E[5], E[6], E[7]);
        break;
      case 9:  // B_HU_PRED
        B[0][0] = avg2(L0, L1);
        B[0][1] = avg3(L0, L1, L2);
        B[0][2] = B[1][0] = avg2(L1, L2);
        B[0][3] = B[1][1] = avg3(L1, L2, L3);
        B[1][2] = B[2][0] = avg2(L2, L3);
        B[1][3] = B[2][1] = avg3(L2, L3, L3);
        // Positions that would need pixels below L3 take L3 itself.
        B[2][2] = B[2][3] = B[3][0] = B[3][1] = B[3][2] = B[3][3] = static_cast<std::uint8_t>(L3);
        break;
      default: {  // B_DC_PRED
        // Takes no availability flags, so at the frame's edges the 127 and 129 border values enter
        // the mean.
        const int dc = (A0 + A1 + A2 + A3 + L0 + L1 + L2 + L3 + 4) >> 3;
        for (int r = 0; r < 4; ++r) std::memset(B[r], dc, 4);
        break;
      }
    }
    for (int r = 0; r < 4; ++r) std::memcpy(b + r * S, B[r], 4);
    add_block_residue(b, S, residuals, k, residual_mask, dc_only_mask);
  }
}

}  // namespace media::vp8
