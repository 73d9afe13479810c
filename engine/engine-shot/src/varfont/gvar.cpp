/*
 * Computes how far each point of a simple glyph moves at given variation coordinates, from a
 * font's gvar table. The table header and the glyph outline are parsed first and handed to
 * apply_gvar, which walks the glyph's tuples, scales each by how close the coordinates lie to its
 * peak, unpacks its point numbers and deltas, infers the points it leaves out and adds the result
 * to a running sum. A read that yields no value ends the parse with an empty result instead of
 * partial data.
 */
#include "shot/gvar.h"

#include <algorithm>
#include <cmath>

#include "fonts/font_bytes.h"

namespace shot {

namespace {

constexpr uint16_t kEmbeddedPeak = 0x8000;
constexpr uint16_t kIntermediateRegion = 0x4000;
constexpr uint16_t kPrivatePoints = 0x2000;
// Has the same value as kEmbeddedPeak but is tested on another word: this one on the record's
// tuple count, that one on a tuple's index.
constexpr uint16_t kSharedPointNumbers = 0x8000;
// Also cuts the shared tuple number out of a tuple index, where the upper four bits are flags as
// well.
constexpr uint16_t kTupleCountMask = 0x0FFF;
// Phantom points follow a glyph's own points: left, right, top, bottom.
constexpr uint32_t kPhantomPoints = 4;

// Signed fixed point with 14 fraction bits: 0x4000 reads as 1.0, 0xC000 as -1.0 and 0x2000 as 0.5.
std::optional<float> f2dot14_at(std::span<const uint8_t> bytes, uint64_t offset) {
  auto raw = font_u16_at(bytes, offset);
  if (!raw) return std::nullopt;
  return static_cast<float>(static_cast<int16_t>(*raw)) / 16384.0f;
}

std::optional<std::vector<float>> read_tuple(std::span<const uint8_t> bytes, uint64_t offset, uint16_t axes) {
  std::vector<float> tuple(axes);
  for (uint16_t i = 0; i < axes; ++i) {
    auto v = f2dot14_at(bytes, offset + uint64_t{2} * i);
    if (!v) return std::nullopt;
    tuple[i] = *v;
  }
  return tuple;
}

// The tuple's scalar at the coordinates (OpenType font variations, "Algorithm
// for interpolation of instance values"), with the implicit region 0..peak
// when the tuple has no intermediate region.
float tuple_scalar(std::span<const float> peak, const std::vector<float>* start, const std::vector<float>* end,
                   std::span<const float> coords) {
  float s = 1.0f;
  for (size_t i = 0; i < peak.size() && s != 0.0f; ++i) {
    const float p = peak[i];
    // A zero peak means the tuple does not depend on this axis, so the factor stays 1.
    if (p == 0.0f) continue;
    // Axes the caller gave no coordinate for sit at 0, the default position.
    const float c = i < coords.size() ? coords[i] : 0.0f;
    // Must come before the range tests: where a region starts or ends exactly at its peak, c == p
    // would otherwise count as outside and give 0 instead of 1.
    if (c == p) continue;
    if (!start) {
      // With peak 1.0, a coordinate of 0.5 gives 0.5, while -0.5 lies on the other side of the
      // default and gives 0.
      if (c > std::max(p, 0.0f) || c == 0.0f || c < std::min(p, 0.0f))
        s = 0.0f;
      else
        s *= c / p;
      continue;
    }
    const float a = (*start)[i], b = (*end)[i];
    // With start 0, peak 0.5 and end 1, both 0.25 and 0.75 give 0.5. Reaching either bound gives
    // 0.
    if (c <= a || c >= b)
      s = 0.0f;
    else if (c < p)
      s *= (c - a) / (p - a);
    else
      s *= (b - c) / (b - p);
  }
  return s;
}

// Reads one coordinate array of a simple glyph (x with short bit 0x02 and
// same/positive bit 0x10; y with 0x04 and 0x20).
bool read_glyph_coordinates(std::span<const uint8_t> record, size_t& pos, const std::vector<uint8_t>& flags,
                            uint8_t short_bit, uint8_t same_bit, std::vector<GlyphPoint>& points, bool is_x) {
  // Coordinates are stored as differences from the previous point, so this sum runs across contour
  // boundaries as well.
  int32_t value = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    const uint8_t f = flags[i];
    if (f & short_bit) {
      auto b = font_u8_at(record, pos);
      if (!b) return false;
      pos += 1;
      // For a one-byte difference the second bit is the sign, set meaning positive.
      value += (f & same_bit) ? int32_t{*b} : -int32_t{*b};
    } else if (!(f & same_bit)) {
      auto w = font_u16_at(record, pos);
      if (!w) return false;
      pos += 2;
      value += static_cast<int16_t>(*w);
    }
    (is_x ? points[i].x : points[i].y) = value;
  }
  return true;
}

}  // namespace

