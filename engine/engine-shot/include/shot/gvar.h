#pragma once
// Glyph variations (OpenType 'gvar'): the outline deltas of one TrueType
// glyph at a position in a variable font's design space, and the parser of
// the simple glyph records they apply to. Pure functions over given bytes;
// every read is bounded by the table or the glyph's data, and malformed data
// gives nothing (the caller keeps the glyph as it is).
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace shot {

struct GvarHeader {
  std::span<const uint8_t> table;
  uint16_t axis_count = 0;
  uint16_t shared_tuple_count = 0;
  uint32_t shared_tuples_offset = 0;
  uint16_t glyph_count = 0;
  bool long_offsets = false;
  uint32_t data_array_offset = 0;
};

struct GlyphPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool on_curve = false;
};

using GlyphDeltas = std::vector<std::pair<float, float>>;

struct SimpleGlyph {
  std::vector<uint16_t> contour_ends;
  std::vector<GlyphPoint> points;

  // Fills the deltas of the points a tuple leaves untouched, contour by
  // contour, by interpolating between touched neighbours ('gvar', "Inferred
  // deltas for un-referenced point numbers"); stops at a contour end that is
  // out of order or out of range.
  void infer_untouched_deltas(GlyphDeltas& deltas, const std::vector<bool>& touched) const;
};

// The header of a 'gvar' table: none below 20 bytes or for a major version other than 1.
std::optional<GvarHeader> parse_gvar_header(std::span<const uint8_t> table);
// A simple glyph record of 'glyf' (instructions skipped): none for composite
// glyphs and records that end early.
std::optional<SimpleGlyph> parse_simple_glyph(std::span<const uint8_t> record);

// The deltas of the glyph's points and its 4 phantom points at the
// normalised coordinates (one per axis, -1..1; missing axes count as 0), or
// none when the table gives the glyph no usable variation data.
// `work_budget`, when given, is decreased by one per tuple and by the number
// of point deltas the call computes; once it runs out the call gives none and
// leaves it at 0.
std::optional<GlyphDeltas> apply_gvar(const GvarHeader& header, uint16_t glyph_id, std::span<const float> coords,
                                      const SimpleGlyph& glyph, uint64_t* work_budget = nullptr);

// Packed point numbers at `start`: the numbers and the bytes read.
std::optional<std::pair<std::vector<uint16_t>, size_t>> read_packed_points(std::span<const uint8_t> data,
                                                                           size_t start, uint32_t total_points);
// Packed deltas at `start`: `count` values and the bytes read.
std::optional<std::pair<std::vector<int32_t>, size_t>> read_packed_deltas(std::span<const uint8_t> data,
                                                                          size_t start, size_t count);
// The inferred delta along one axis of a point at `v` from two touched
// references (coordinate, delta), r1 the earlier in the walk; 0 when the
// references share a coordinate but not a delta.
float infer_axis_delta(float v, std::pair<float, float> r1, std::pair<float, float> r2);

}  // namespace shot
