/*
 * Turns a transformed glyf table back into TrueType glyph records and the offsets that index them.
 * reconstruct_glyf_loca cuts the table into its streams, walks the glyphs in index order and
 * passes each non-empty one to the simple or the composite rebuilder; both append to one growing
 * output vector. Nothing in the table says where a glyph's data begins inside a stream. The
 * readers in Streams keep their positions from glyph to glyph, so a rebuilder must consume exactly
 * its own glyph's bytes, in order, or all later glyphs are misread. The first failed read ends the
 * whole reconstruction.
 */
#include "woff/glyf_reconstruction.h"

#include <algorithm>
#include <string>

#include "media/woff.h"
#include "woff/big_endian.h"

namespace media {

// Codes 0 to 252 are the value itself, 253 announces a full 16-bit word, and the other two add a
// base to one more byte. Bytes 255, 10 give 263 and bytes 254, 10 give 516, so the two-byte forms
// reach from 253 to 761.
base::Result<uint16_t> read_255_uint16(ByteStream& s) {
  auto code = s.read_u8();
  if (!code) return base::fail("255u16 out of range");
  if (*code == 253) {
    auto word = s.read_u16();
    if (!word) return base::fail("255u16 word out of range");
    return *word;
  }
  if (*code == 254 || *code == 255) {
    auto next = s.read_u8();
    if (!next) return base::fail("255u16 byte out of range");
    return static_cast<uint16_t>(*next + (*code == 254 ? 506 : 253));
  }
  return *code;
}

base::Result<std::span<const uint8_t>> take_glyf_stream(std::span<const uint8_t> table, uint64_t& position,
                                                        uint64_t n) {
  // The second test subtracts only once position is known to lie within the table. Written as
  // position + n it could wrap for a huge n. On failure position keeps its value.
  if (position > table.size() || n > table.size() - position) return base::fail("glyf stream bounds");
  auto run = table.subspan(static_cast<size_t>(position), static_cast<size_t>(n));
  position += n;
  return run;
}

base::Result<TripletDelta> decode_triplet(uint8_t flag, ByteStream& glyph_stream) {
  // The low seven bits select the byte count and the layout of the deltas; a
  // set low bit of the selector (of selector >> 1 for y) makes a delta positive.
  unsigned f = flag & 0x7F;
  auto with_sign = [](unsigned selector, int32_t magnitude) { return (selector & 1) ? magnitude : -magnitude; };
  unsigned count = f < 84 ? 1 : f < 120 ? 2 : f < 124 ? 3 : 4;
  auto bytes = glyph_stream.take(count);
  if (!bytes) return base::fail(bytes.error());
  const uint8_t* b = bytes->data();
  // Vertical move: bits 1 to 3 of f add multiples of 256 to the byte. f = 5 with byte 20 gives (4
  // << 7) + 20 = 532, positive because f is odd.
  if (f < 10) return TripletDelta{0, with_sign(f, static_cast<int32_t>(((f & 14) << 7) + b[0]))};
  if (f < 20) return TripletDelta{with_sign(f, static_cast<int32_t>((((f - 10) & 14) << 7) + b[0])), 0};
  if (f < 84) {
    // One byte serves both deltas, a nibble each, and the added 1 means neither can be zero. f =
    // 43 gives b0 = 23, so byte 0x5A yields dx = 1 + 16 + 5 = 22 and dy = 1 + 16 + 10 = 27.
    unsigned b0 = f - 20;
    return TripletDelta{with_sign(f, static_cast<int32_t>(1 + (b0 & 0x30) + (b[0] >> 4))),
                        with_sign(f >> 1, static_cast<int32_t>(1 + ((b0 & 0x0C) << 2) + (b[0] & 0x0F)))};
  }
  if (f < 120) {
    // Each block of twelve selectors adds 256 to x, each group of four inside a block adds 256 to
    // y. f = 101 gives b0 = 17, so bytes 9, 3 yield dx = 1 + 256 + 9 = 266 and dy = -(1 + 256 + 3)
    // = -260, as 101 >> 1 is even.
    unsigned b0 = f - 84;
    return TripletDelta{with_sign(f, static_cast<int32_t>(1 + ((b0 / 12) << 8) + b[0])),
                        with_sign(f >> 1, static_cast<int32_t>(1 + (((b0 % 12) >> 2) << 8) + b[1]))};
  }
  // Two 12-bit magnitudes share three bytes, the middle one split between them: 0x12, 0x34, 0x56
  // hold 0x123 and 0x456.
  if (f < 124)
    return TripletDelta{with_sign(f, static_cast<int32_t>((b[0] << 4) + (b[1] >> 4))),
                        with_sign(f >> 1, static_cast<int32_t>(((b[1] & 0x0F) << 8) + b[2]))};
  return TripletDelta{with_sign(f, static_cast<int32_t>((b[0] << 8) + b[1])),
                      with_sign(f >> 1, static_cast<int32_t>((b[2] << 8) + b[3]))};
}

namespace {

// TrueType simple-glyph flags.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// same_flag has two meanings. Alone it says the coordinate repeats and stores no bytes; next to
// short_flag it says the one-byte magnitude is positive. So 0 gives same_flag, 200 both flags,
// -200 short_flag alone, and 300 neither, which means a signed 16-bit delta follows.
uint8_t coordinate_flags(int32_t delta, uint8_t short_flag, uint8_t same_flag) {
  if (delta == 0) return same_flag;
  if (delta >= -255 && delta <= 255) return delta > 0 ? short_flag | same_flag : short_flag;
  return 0;
}

// The ranges here must match those in coordinate_flags, because a font reader learns from the
// flags alone how many bytes each point takes. -200 is stored as the byte 200, and 300 as 0x01,
// 0x2C.
void append_coordinates(std::vector<uint8_t>& out, std::span<const GlyphPoint> points, bool x) {
  for (const GlyphPoint& p : points) {
    int32_t d = x ? p.dx : p.dy;
    if (d == 0) continue;
    if (d >= -255 && d <= 255)
      out.push_back(static_cast<uint8_t>(d < 0 ? -d : d));
    else
      append_u16be(out, static_cast<uint16_t>(d));
  }
}

}  // namespace

void write_simple_glyph(std::vector<uint8_t>& out, int16_t contours, std::span<const uint16_t> end_points,
                        std::span<const GlyphPoint> points, std::span<const uint8_t> instructions,
                        std::optional<std::span<const uint8_t>> explicit_box) {
  append_u16be(out, static_cast<uint16_t>(contours));
  if (explicit_box) {
    out.insert(out.end(), explicit_box->begin(), explicit_box->end());
  } else {
    // Points are stored as deltas from the previous point, the first from the origin, so the box
    // needs running sums. Off-curve points count towards it too.
    int32_t x = 0, y = 0;
    int32_t x_min = INT32_MAX, y_min = INT32_MAX, x_max = INT32_MIN, y_max = INT32_MIN;
    for (const GlyphPoint& p : points) {
      x += p.dx;
      y += p.dy;
      x_min = std::min(x_min, x);
      y_min = std::min(y_min, y);
      x_max = std::max(x_max, x);
      y_max = std::max(y_max, y);
    }
    // Without points the extremes would still hold their INT32 start values, which do not survive
    // the cast to 16 bits.
    if (points.empty()) x_min = y_min = x_max = y_max = 0;
    for (int32_t v : {x_min, y_min, x_max, y_max}) append_u16be(out, static_cast<uint16_t>(v));
  }
  for (uint16_t e : end_points) append_u16be(out, e);
  append_u16be(out, static_cast<uint16_t>(instructions.size()));
  out.insert(out.end(), instructions.begin(), instructions.end());
  // The record wants all flags, then all x, then all y coordinates, hence three passes over the
  // same points.
  for (const GlyphPoint& p : points)
    out.push_back(static_cast<uint8_t>((p.on_curve ? kOnCurve : 0) | coordinate_flags(p.dx, kXShort, kXSameOrPositive) |
                                       coordinate_flags(p.dy, kYShort, kYSameOrPositive)));
  append_coordinates(out, points, true);
  append_coordinates(out, points, false);
}

namespace {

constexpr size_t kGlyfHeaderSize = 36;

// Composite glyph component flags (TrueType glyf).
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;
constexpr uint16_t kHaveInstructions = 0x0100;

// The ByteStream members are cursors shared by all glyphs of the table, while bbox_bitmap is
// looked up by glyph index. boxes has entries just for glyphs whose bit is set, so a box left
// unread would shift every later one.
struct Streams {
  ByteStream n_contour, n_points, flags, glyphs, composite, boxes, instructions;
  std::span<const uint8_t> bbox_bitmap;
};

// Bits run from the high end of each byte: glyph 10 is mask 0x20 of byte 1. The glyph index must
// be below the count the bitmap was cut for, as there is no bounds check.
bool has_explicit_box(const Streams& s, unsigned glyph) {
  return (s.bbox_bitmap[glyph >> 3] >> (7 - (glyph & 7))) & 1;
}

base::Result<void> rebuild_simple_glyph(Streams& s, std::vector<uint8_t>& glyf, int16_t contours, bool has_box) {
  std::vector<uint16_t> end_points;
  end_points.reserve(static_cast<size_t>(contours));
  uint32_t total = 0;
  for (int c = 0; c < contours; ++c) {
    auto k = read_255_uint16(s.n_points);
    if (!k) return base::fail(k.error());
    // End points are inclusive indices: contours of 4 and 3 points give 3 and 6. Signed arithmetic
    // lets an empty first contour show up as -1 and be refused, and the upper bound keeps total
    // within 65535.
    int64_t end = int64_t{total} + *k - 1;
    if (end < 0 || end > 65534) return base::fail("bad point count");
    end_points.push_back(static_cast<uint16_t>(end));
    total += *k;
  }
  std::vector<GlyphPoint> points;
  points.reserve(total);
  for (uint32_t i = 0; i < total; ++i) {
    auto flag = s.flags.read_u8();
    if (!flag) return base::fail(flag.error());
    auto delta = decode_triplet(*flag, s.glyphs);
    if (!delta) return base::fail(delta.error());
    // A set high bit marks an off-curve point, the reverse of kOnCurve in the output.
    points.push_back({delta->dx, delta->dy, (*flag & 0x80) == 0});
  }
  // The length comes right after the last point's triplet in the glyph stream, so all points must
  // be decoded first. The instruction bytes lie in a stream of their own.
  auto instruction_length = read_255_uint16(s.glyphs);
  if (!instruction_length) return base::fail(instruction_length.error());
  auto instructions = s.instructions.take(*instruction_length);
  if (!instructions) return base::fail(instructions.error());
  std::optional<std::span<const uint8_t>> box;
  if (has_box) {
    auto b = s.boxes.take(8);
    if (!b) return base::fail(b.error());
    box = *b;
  }
  write_simple_glyph(glyf, contours, end_points, points, *instructions, box);
  return {};
}

// Component records are copied unchanged; their flags are parsed to find each record's length and
// whether another follows.
base::Result<void> rebuild_composite_glyph(Streams& s, std::vector<uint8_t>& glyf, int16_t contours) {
  append_u16be(glyf, static_cast<uint16_t>(contours));
  auto box = s.boxes.take(8);
  if (!box) return base::fail(box.error());
  glyf.insert(glyf.end(), box->begin(), box->end());
  bool have_instructions = false;
  for (bool more = true; more;) {
    auto flags = s.composite.read_u16();
    if (!flags) return base::fail(flags.error());
    append_u16be(glyf, *flags);
    // Glyph index and two one-byte arguments take four bytes. With word arguments and an x/y scale
    // the remainder is 4 + 2 + 4 = 10 bytes.
    size_t size = 4;
    if (*flags & kArgsAreWords) size += 2;
    if (*flags & kHaveScale)
      size += 2;
    else if (*flags & kHaveXYScale)
      size += 4;
    else if (*flags & kHaveTwoByTwo)
      size += 8;
    auto rest = s.composite.take(size);
    if (!rest) return base::fail(rest.error());
    glyf.insert(glyf.end(), rest->begin(), rest->end());
    // Any component may raise this flag, but the instructions are stored once, after the last
    // component.
    have_instructions |= (*flags & kHaveInstructions) != 0;
    more = (*flags & kMoreComponents) != 0;
  }
  if (have_instructions) {
    auto length = read_255_uint16(s.glyphs);
    if (!length) return base::fail(length.error());
    append_u16be(glyf, *length);
    auto instructions = s.instructions.take(*length);
    if (!instructions) return base::fail(instructions.error());
    glyf.insert(glyf.end(), instructions->begin(), instructions->end());
  }
  return {};
}

// Halving the offsets loses nothing, because the caller pads every glyph record to an even length.
std::vector<uint8_t> write_loca(std::span<const uint32_t> offsets, bool long_loca) {
  std::vector<uint8_t> loca;
  loca.reserve(offsets.size() * (long_loca ? 4 : 2));
  for (uint32_t o : offsets) {
    if (long_loca)
      append_u32be(loca, o);
    else
      append_u16be(loca, static_cast<uint16_t>(o / 2));
  }
  return loca;
}

}  // namespace

base::Result<GlyfLoca> reconstruct_glyf_loca(std::span<const uint8_t> table) {
  if (table.size() < kGlyfHeaderSize) return base::fail("glyf hdr");
  const uint8_t* h = table.data();
  uint16_t option_flags = load_u16be(h + 2);
  unsigned num_glyphs = load_u16be(h + 4);
  uint16_t index_format = load_u16be(h + 6);
  uint64_t sizes[7];
  uint64_t streams = 0;
  // Seven 32-bit sizes cannot overflow the 64-bit sum, so the comparison with the table's length
  // below is exact.
  for (int i = 0; i < 7; ++i) streams += sizes[i] = load_u32be(h + 8 + 4 * i);
  // This option adds one bit per glyph, rounded up to bytes: 10 glyphs add 2.
  if (option_flags & 1) streams += (num_glyphs + 7) / 8;
  if (kGlyfHeaderSize + streams != table.size())
    return base::fail("glyf streams do not account for the table: hdr=" + std::to_string(kGlyfHeaderSize) +
                      " streams=" + std::to_string(streams) + " len=" + std::to_string(table.size()));

  uint64_t position = kGlyfHeaderSize;
  std::span<const uint8_t> cut[7];
  for (int i = 0; i < 7; ++i) {
    auto run = take_glyf_stream(table, position, sizes[i]);
    if (!run) return base::fail(run.error());
    cut[i] = *run;
  }
  Streams s{ByteStream(cut[0]), ByteStream(cut[1]), ByteStream(cut[2]), ByteStream(cut[3]),
            ByteStream(cut[4]), ByteStream(), ByteStream(cut[6]), {}};
  // The sixth stream starts with the bitmap, padded to whole 32-bit words, and the boxes follow
  // it: 40 glyphs take 8 bytes of bitmap.
  size_t bitmap_size = 4 * ((num_glyphs + 31) / 32);
  if (cut[5].size() < bitmap_size) return base::fail("bbox bitmap out of range");
  s.bbox_bitmap = cut[5].first(bitmap_size);
  s.boxes = ByteStream(cut[5].subspan(bitmap_size));

  GlyfLoca result;
  std::vector<uint32_t> offsets;
  offsets.reserve(num_glyphs + 1);
  for (unsigned g = 0; g < num_glyphs; ++g) {
    // Recorded before the glyph is examined, so an empty glyph shares its offset with the next one
    // and thus has length zero.
    offsets.push_back(static_cast<uint32_t>(result.glyf.size()));
    auto n = s.n_contour.read_u16();
    if (!n) return base::fail(n.error());
    // The sign carries meaning: 0xFFFF becomes -1, a composite glyph.
    int16_t contours = static_cast<int16_t>(*n);
    bool has_box = has_explicit_box(s, g);
    if (contours == 0) {
      if (has_box) return base::fail("empty glyph with explicit bbox");
      continue;
    }
    if (contours > 0) {
      if (auto r = rebuild_simple_glyph(s, result.glyf, contours, has_box); !r) return base::fail(r.error());
    } else {
      if (!has_box) return base::fail("composite glyph without bbox");
      if (auto r = rebuild_composite_glyph(s, result.glyf, contours); !r) return base::fail(r.error());
    }
    if (result.glyf.size() & 1) result.glyf.push_back(0);
    if (result.glyf.size() > kMaxWebFontBytes) return base::fail("WOFF2 font too large");
  }
  // The closing entry gives the last glyph its end, so loca has num_glyphs + 1 entries.
  offsets.push_back(static_cast<uint32_t>(result.glyf.size()));
  // Short offsets hold offset / 2 in 16 bits; a larger glyf takes long offsets
  // rather than wrapping them.
  result.widened_loca = index_format == 0 && result.glyf.size() > 2 * size_t{0xFFFF};
  result.long_loca = index_format != 0 || result.widened_loca;
  result.loca = write_loca(offsets, result.long_loca);
  return result;
}

}  // namespace media