std::optional<GvarHeader> parse_gvar_header(std::span<const uint8_t> table) {
  // The size test covers the fixed 20-byte header, which is why the reads below dereference
  // without checking.
  if (table.size() < 20 || font_u16_at(table, 0) != 1) return std::nullopt;
  GvarHeader h;
  // Only a view is kept, so the font bytes must outlive the header.
  h.table = table;
  h.axis_count = *font_u16_at(table, 4);
  h.shared_tuple_count = *font_u16_at(table, 6);
  h.shared_tuples_offset = *font_u32_at(table, 8);
  h.glyph_count = *font_u16_at(table, 12);
  h.long_offsets = (*font_u16_at(table, 14) & 1) != 0;
  h.data_array_offset = *font_u32_at(table, 16);
  return h;
}

std::optional<SimpleGlyph> parse_simple_glyph(std::span<const uint8_t> record) {
  auto contours_raw = font_u16_at(record, 0);
  if (!contours_raw) return std::nullopt;
  const int16_t contours = static_cast<int16_t>(*contours_raw);
  // A negative count marks a composite glyph and zero an empty one; neither has points to parse
  // here.
  if (contours <= 0) return std::nullopt;
  SimpleGlyph glyph;
  glyph.contour_ends.resize(static_cast<size_t>(contours));
  for (int16_t i = 0; i < contours; ++i) {
    // The contour ends start at byte 10, after the contour count and the four bounding box words.
    auto end = font_u16_at(record, 10 + uint64_t{2} * static_cast<uint64_t>(i));
    if (!end) return std::nullopt;
    glyph.contour_ends[static_cast<size_t>(i)] = *end;
  }
  const uint64_t instructions_at = 10 + uint64_t{2} * static_cast<uint64_t>(contours);
  auto instruction_length = font_u16_at(record, instructions_at);
  if (!instruction_length) return std::nullopt;
  size_t pos = static_cast<size_t>(instructions_at + 2 + *instruction_length);
  if (pos > record.size()) return std::nullopt;
  // Contour ends are inclusive point indexes, so the last one plus one is the number of points.
  const size_t point_count = size_t{glyph.contour_ends.back()} + 1;
  std::vector<uint8_t> flags;
  flags.reserve(point_count);
  while (flags.size() < point_count) {
    auto f = font_u8_at(record, pos++);
    if (!f) return std::nullopt;
    flags.push_back(*f);
    if (*f & 0x08) {
      auto repeat = font_u8_at(record, pos++);
      if (!repeat) return std::nullopt;
      // The repeat count is for extra copies: a flag followed by 3 covers four points. Stopping at
      // point_count keeps the flags as long as the points array they index.
      for (uint8_t r = 0; r < *repeat && flags.size() < point_count; ++r) flags.push_back(*f);
    }
  }
  glyph.points.resize(point_count);
  // The x array must be read first, since pos then stands at the start of the y array.
  if (!read_glyph_coordinates(record, pos, flags, 0x02, 0x10, glyph.points, true) ||
      !read_glyph_coordinates(record, pos, flags, 0x04, 0x20, glyph.points, false))
    return std::nullopt;
  for (size_t i = 0; i < point_count; ++i) glyph.points[i].on_curve = (flags[i] & 0x01) != 0;
  return glyph;
}

