#pragma once
// Inverse transforms and residual addition, RFC 6386 §14.3-§14.5. Values are
// kept in 16 bits between the passes, as in the reference decoder.
#include <cstdint>

namespace media::vp8 {

// Inverse Walsh-Hadamard transform of the Y2 block; output i goes to the DC
// (element 0) of luma block i, blocks 16 elements apart.
void iwht4x4(const std::int16_t* in, std::int16_t* luma_blocks);

// Inverse DCT of one block in place.
void idct4x4(std::int16_t* block);

// dst[r][c] = clamp(dst[r][c] + residual[4r + c]) for a 4x4 area.
void add_residue(std::uint8_t* dst, int stride, const std::int16_t* residual);

// The residual of a block whose only coefficient is its DC: (dc + 4) >> 3
// everywhere, which is what idct4x4 gives for such a block.
void add_dc_residue(std::uint8_t* dst, int stride, std::int16_t dc);

// The constant residuals of `count` (2 or 4) DC-only blocks side by side,
// their coefficients 16 apart from `blocks`, over 4 rows of 4 * count pixels.
void add_dc_residues(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count);

// Adds block k's residual as `masks` says (nothing, constant, or transformed).
void add_block_residue(std::uint8_t* dst, int stride, const std::int16_t* coeffs, int k, std::uint32_t residual_mask,
                       std::uint32_t dc_only_mask);

// The portable forms of the above, and the vector forms the above use where
// SSE2 is there; both give the same results for every input.
void idct4x4_scalar(std::int16_t* block);
void add_residue_scalar(std::uint8_t* dst, int stride, const std::int16_t* residual);
void add_dc_residue_scalar(std::uint8_t* dst, int stride, std::int16_t dc);
void add_dc_residues_scalar(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count);
#if defined(__SSE2__)
void idct4x4_sse2(std::int16_t* block);
void add_residue_sse2(std::uint8_t* dst, int stride, const std::int16_t* residual);
void add_dc_residue_sse2(std::uint8_t* dst, int stride, std::int16_t dc);
void add_dc_residues_sse2(std::uint8_t* dst, int stride, const std::int16_t* blocks, int count);
#endif

}  // namespace media::vp8
