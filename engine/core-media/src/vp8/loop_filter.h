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
#endif

}  // namespace media::vp8
