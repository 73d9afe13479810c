// DCT token decoding and dequantisation, RFC 6386 §13 and §14.1.
#include <bit>
#include <cstring>

#include "vp8/frame_decoder.h"
#include "vp8/idct.h"

namespace media::vp8 {
namespace {

constexpr std::uint8_t kBands[17] = {0, 1, 2, 3, 6, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 0};
constexpr std::uint8_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
constexpr std::uint8_t kCat2Probs[] = {165, 145};
constexpr std::uint8_t kCat3Probs[] = {173, 148, 140};
constexpr std::uint8_t kCat4Probs[] = {176, 155, 140, 135};
constexpr std::uint8_t kCat5Probs[] = {180, 157, 141, 134, 130};
constexpr std::uint8_t kCat6Probs[] = {254, 254, 243, 230, 196, 177, 153, 140, 133, 130, 129};

enum Plane { kPlaneYAfterY2 = 0, kPlaneY2 = 1, kPlaneChroma = 2, kPlaneYWithDc = 3 };

using BandProbs = std::uint8_t[8][3][11];

// The readers below are inlined into read_residual, which reads a whole
// macroblock on a local copy of the partition's decoder held in registers.
[[gnu::always_inline]] inline int read_extra(BoolDecoder& b, const std::uint8_t* probs, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = (v << 1) | b.read_bool(probs[i]);
  return v;
}

// The magnitude of a non-zero token whose "not ONE" branch has been taken.
[[gnu::always_inline]] inline int read_large_value(BoolDecoder& b, const std::uint8_t* p) {
  if (!b.read_bool(p[3])) {
    if (!b.read_bool(p[4])) return 2;
    return 3 + b.read_bool(p[5]);
  }
  if (!b.read_bool(p[6])) {
    if (!b.read_bool(p[7])) return 5 + b.read_bool(159);
    return 7 + read_extra(b, kCat2Probs, 2);
  }
  if (!b.read_bool(p[8])) {
    if (!b.read_bool(p[9])) return 11 + read_extra(b, kCat3Probs, 3);
    return 19 + read_extra(b, kCat4Probs, 4);
  }
  if (!b.read_bool(p[10])) return 35 + read_extra(b, kCat5Probs, 5);
  return 67 + read_extra(b, kCat6Probs, 11);
}

// Reads one block's tokens; returns the position after the last token
// before EOB (`first` when the first token was EOB).
[[gnu::always_inline]] inline int read_block_coefficients(BoolDecoder& b, const BandProbs& probs, int first,
                                                         int context, std::int16_t* out, int dc_q, int ac_q) {
  int i = first;
  const std::uint8_t* p = probs[kBands[i]][context];
  if (!b.read_bool(p[0])) return i;
  while (true) {
    if (!b.read_bool(p[1])) {  // ZERO
      if (++i == 16) return 16;
      p = probs[kBands[i]][0];
      continue;
    }
    int v, next_context;
    if (!b.read_bool(p[2])) {
      v = 1;
      next_context = 1;
    } else {
      v = read_large_value(b, p);
      next_context = 2;
    }
    v = b.read_signed(v);
    out[kZigzag[i]] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v * (i > 0 ? ac_q : dc_q)));
    if (++i == 16) return 16;
    p = probs[kBands[i]][next_context];
    if (!b.read_bool(p[0])) return i;  // EOB
  }
}

}  // namespace

Vp8Result<void> Vp8FrameDecoder::read_residual(BoolDecoder& partition, int mbx, Vp8Macroblock& mb,
                                            std::int16_t* coeffs, ResidualMasks& masks) {
  NonzeroContext& above = above_nonzero[mbx];
  NonzeroContext& left = left_nonzero;
  const bool has_y2 = mb.luma_mode != kBPred && mb.inter_mode != kSplit;
  masks = {};
  mb.has_coefficients = false;
  if (mb.skip) {
    for (int i = 1; i < 9; ++i) above[i] = left[i] = 0;
    if (has_y2) above[0] = left[0] = 0;
    return {};
  }
  const Vp8Segment& q = state.segments[mb.segment];
  const auto* probs = reinterpret_cast<const BandProbs*>(state.coeff_probs.data());
  BoolDecoder d = partition;
  std::uint32_t residual = 0, dc_only = 0, nonzero = 0;
  // Y2 first, then luma and chroma block by block in raster order, each
  // with the non-zero flags of its neighbours above and to the left.
  if (has_y2) {
    std::int16_t* block = coeffs + 16 * 24;
    const int end = read_block_coefficients(d, probs[kPlaneY2], 0, above[0] + left[0], block, q.y2_dc, q.y2_ac);
    above[0] = left[0] = end > 0;
    nonzero |= end > 0;
    if (end > 1) {
      iwht4x4(block, coeffs);
      std::memset(block, 0, 16 * sizeof(std::int16_t));
    } else if (block[0] != 0) {
      // With only a DC the transform gives (dc + 3) >> 3 to every block.
      const auto dc = static_cast<std::int16_t>((block[0] + 3) >> 3);
      for (int i = 0; i < 16; ++i) coeffs[16 * i] = dc;
      block[0] = 0;
    }
  }
  const int luma_first = has_y2 ? 1 : 0;
  const BandProbs& luma_probs = probs[has_y2 ? kPlaneYAfterY2 : kPlaneYWithDc];
  for (int y = 0; y < 4; ++y) {
    std::uint8_t l = left[1 + y];
    for (int x = 0; x < 4; ++x) {
      const int k = 4 * y + x;
      std::int16_t* block = coeffs + 16 * k;
      const int end = read_block_coefficients(d, luma_probs, luma_first, above[1 + x] + l, block, q.y_dc, q.y_ac);
      const bool nz = end > luma_first;
      above[1 + x] = l = nz;
      nonzero |= nz;
      // A luma block may have a DC from Y2 without a token.
      if (nz || block[0] != 0) residual |= 1u << k;
      if (end <= 1) dc_only |= 1u << k;
    }
    left[1 + y] = l;
  }
  for (int k = 16; k < 24; ++k) {
    // U then V, two by two: slots 5, 6 (U) and 7, 8 (V) above and left.
    const int plane = (k - 16) >> 2, row = ((k - 16) >> 1) & 1, col = k & 1;
    std::uint8_t& a = above[5 + 2 * plane + col];
    std::uint8_t& l = left[5 + 2 * plane + row];
    const int end = read_block_coefficients(d, probs[kPlaneChroma], 0, a + l, coeffs + 16 * k, q.uv_dc, q.uv_ac);
    const bool nz = end > 0;
    a = l = nz;
    nonzero |= nz;
    if (nz) residual |= 1u << k;
    if (end <= 1) dc_only |= 1u << k;
  }
  const bool any = nonzero != 0;
  partition = d;
  masks = {residual, dc_only};
  if (partition.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  // A block with only a DC coefficient has the constant residual (dc + 4) >> 3,
  // which the reconstruction adds directly.
  for (std::uint32_t full = masks.residual & ~masks.dc_only; full != 0; full &= full - 1)
    idct4x4(coeffs + 16 * std::countr_zero(full));
  // A macroblock whose blocks all ended at their first token counts as
  // skipped for the loop filter, as in the reference decoder.
  mb.has_coefficients = any;
  return {};
}

}  // namespace media::vp8
