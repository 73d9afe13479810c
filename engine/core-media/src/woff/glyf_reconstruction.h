#pragma once
// Reverses the WOFF 2.0 glyf transform (WOFF 2.0 sections 5.1 to 5.3): from
// the seven streams of a transformed glyf table it rebuilds the TrueType glyf
// table and the loca table that indexes it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "woff/byte_stream.h"

namespace media {

struct GlyfLoca {
  std::vector<uint8_t> glyf;
  std::vector<uint8_t> loca;
  // The loca is written with 32-bit offsets (indexToLocFormat 1): the table
  // asked for them, or the glyf outgrew what 16-bit offsets can address.
  bool long_loca = false;
  // Long offsets although the table asked for short ones: the head table's
  // indexToLocFormat must say so.
  bool widened_loca = false;
};

base::Result<GlyfLoca> reconstruct_glyf_loca(std::span<const uint8_t> table);

// The next n bytes of the table after `position`, which advances.
base::Result<std::span<const uint8_t>> take_glyf_stream(std::span<const uint8_t> table, uint64_t& position,
                                                        uint64_t n);

struct TripletDelta {
  int32_t dx;
  int32_t dy;
};
// One point's deltas by the triplet encoding of WOFF 2.0 section 5.2.
base::Result<TripletDelta> decode_triplet(uint8_t flag, ByteStream& glyph_stream);

struct GlyphPoint {
  int32_t dx;
  int32_t dy;
  bool on_curve;
};
// Appends one simple glyph record: contour count, bounding box (the explicit
// 8 bytes, or computed from the points), end points, instructions, one flag
// byte per point and the shortest coordinate forms.
void write_simple_glyph(std::vector<uint8_t>& out, int16_t contours, std::span<const uint16_t> end_points,
                        std::span<const GlyphPoint> points, std::span<const uint8_t> instructions,
                        std::optional<std::span<const uint8_t>> explicit_box);

}  // namespace media
