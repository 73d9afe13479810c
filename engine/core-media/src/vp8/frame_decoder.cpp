// One frame's decode: header, then per macroblock its modes, tokens and
// reconstruction in raster order, then the loop filter (RFC 6386 §5).
#include "vp8/frame_decoder.h"

#include <cstring>

#include "vp8/idct.h"
#include "vp8/inter_predict.h"
#include "vp8/intra_predict.h"

namespace media::vp8 {
namespace {

void copy_block(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int n) {
  for (int r = 0; r < n; ++r) std::memcpy(dst + r * dst_stride, src + r * src_stride, n);
}

// Adds the residuals of the 2x2 or 4x4 blocks starting at `first` to an area.
void add_residues(std::uint8_t* dst, int stride, int blocks_per_row, const std::int16_t* coeffs, int first,
                  std::uint32_t mask) {
  for (int i = 0; i < blocks_per_row * blocks_per_row; ++i) {
    const int k = first + i;
    if (mask >> k & 1)
      add_residue(dst + 4 * (i / blocks_per_row) * stride + 4 * (i % blocks_per_row), stride, coeffs + 16 * k);
  }
}

}  // namespace

void FrameDecoder::reconstruct_intra(int mbx, int mby, const Macroblock& mb, const std::int16_t* coeffs,
                                     std::uint32_t mask) {
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  LumaWorkspace lw;
  luma_workspace(lw, frame.y.data(), ys, mbx, mby, mb_cols);
  if (mb.luma_mode == kBPred) {
    predict_subblocks(lw, mb.bmodes.data(), coeffs, mask);
  } else {
    predict_block(lw.block(), LumaWorkspace::kStride, 16, mb.luma_mode, mby > 0, mbx > 0);
    add_residues(lw.block(), LumaWorkspace::kStride, 4, coeffs, 0, mask);
  }
  copy_block(frame.y.data() + 16 * mby * ys + 16 * mbx, ys, lw.block(), LumaWorkspace::kStride, 16);

  std::vector<std::uint8_t>* planes[2] = {&frame.u, &frame.v};
  for (int p = 0; p < 2; ++p) {
    ChromaWorkspace cw;
    chroma_workspace(cw, planes[p]->data(), uvs, mbx, mby);
    predict_block(cw.block(), ChromaWorkspace::kStride, 8, mb.chroma_mode, mby > 0, mbx > 0);
    add_residues(cw.block(), ChromaWorkspace::kStride, 2, coeffs, 16 + 4 * p, mask);
    copy_block(planes[p]->data() + 8 * mby * uvs + 8 * mbx, uvs, cw.block(), ChromaWorkspace::kStride, 8);
  }
}

void FrameDecoder::reconstruct_inter(int mbx, int mby, const Macroblock& mb, const std::int16_t* coeffs,
                                     std::uint32_t mask) {
  const Vp8Frame& ref = *(mb.ref_frame == kGoldenFrame   ? refs->golden
                          : mb.ref_frame == kAltrefFrame ? refs->altref
                                                         : refs->last);
  const bool bilinear = frame.version != 0;
  const bool full_pixel = frame.version == 3;
  const int ys = frame.y_stride(), uvs = frame.uv_stride();
  const RefPlane ry{ref.y.data(), ref.y_stride(), ref.y_stride(), ref.mb_rows() * 16};
  std::uint8_t* y = frame.y.data() + 16 * mby * ys + 16 * mbx;
  if (mb.inter_mode == kSplit) {
    for (int k = 0; k < 16; ++k)
      predict_inter_block(y + 4 * (k >> 2) * ys + 4 * (k & 3), ys, ry, 16 * mbx + 4 * (k & 3), 16 * mby + 4 * (k >> 2),
                          mb.mvs[k], 4, 4, bilinear);
  } else {
    predict_inter_block(y, ys, ry, 16 * mbx, 16 * mby, mb.mv, 16, 16, bilinear);
  }
  add_residues(y, ys, 4, coeffs, 0, mask);

  const std::vector<std::uint8_t>* ref_planes[2] = {&ref.u, &ref.v};
  std::vector<std::uint8_t>* planes[2] = {&frame.u, &frame.v};
  const auto quarter_mvs = mb.inter_mode == kSplit ? split_chroma_mvs(mb.mvs, full_pixel) : std::array<MotionVector, 4>{};
  const MotionVector whole_mv = chroma_mv(mb.mv, full_pixel);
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

Vp8Result<Vp8FrameResult> FrameDecoder::decode(const Vp8EntropyState* carried) {
  if (auto r = read_frame_header(carried); !r) return std::unexpected(r.error());

  const std::size_t mb_count = static_cast<std::size_t>(mb_cols) * mb_rows;
  frame.y.assign(mb_count * 256, 0);
  frame.u.assign(mb_count * 64, 0);
  frame.v.assign(mb_count * 64, 0);
  macroblocks.assign(mb_count, Macroblock{});
  above_nonzero.assign(mb_cols, NonzeroContext{});

  alignas(16) std::int16_t coeffs[25 * 16];
  for (int mby = 0; mby < mb_rows; ++mby) {
    BoolDecoder& partition = partitions[mby & (partition_count - 1)];
    left_nonzero = {};
    for (int mbx = 0; mbx < mb_cols; ++mbx) {
      Macroblock& mb = macroblocks[static_cast<std::size_t>(mby) * mb_cols + mbx];
      if (auto r = read_macroblock_header(mbx, mby, mb); !r) return std::unexpected(r.error());
      std::uint32_t mask = 0;
      if (auto r = read_residual(partition, mbx, mb, coeffs, mask); !r) return std::unexpected(r.error());
      if (mb.ref_frame == kIntraFrame)
        reconstruct_intra(mbx, mby, mb, coeffs, mask);
      else
        reconstruct_inter(mbx, mby, mb, coeffs, mask);
      if (mb.inter_mode == kSplit) ++frame.split_mv_count;
    }
  }
  loop_filter_frame();

  Vp8FrameResult out = std::move(result);
  out.frame = std::move(frame);
  out.entropy = std::move(state);
  if (!refresh_entropy_probs) {
    out.entropy.coeff_probs = snapshot.coeff_probs;
    out.entropy.ymode_probs = snapshot.ymode_probs;
    out.entropy.uvmode_probs = snapshot.uvmode_probs;
    out.entropy.mv_probs = snapshot.mv_probs;
  }
  return out;
}

}  // namespace media::vp8

namespace media {

Vp8Result<Vp8FrameResult> vp8_decode_frame_with(std::span<const std::uint8_t> data, const Vp8References* references,
                                                const Vp8EntropyState* carried) {
  vp8::FrameDecoder decoder;
  decoder.data = data;
  decoder.refs = references;
  if (data.size() >= 1 && (data[0] & 1) && (!references || !references->last))
    return std::unexpected(Vp8Error::unsupported("interframe before a keyframe"));
  return decoder.decode(carried);
}

}  // namespace media