// Returns the point numbers and the count of bytes used, so that the caller can find the data that
// follows.
std::optional<std::pair<std::vector<uint16_t>, size_t>> read_packed_points(std::span<const uint8_t> data,
                                                                           size_t start, uint32_t total_points) {
  size_t pos = start;
  auto first = font_u8_at(data, pos++);
  if (!first) return std::nullopt;
  uint32_t count = *first;
  if (count & 0x80) {
    auto second = font_u8_at(data, pos++);
    if (!second) return std::nullopt;
    // A set high bit makes the count 15 bits long: 0x81 0x02 gives 258.
    count = (count & 0x7f) << 8 | *second;
  }
  std::vector<uint16_t> numbers;
  // A zero count stands for all points. The list is capped at 65536 entries because point numbers
  // have 16 bits.
  if (count == 0) {
    numbers.resize(std::min<uint32_t>(total_points, 0x10000));
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<uint16_t>(i);
    return std::make_pair(std::move(numbers), pos - start);
  }
  numbers.reserve(count);
  uint16_t previous = 0;
  while (numbers.size() < count) {
    auto control = font_u8_at(data, pos++);
    if (!control) return std::nullopt;
    const bool words = (*control & 0x80) != 0;
    // The low seven bits hold the run length minus one, so 0x02 announces three steps, each one
    // byte wide.
    const uint32_t run = (*control & 0x7f) + 1u;
    for (uint32_t j = 0; j < run && numbers.size() < count; ++j) {
      uint16_t step = 0;
      if (words) {
        auto w = font_u16_at(data, pos);
        if (!w) return std::nullopt;
        step = *w;
        pos += 2;
      } else {
        auto b = font_u8_at(data, pos);
        if (!b) return std::nullopt;
        step = *b;
        pos += 1;
      }
      // Steps add up to point numbers: 3, 2, 5 yields 3, 5, 10. The sum carries on from one run to
      // the next.
      previous = static_cast<uint16_t>(previous + step);
      numbers.push_back(previous);
    }
  }
  return std::make_pair(std::move(numbers), pos - start);
}

// Unpacks exactly count deltas and returns them with the bytes used. Reading on from start plus
// that number is how apply_gvar gets from the x deltas to the y deltas.
std::optional<std::pair<std::vector<int32_t>, size_t>> read_packed_deltas(std::span<const uint8_t> data,
                                                                          size_t start, size_t count) {
  size_t pos = start;
  std::vector<int32_t> values;
  values.reserve(count);
  while (values.size() < count) {
    auto control = font_u8_at(data, pos++);
    if (!control) return std::nullopt;
    // Six bits of run length minus one: 0x83 is four zeros with no data bytes, 0x41 is two signed
    // words and 0x01 two signed bytes.
    const size_t run = (*control & 0x3f) + 1u;
    for (size_t j = 0; j < run && values.size() < count; ++j) {
      if (*control & 0x80) {
        values.push_back(0);
      } else if (*control & 0x40) {
        auto w = font_u16_at(data, pos);
        if (!w) return std::nullopt;
        values.push_back(static_cast<int16_t>(*w));
        pos += 2;
      } else {
        auto b = font_u8_at(data, pos);
        if (!b) return std::nullopt;
        values.push_back(static_cast<int8_t>(*b));
        pos += 1;
      }
    }
  }
  return std::make_pair(std::move(values), pos - start);
}

// Infers one axis of an untouched point's delta from two reference points, each given as original
// coordinate and delta. With references 100 moving 10 and 200 moving 30, a point at 150 moves 20
// and one at 50 moves 10.
float infer_axis_delta(float v, std::pair<float, float> r1, std::pair<float, float> r2) {
  // OpenType 'gvar', "Inferred deltas for un-referenced point numbers": two
  // references at one coordinate with different deltas infer no delta.
  if (r1.first == r2.first && r1.second != r2.second) return 0.0f;
  const auto& lo = r1.first <= r2.first ? r1 : r2;
  const auto& hi = r1.first <= r2.first ? r2 : r1;
  // Outside the references the nearer one's delta applies unchanged. References at one coordinate
  // also end in one of these two returns, before the division.
  if (v <= lo.first) return lo.second;
  if (v >= hi.first) return hi.second;
  if (hi.first - lo.first < 0x1p-23f) return lo.second;
  return lo.second + (v - lo.first) / (hi.first - lo.first) * (hi.second - lo.second);
}

