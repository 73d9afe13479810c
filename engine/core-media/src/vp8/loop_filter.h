#pragma once
// Edge filters of the loop filter, RFC 6386 §15.2-§15.3. The scalar forms
// filter `length` positions along an edge; the SSE2 forms filter a 16-pixel
// luma edge or the 8-pixel edges of U and V together, with the same results.
#include <cstdint>

namespace media::vp8 {

struct EdgeParams {
  int edge_limit, interior_limit, hev_threshold;
};

enum class EdgeKind { Macroblock, Subblock, Simple };

// `q0` is the first pixel after the edge; `across` steps across the edge and
// `along` along it.
void filter_edge_scalar(std::uint8_t* q0, int across, int along, int length, EdgeKind kind, const EdgeParams& e);

#if defined(__SSE2__)
// Horizontal edges (between rows) and vertical edges (between columns).
void filter_luma_edge_sse2(std::uint8_t* q0, int stride, bool vertical, EdgeKind kind, const EdgeParams& e);
void filter_chroma_edge_sse2(std::uint8_t* u_q0, std::uint8_t* v_q0, int stride, bool vertical, EdgeKind kind,
                             const EdgeParams& e);
// 16 rows through a block: 8 from `top`, then 8 from `bottom` (for luma
// top + 8 * stride; for chroma the U and V blocks side by side in lanes).
struct BlockRows {
  std::uint8_t* top;
  std::uint8_t* bottom;
  int stride;
  std::uint8_t* row(int r) const { return r < 8 ? top + r * stride : bottom + (r - 8) * stride; }
  BlockRows shifted(int columns) const { return {top + columns, bottom + columns, stride}; }
};

// The vertical edges of one macroblock, in order: the left one (kind
// Macroblock, or Simple when `simple`) when `left`, then the inner ones
// every 4 columns (Subblock or Simple) when `inner`. `rows` start at column
// 0 of the block; `width` is 16 or 8; the left edge reads 8 columns before
// column 0.
void filter_vertical_edges_sse2(const BlockRows& rows, int width, bool left, bool inner, bool simple,
                                const EdgeParams& mbe, const EdgeParams& sbe);
#endif

}  // namespace media::vp8
