/*
 * Turns a variable font into a static one at the requested axis values. The parsed face supplies
 * normalized coordinates; then one pass over the glyph ids moves the points of simple glyphs by
 * their gvar deltas, re-encodes them and copies other records unchanged, while glyf, loca and hmtx
 * grow in step. These three join the tables that survive the drop list in write_sfnt, and the file
 * is returned only if it opens as a face again. One delta budget is shared by all glyphs of a
 * call, and running out of it ends the call without a font.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "fonts/font_bytes.h"
#include "paint/font_face.h"
#include "shot/gvar.h"
#include "shot/varfont.h"

namespace shot {

namespace {

// Tables an instance leaves out: the variation tables, layout tables whose
// variation data would be stale, and the three the writer makes anew.
constexpr std::array<std::string_view, 16> kInstanceDroppedTables = {
    "avar", "fvar", "gvar", "HVAR", "MVAR", "VVAR", "STAT", "GDEF",
    "GPOS", "GSUB", "MERG", "meta", "trak", "hmtx", "glyf", "loca"};

// Point deltas one instance may compute in all: a hostile font can point
// every glyph at one record of thousands of points and thousands of tuples.
constexpr uint64_t kInstanceDeltaBudget = uint64_t{1} << 30;

bool instance_drops(uint32_t tag) {
  return std::any_of(kInstanceDroppedTables.begin(), kInstanceDroppedTables.end(),
                     [&](std::string_view t) { return font_tag(t) == tag; });
}

int32_t add_rounded_delta(int32_t coordinate, float delta) {
  // Halves round away from zero: a delta of 2.5 moves 10 to 13, and -2.5 moves it to 7. The sum is
  // clamped while still a double, because converting an out-of-range double to int32_t is
  // undefined.
  const double moved = static_cast<double>(coordinate) + std::round(static_cast<double>(delta));
  return static_cast<int32_t>(std::clamp(moved, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

// Outline coordinates are stored in 16 bits; 40000 becomes 32767 here, where a plain cast would
// wrap it to -25536.
int16_t clamp_to_i16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Writes a simple glyph without instructions or repeat flags ('glyf' simple
// glyph description); returns its xMin, the left side bearing.
int16_t write_simple_glyph(const SimpleGlyph& glyph, std::vector<uint8_t>& out) {
  // Bounds and differences are both taken from the clamped values, so the header's box agrees with
  // the points that are written.
  std::vector<int16_t> xs, ys;
  xs.reserve(glyph.points.size());
  ys.reserve(glyph.points.size());
  for (const GlyphPoint& p : glyph.points) {
    xs.push_back(clamp_to_i16(p.x));
    ys.push_back(clamp_to_i16(p.y));
  }
  // The glyph needs at least one point, since these iterators are dereferenced for the bounds and
  // the return value.
  const auto [x_min, x_max] = std::minmax_element(xs.begin(), xs.end());
  const auto [y_min, y_max] = std::minmax_element(ys.begin(), ys.end());
  append_font_u16(out, static_cast<uint16_t>(glyph.contour_ends.size()));
  for (int16_t v : {*x_min, *y_min, *x_max, *y_max}) append_font_u16(out, static_cast<uint16_t>(v));
  for (uint16_t end : glyph.contour_ends) append_font_u16(out, end);
  append_font_u16(out, 0);  // instructionLength
  std::vector<uint8_t> flags, x_bytes, y_bytes;
  flags.reserve(xs.size());
  // same_bit has two meanings: with short_bit it is the sign of a one-byte magnitude, without it
  // the coordinate repeats and takes no bytes. So -5 sets short_bit and stores 5, while 300 sets
  // neither bit and stores two bytes.
  auto encode = [](int32_t diff, uint8_t short_bit, uint8_t same_bit, uint8_t& flag, std::vector<uint8_t>& bytes) {
    if (diff == 0) {
      flag |= same_bit;
    } else if (diff >= -255 && diff <= 255) {
      flag |= short_bit;
      if (diff > 0) flag |= same_bit;
      bytes.push_back(static_cast<uint8_t>(diff > 0 ? diff : -diff));
    } else {
      append_font_u16(bytes, static_cast<uint16_t>(static_cast<int16_t>(diff)));
    }
  };
  // Coordinates are stored as steps from the previous point, the first from zero: x values 100,
  // 100, 400 become 100, 0, 300, which take one, zero and two bytes.
  int32_t prev_x = 0, prev_y = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    uint8_t flag = glyph.points[i].on_curve ? 0x01 : 0x00;
    encode(xs[i] - prev_x, 0x02, 0x10, flag, x_bytes);
    encode(ys[i] - prev_y, 0x04, 0x20, flag, y_bytes);
    prev_x = xs[i];
    prev_y = ys[i];
    flags.push_back(flag);
  }
  // The format wants all flags first, then all x bytes, then all y bytes, hence the three buffers.
  out.insert(out.end(), flags.begin(), flags.end());
  out.insert(out.end(), x_bytes.begin(), x_bytes.end());
  out.insert(out.end(), y_bytes.begin(), y_bytes.end());
  return *x_min;
}

// The old 'loca' entry of a glyph, in bytes from the start of 'glyf'.
std::optional<uint64_t> old_glyph_offset(std::span<const uint8_t> loca, bool long_format, uint32_t glyph) {
  if (long_format) return font_u32_at(loca, uint64_t{4} * glyph);
  auto v = font_u16_at(loca, uint64_t{2} * glyph);
  if (!v) return std::nullopt;
  // Short entries hold half the byte offset, so a stored 150 means byte 300.
  return uint64_t{*v} * 2;
}

}  // namespace

// An unreadable font and a font without the axis both give nullopt.
std::optional<AxisRange> find_variation_axis(std::span<const uint8_t> font, uint32_t tag) {
  auto face = paint::FontFace::from_bytes(std::vector<uint8_t>(font.begin(), font.end()), 0);
  if (!face) return std::nullopt;
  for (const paint::VariationAxis& axis : face->variation_axes())
    if (axis.tag == tag) return AxisRange{axis.minimum, axis.default_value, axis.maximum};
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> instance_variable_font(std::span<const uint8_t> font,
                                                           std::span<const AxisRequest> requests) {
  auto face = paint::FontFace::from_bytes(std::vector<uint8_t>(font.begin(), font.end()), 0);
  if (!face || face->variation_axes().empty()) return std::nullopt;
  std::vector<std::pair<uint32_t, float>> values;
  // Requests whose tag is not four characters long are skipped; if none remain, the face keeps the
  // position it opened with.
  for (const AxisRequest& r : requests)
    if (r.tag.size() == 4) values.emplace_back(font_tag(r.tag), r.value);
  if (!values.empty()) face->set_variation(values);
  // Must follow set_variation, or the deltas would be computed for the old position.
  const std::vector<float> coords = face->normalized_coordinates();

  auto directory = read_table_directory(font);
  if (!directory) return std::nullopt;
  const TableRecord* glyf_record = find_table_record(*directory, font_tag("glyf"));
  const TableRecord* loca_record = find_table_record(*directory, font_tag("loca"));
  const TableRecord* head_record = find_table_record(*directory, font_tag("head"));
  // The last two of these 52 bytes hold the loca format, which is read below and rewritten in the
  // copy.
  if (!glyf_record || !loca_record || !head_record || head_record->length < 52) return std::nullopt;
  const auto glyf = font.subspan(glyf_record->offset, glyf_record->length);
  const auto loca = font.subspan(loca_record->offset, loca_record->length);
  const bool long_loca = font_u16_at(font, uint64_t{head_record->offset} + 50) == 1;
  std::optional<GvarHeader> gvar;
  if (const TableRecord* r = find_table_record(*directory, font_tag("gvar")))
    gvar = parse_gvar_header(font.subspan(r->offset, r->length));
  const bool has_hmtx = find_table_record(*directory, font_tag("hmtx")) != nullptr;

  const uint32_t glyphs = face->glyph_count();
  std::vector<uint8_t> new_glyf, new_loca, new_hmtx;
  new_loca.reserve((size_t{glyphs} + 1) * 4);
  new_hmtx.reserve(size_t{glyphs} * 4);
  uint64_t budget = kInstanceDeltaBudget;
  for (uint32_t g = 0; g < glyphs; ++g) {
    // The offset is recorded before the glyph is appended, so a glyph that adds nothing shares its
    // offset with the next one and reads as empty.
    append_font_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    int16_t lsb = 0;
    auto start = old_glyph_offset(loca, long_loca, g);
    auto end = old_glyph_offset(loca, long_loca, g + 1);
    // A missing, empty, reversed or overlong range leaves the glyph empty with a zero bearing; the
    // rest of the font is still built.
    if (start && end && *start < *end && *end <= glyf.size()) {
      const auto record = glyf.subspan(static_cast<size_t>(*start), static_cast<size_t>(*end - *start));
      if (auto simple = parse_simple_glyph(record)) {
        if (gvar) {
          if (auto deltas = apply_gvar(*gvar, static_cast<uint16_t>(std::min<uint32_t>(g, 0xffff)), coords, *simple,
                                       &budget)) {
            for (size_t i = 0; i < simple->points.size(); ++i) {
              simple->points[i].x = add_rounded_delta(simple->points[i].x, (*deltas)[i].first);
              simple->points[i].y = add_rounded_delta(simple->points[i].y, (*deltas)[i].second);
            }
          } else if (budget == 0) {
            // Failed deltas with budget left only leave this glyph at its default outline. A spent
            // budget would do that to the remaining glyphs too, so the whole instance is given up.
            return std::nullopt;
          }
        }
        lsb = write_simple_glyph(*simple, new_glyf);
      } else {
        // Composite (or unreadable) records keep their bytes; their
        // components are instanced under their own glyph ids.
        new_glyf.insert(new_glyf.end(), record.begin(), record.end());
        // xMin follows the two-byte contour count at the start of a glyph record.
        if (auto x_min = font_u16_at(record, 2)) lsb = static_cast<int16_t>(*x_min);
      }
      // Rounds up to a multiple of four, so 13 bytes become 16 and the next glyph starts aligned.
      new_glyf.resize((new_glyf.size() + 3) & ~size_t{3}, 0);
      if (new_glyf.size() > kMaxInstanceGlyfBytes) return std::nullopt;
    }
    // Stays 0 when the font has no hmtx, or when the face's advance is missing or does not fit 16
    // bits.
    uint16_t advance = 0;
    if (has_hmtx) {
      auto units = face->unscaled_advance(g);
      if (units && *units >= 0 && *units <= 0xffff) advance = static_cast<uint16_t>(*units);
    }
    append_font_u16(new_hmtx, advance);
    append_font_u16(new_hmtx, static_cast<uint16_t>(lsb));
  }
  // loca has one entry more than there are glyphs; this one marks the end of the last glyph.
  append_font_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));

  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
  for (const TableRecord& r : *directory) {
    if (instance_drops(r.tag)) continue;
    const auto bytes = font.subspan(r.offset, r.length);
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    // The new hmtx holds an advance and bearing pair for each glyph, so the count must equal the
    // glyph count or readers would misread the table. It is big-endian: 300 glyphs give bytes 1
    // and 44.
    if (r.tag == font_tag("hhea") && copy.size() >= 36) {
      copy[34] = static_cast<uint8_t>(glyphs >> 8);  // numberOfHMetrics
      copy[35] = static_cast<uint8_t>(glyphs);
    } else if (r.tag == font_tag("head") && copy.size() >= 52) {
      // The new loca is written with 32-bit offsets whatever the source used, so the flag has to
      // say so.
      copy[50] = 0;  // indexToLocFormat: long offsets
      copy[51] = 1;
    }
    tables.emplace_back(r.tag, std::move(copy));
  }
  // The drop list kept the source versions of these three out of the loop above, so each tag
  // appears once from here.
  tables.emplace_back(font_tag("glyf"), std::move(new_glyf));
  tables.emplace_back(font_tag("loca"), std::move(new_loca));
  tables.emplace_back(font_tag("hmtx"), std::move(new_hmtx));
  std::vector<uint8_t> file = write_sfnt(std::move(tables));
  if (!paint::FontFace::from_bytes(file, 0)) return std::nullopt;
  return file;
}

}  // namespace shot