// Fills in the points the tuple did not list, contour by contour, and keeps the deltas of touched
// points. Arrays shorter than the point list are left alone; entries beyond it, the phantom
// points, are never inferred.
void SimpleGlyph::infer_untouched_deltas(GlyphDeltas& deltas, const std::vector<bool>& touched) const {
  const size_t count = points.size();
  if (deltas.size() < count || touched.size() < count) return;
  size_t a = 0;
  std::vector<size_t> refs;
  for (uint16_t end : contour_ends) {
    const size_t b = end;
    // Contour ends come straight from the font, so one that is out of range or runs backwards
    // stops the inference before it can index outside the arrays.
    if (b >= count || b < a) return;
    refs.clear();
    for (size_t i = a; i <= b; ++i)
      if (touched[i]) refs.push_back(i);
    // A single touched point shifts its whole contour; a contour with none keeps its zero deltas.
    if (refs.size() == 1) {
      for (size_t i = a; i <= b; ++i) deltas[i] = deltas[refs[0]];
    } else if (refs.size() > 1) {
      for (size_t k = 0; k < refs.size(); ++k) {
        const size_t r1 = refs[k], r2 = refs[(k + 1) % refs.size()];
        // Walks from one reference to the next, wrapping at the contour's end. In a contour of
        // points 4 to 7 with 5 and 7 touched, the first pair fills 6 and the second wraps round to
        // fill 4.
        for (size_t i = r1 == b ? a : r1 + 1; i != r2; i = i == b ? a : i + 1) {
          const GlyphPoint& p = points[i];
          deltas[i].first = infer_axis_delta(static_cast<float>(p.x), {static_cast<float>(points[r1].x), deltas[r1].first},
                                             {static_cast<float>(points[r2].x), deltas[r2].first});
          deltas[i].second = infer_axis_delta(static_cast<float>(p.y), {static_cast<float>(points[r1].y), deltas[r1].second},
                                              {static_cast<float>(points[r2].y), deltas[r2].second});
        }
      }
    }
    a = b + 1;
  }
}

