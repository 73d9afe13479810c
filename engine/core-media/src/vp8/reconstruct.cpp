// Macroblock reconstruction: intra or motion-compensated prediction plus the
// residual, written into the frame's planes (RFC 6386 §12, §14.5, §18).
#include <bit>
#include <cstring>

#include "vp8/frame_decoder.h"
#include "vp8/idct.h"
#include "vp8/inter_predict.h"
#include "vp8/intra_predict.h"

namespace media::vp8 {
namespace {

template <int kSize>
void copy_block(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride) {
  for (int r = 0; r < kSize; ++r) std::memcpy(dst + r * dst_stride, src + r * src_stride, kSize);
}

// Adds the residuals of the 2x2 or 4x4 blocks starting at `first` to an area.
// A row of blocks with no transformed residual takes its constants at once:
// blocks without a residual have a zero DC, whose constant is 0.
void add_residues(std::uint8_t* dst, int stride, int blocks_per_row, const std::int16_t* coeffs, int first,
                  ResidualMasks masks) {
  const std::uint32_t row_bits = (1u << blocks_per_row) - 1;
  const std::uint32_t residual = masks.residual >> first, full = residual & ~(masks.dc_only >> first);
  for (int row = 0; row < blocks_per_row; ++row) {
    const int shift = row * blocks_per_row;
    std::uint32_t left = (residual >> shift) & row_bits;
    if (left == 0) continue;
    std::uint8_t* row_dst = dst + 4 * row * stride;
    if (((full >> shift) & row_bits) == 0) {
      add_dc_residues(row_dst, stride, coeffs + 16 * (first + shift), blocks_per_row);
      continue;
    }
    for (; left != 0; left &= left - 1) {
      const int c = std::countr_zero(left);
      add_block_residue(row_dst + 4 * c, stride, coeffs, first + shift + c, masks.residual, masks.dc_only);
    }
  }
}

bool same_vectors(const std::array<Vp8MotionVector, 16>& mvs, int first, int columns, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (!(mvs[first + 4 * r + c] == mvs[first])) return false;
  return true;
}

// A split macroblock's luma, predicted in the largest areas that share one
// vector: a 16x8 half, an 8x8 quarter, else each 4x4 block. Interpolation
// reads the same pixels around each output pixel whatever the area's size,
// so this equals predicting every 4x4 block on its own.
void predict_split_luma(std::uint8_t* y, int ys, const RefPlane& ref, int x, int top,
                        const std::array<Vp8MotionVector, 16>& mvs, bool bilinear) {
  for (int half = 0; half < 2; ++half) {
    const int row0 = 8 * half;
    if (same_vectors(mvs, 8 * half, 4, 2)) {
      predict_inter_block(y + row0 * ys, ys, ref, x, top + row0, mvs[8 * half], 16, 8, bilinear);
      continue;
    }
    for (int quarter = 0; quarter < 2; ++quarter) {
      const int first = 8 * half + 2 * quarter, col0 = 8 * quarter;
      if (same_vectors(mvs, first, 2, 2)) {
        predict_inter_block(y + row0 * ys + col0, ys, ref, x + col0, top + row0, mvs[first], 8, 8, bilinear);
        continue;
      }
      for (int k : {first, first + 1, first + 4, first + 5})
        predict_inter_block(y + 4 * (k >> 2) * ys + 4 * (k & 3), ys, ref, x + 4 * (k & 3), top + 4 * (k >> 2), mvs[k],
                            4, 4, bilinear);
    }
  }
}

}  // namespace

void Vp8FrameDecoder::reconstruct_intra(int mbx, int mby, const Vp8Macroblock& mb, const std::int16_t* coeffs,
                                     ResidualMasks mask) {
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  // Away from the top and left edges of the frame, the pixels a whole-block
  // mode reads (the row above, the column to the left and the corner, none
  // loop-filtered yet) are in the frame itself: such blocks are predicted in
  // place. Edge blocks and sub-block modes go through a bordered workspace.
  const bool interior = mbx > 0 && mby > 0;
  std::uint8_t* y = frame.y.data() + 16 * mby * ys + 16 * mbx;
  if (interior && mb.luma_mode != kBPred) {
    predict_block(y, ys, 16, mb.luma_mode, true, true);
    add_residues(y, ys, 4, coeffs, 0, mask);
  } else {
    LumaWorkspace lw;
    luma_workspace(lw, frame.y.data(), ys, mbx, mby, mb_cols);
    if (mb.luma_mode == kBPred) {
      predict_subblocks(lw, mb.bmodes.data(), coeffs, mask.residual, mask.dc_only);
    } else {
      predict_block(lw.block(), LumaWorkspace::kStride, 16, mb.luma_mode, mby > 0, mbx > 0);
      add_residues(lw.block(), LumaWorkspace::kStride, 4, coeffs, 0, mask);
    }
    copy_block<16>(y, ys, lw.block(), LumaWorkspace::kStride);
  }

  std::vector<std::uint8_t>* planes[2] = {&frame.u, &frame.v};
  for (int p = 0; p < 2; ++p) {
    std::uint8_t* c = planes[p]->data() + 8 * mby * uvs + 8 * mbx;
    if (interior) {
      predict_block(c, uvs, 8, mb.chroma_mode, true, true);
      add_residues(c, uvs, 2, coeffs, 16 + 4 * p, mask);
      continue;
    }
    ChromaWorkspace cw;
    chroma_workspace(cw, planes[p]->data(), uvs, mbx, mby);
    predict_block(cw.block(), ChromaWorkspace::kStride, 8, mb.chroma_mode, mby > 0, mbx > 0);
    add_residues(cw.block(), ChromaWorkspace::kStride, 2, coeffs, 16 + 4 * p, mask);
    copy_block<8>(c, uvs, cw.block(), ChromaWorkspace::kStride);
  }
}

void Vp8FrameDecoder::reconstruct_inter(int mbx, int mby, const Vp8Macroblock& mb, const std::int16_t* coeffs,
                                     ResidualMasks mask) {
  const Vp8Frame& ref = *(mb.ref_frame == kGoldenFrame   ? refs->golden
                          : mb.ref_frame == kAltrefFrame ? refs->altref
                                                         : refs->last);
  const bool bilinear = frame.version != 0;
  const bool full_pixel = frame.version == 3;
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  const RefPlane ry{ref.y.data(), ref.y_stride(), ref.y_stride(), ref.mb_rows() * 16};
  std::uint8_t* y = frame.y.data() + 16 * mby * ys + 16 * mbx;
  if (mb.inter_mode == kSplit) {
    predict_split_luma(y, ys, ry, 16 * mbx, 16 * mby, mb.mvs, bilinear);
  } else {
    predict_inter_block(y, ys, ry, 16 * mbx, 16 * mby, mb.mv, 16, 16, bilinear);
  }
  add_residues(y, ys, 4, coeffs, 0, mask);

  const std::vector<std::uint8_t>* ref_planes[2] = {&ref.u, &ref.v};
  std::vector<std::uint8_t>* planes[2] = {&frame.u, &frame.v};
  const auto quarter_mvs = mb.inter_mode == kSplit ? split_chroma_mvs(mb.mvs, full_pixel) : std::array<Vp8MotionVector, 4>{};
  const Vp8MotionVector whole_mv = chroma_mv(mb.mv, full_pixel);
  for (int p = 0; p < 2; ++p) {
    const RefPlane rc{ref_planes[p]->data(), ref.uv_stride(), ref.uv_stride(), ref.mb_rows() * 8};
    std::uint8_t* c = planes[p]->data() + 8 * mby * uvs + 8 * mbx;
    if (mb.inter_mode == kSplit) {
      for (int q = 0; q < 4; ++q)
        predict_inter_block(c + 4 * (q >> 1) * uvs + 4 * (q & 1), uvs, rc, 8 * mbx + 4 * (q & 1), 8 * mby + 4 * (q >> 1),
                            quarter_mvs[q], 4, 4, bilinear);
    } else {
      predict_inter_block(c, uvs, rc, 8 * mbx, 8 * mby, whole_mv, 8, 8, bilinear);
    }
    add_residues(c, uvs, 2, coeffs, 16 + 4 * p, mask);
  }
}

}  // namespace media::vp8