// Returns one summed delta per glyph point plus four for the phantom points. An empty result
// covers a glyph without variation data as well as unreadable data or a spent budget. A null
// work_budget means no limit.
std::optional<GlyphDeltas> apply_gvar(const GvarHeader& header, uint16_t glyph_id, std::span<const float> coords,
                                      const SimpleGlyph& glyph, uint64_t* work_budget) {
  if (glyph_id >= header.glyph_count) return std::nullopt;
  const std::span<const uint8_t> table = header.table;
  uint64_t first = 0, second = 0;
  if (header.long_offsets) {
    auto a = font_u32_at(table, 20 + uint64_t{4} * glyph_id), b = font_u32_at(table, 24 + uint64_t{4} * glyph_id);
    if (!a || !b) return std::nullopt;
    first = *a, second = *b;
  } else {
    auto a = font_u16_at(table, 20 + uint64_t{2} * glyph_id), b = font_u16_at(table, 22 + uint64_t{2} * glyph_id);
    if (!a || !b) return std::nullopt;
    // Short offsets are stored halved: 16 and 24 mean bytes 32 to 48 of the data array.
    first = uint64_t{*a} * 2, second = uint64_t{*b} * 2;
  }
  // Equal offsets mean the glyph has no variation data. The four-byte minimum allows the unchecked
  // reads of the two leading words below.
  if (first >= second || uint64_t{header.data_array_offset} + second > table.size() || second - first < 4)
    return std::nullopt;
  const std::span<const uint8_t> data =
      table.subspan(static_cast<size_t>(header.data_array_offset + first), static_cast<size_t>(second - first));

  const uint32_t total = static_cast<uint32_t>(glyph.points.size()) + kPhantomPoints;
  const uint16_t tuple_word = *font_u16_at(data, 0);
  const uint16_t tuple_count = tuple_word & kTupleCountMask;
  // Offset within the record of the point and delta data, which lies apart from the tuple headers.
  // Shared point numbers, if present, come first and move it on.
  size_t serialized = *font_u16_at(data, 2);
  std::optional<std::vector<uint16_t>> shared_points;
  if (tuple_word & kSharedPointNumbers) {
    auto read = read_packed_points(data, serialized, total);
    if (!read) return std::nullopt;
    shared_points = std::move(read->first);
    serialized += read->second;
  }

  GlyphDeltas result(total, {0.0f, 0.0f});
  const uint16_t axes = header.axis_count;
  // The loop moves two cursors, this one over the headers and serialized over the data blocks.
  // Both must advance before a tuple can be skipped, or later tuples would read the wrong bytes.
  uint64_t header_at = 4;
  for (uint16_t t = 0; t < tuple_count; ++t) {
    auto data_size = font_u16_at(data, header_at);
    auto tuple_index = font_u16_at(data, header_at + 2);
    if (!data_size || !tuple_index) return std::nullopt;
    uint64_t fields_at = header_at + 4;
    std::optional<std::vector<float>> peak;
    if (*tuple_index & kEmbeddedPeak) {
      peak = read_tuple(data, fields_at, axes);
      fields_at += uint64_t{2} * axes;
    } else {
      const uint16_t shared = *tuple_index & kTupleCountMask;
      if (shared >= header.shared_tuple_count) return std::nullopt;
      // Shared peaks are found from the start of the table, not of the glyph's record, at two
      // bytes per axis.
      peak = read_tuple(table, uint64_t{header.shared_tuples_offset} + uint64_t{shared} * axes * 2, axes);
    }
    if (!peak) return std::nullopt;
    std::optional<std::vector<float>> start, end;
    if (*tuple_index & kIntermediateRegion) {
      start = read_tuple(data, fields_at, axes);
      // The region's start values for all axes come before its end values, together four bytes per
      // axis.
      end = read_tuple(data, fields_at + uint64_t{2} * axes, axes);
      if (!start || !end) return std::nullopt;
      fields_at += uint64_t{4} * axes;
    }
    header_at = fields_at;
    if (work_budget) {
      // Skipped tuples cost their header: one data record can serve every glyph.
      if (*work_budget == 0) return std::nullopt;
      --*work_budget;
    }
    const size_t tuple_data_at = serialized;
    serialized = tuple_data_at + *data_size;

    const float s = tuple_scalar(*peak, start ? &*start : nullptr, end ? &*end : nullptr, coords);
    // A tuple without influence at these coordinates is skipped before any of its points are
    // unpacked.
    if (s == 0.0f) continue;
    // An applied tuple also costs one unit per point, as the loops below cover them all: 10 glyph
    // points make 14 with the phantoms, 15 units with the header.
    if (work_budget) {
      if (*work_budget < total) {
        *work_budget = 0;  // spent: the caller gives up on the whole font
        return std::nullopt;
      }
      *work_budget -= total;
    }

    size_t pos = tuple_data_at;
    // Point numbers address the glyph's points and then its phantom points.
    std::vector<uint32_t> listed;
    // A tuple's own point list takes precedence over the shared one; with neither, the deltas
    // cover every point in order.
    if (*tuple_index & kPrivatePoints) {
      auto read = read_packed_points(data, pos, total);
      if (!read) return std::nullopt;
      listed.assign(read->first.begin(), read->first.end());
      pos += read->second;
    } else if (shared_points) {
      listed.assign(shared_points->begin(), shared_points->end());
    } else {
      listed.resize(total);
      for (uint32_t i = 0; i < total; ++i) listed[i] = i;
    }
    auto xs = read_packed_deltas(data, pos, listed.size());
    if (!xs) return std::nullopt;
    auto ys = read_packed_deltas(data, pos + xs->second, listed.size());
    if (!ys) return std::nullopt;

    GlyphDeltas tuple_deltas(total, {0.0f, 0.0f});
    std::vector<bool> touched(total, false);
    for (size_t k = 0; k < listed.size(); ++k) {
      const uint32_t n = listed[k];
      // An out-of-range number is dropped only here, after its deltas were unpacked, so k still
      // matches the right delta for the others.
      if (n >= total) continue;
      touched[n] = true;
      // Scaling before the inference lets inferred points take on the scalar through their
      // references. A point listed twice keeps its last delta.
      tuple_deltas[n] = {static_cast<float>(xs->first[k]) * s, static_cast<float>(ys->first[k]) * s};
    }
    // Runs per tuple because each has its own touched points, and it measures against the original
    // outline, so the order of tuples does not change which references apply.
    glyph.infer_untouched_deltas(tuple_deltas, touched);
    for (uint32_t i = 0; i < total; ++i) {
      result[i].first += tuple_deltas[i].first;
      result[i].second += tuple_deltas[i].second;
    }
  }
  return result;
}

}  // namespace shot
