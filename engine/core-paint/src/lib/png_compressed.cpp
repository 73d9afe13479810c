// The compressed PNG writer: the smallest colour type that holds the pixels
// exactly, adaptive row filters (ISO/IEC 15948 §9) and zlib's deflate, large
// images in runs of rows deflated side by side, the data cut into IDAT chunks.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>

#include "base/invariant.h"
#include "lib/png_writer.h"

namespace paint {

namespace {

constexpr uint8_t kCompressedSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// IDAT chunks of at most this much data: a reader never holds a huge one.
constexpr size_t kCompressedIdatBytes = size_t{1} << 20;

enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };
enum PngColourType : uint8_t { kColourRgb = 2, kColourPalette = 3, kColourRgba = 6 };

uint32_t load_pixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The smallest faithful form of the pixels (ISO/IEC 15948 §6.1): at most 256
// colours as a palette (with a tRNS entry for each colour that is not opaque,
// those first so the chunk stays short), else RGB when every pixel is opaque
// (pages always are), else RGBA. Palette indices take 1, 2, 4 or 8 bits.
class PngColours {
 public:
  static constexpr size_t kMaxPalette = 256;

  explicit PngColours(std::span<const uint8_t> pixels) {
    slots_.fill(kEmpty);
    bool palette_fits = true;
    uint32_t last = 0;
    bool has_last = false;
    for (size_t at = 0; at < pixels.size(); at += 4) {
      const uint32_t c = load_pixel(pixels.data() + at);
      if (has_last && c == last) continue;
      last = c;
      has_last = true;
      if (palette_fits && !add(c)) {
        palette_fits = false;
        opaque_ = std::all_of(colours_.begin(), colours_.end(), [](uint32_t seen) { return alpha_of(seen) == 255; }) &&
                  rest_is_opaque(pixels.subspan(at));
        break;
      }
    }
    if (!palette_fits) {
      colours_.clear();
      return;
    }
    // Colours that are not opaque first, then the opaque ones; indices follow.
    std::stable_partition(colours_.begin(), colours_.end(), [](uint32_t c) { return alpha_of(c) != 255; });
    slots_.fill(kEmpty);
    for (size_t i = 0; i < colours_.size(); ++i) insert_index(colours_[i], static_cast<uint16_t>(i));
    translucent_ = static_cast<size_t>(
        std::count_if(colours_.begin(), colours_.end(), [](uint32_t c) { return alpha_of(c) != 255; }));
    opaque_ = translucent_ == 0;
    bit_depth_ = colours_.size() <= 2 ? 1 : colours_.size() <= 4 ? 2 : colours_.size() <= 16 ? 4 : 8;
  }

  PngColourType colour_type() const {
    return !colours_.empty() ? kColourPalette : opaque_ ? kColourRgb : kColourRgba;
  }
  uint8_t bit_depth() const { return colours_.empty() ? 8 : bit_depth_; }
  // Bytes of one unfiltered scanline, and between a byte and the one a
  // filter predicts from (one for sub-byte palettes).
  size_t row_bytes(uint32_t width) const {
    switch (colour_type()) {
      case kColourPalette: return (size_t{width} * bit_depth_ + 7) / 8;
      case kColourRgb: return size_t{width} * 3;
      case kColourRgba: break;
    }
    return size_t{width} * 4;
  }

  // The PLTE and tRNS bodies.
  std::vector<uint8_t> palette_bytes() const {
    std::vector<uint8_t> out;
    for (uint32_t c : colours_) {
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    return out;
  }
  std::vector<uint8_t> transparency_bytes() const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < translucent_; ++i) out.push_back(alpha_of(colours_[i]));
    return out;
  }

  // One row of `width` pixels in the file's form, into `out` (row_bytes long
  // and one byte more).
  void write_row(const uint8_t* rgba, uint32_t width, uint8_t* out) const {
    switch (colour_type()) {
      case kColourRgba: std::memcpy(out, rgba, size_t{width} * 4); return;
      case kColourRgb:
        // Four bytes a pixel, each store overlapping the next pixel's first
        // byte: one load and one store, where three-byte copies go bytewise.
        // The last pixel's alpha lands in the byte of slack past the row.
        for (uint32_t x = 0; x < width; ++x) std::memcpy(out + size_t{x} * 3, rgba + size_t{x} * 4, 4);
        return;
      case kColourPalette: break;
    }
    std::memset(out, 0, row_bytes(width));
    uint32_t last = load_pixel(rgba) + 1;  // differs from the first pixel
    uint8_t index = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = load_pixel(rgba + size_t{x} * 4);
      if (c != last) {
        index = static_cast<uint8_t>(find_index(c));
        last = c;
      }
      // Pixels fill each byte from its most significant bits (§7.2).
      const size_t bit = size_t{x} * bit_depth_;
      out[bit / 8] |= static_cast<uint8_t>(index << (8 - bit_depth_ - bit % 8));
    }
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  static constexpr size_t kSlots = 1024;  // four times the largest palette: short probes

  static uint8_t alpha_of(uint32_t c) { return static_cast<uint8_t>(c >> 24); }
  static size_t slot_of(uint32_t c) { return (c * 0x9E3779B1u) >> 22; }

  // Adds a colour not seen yet; false once a 257th would be needed.
  bool add(uint32_t c) {
    for (size_t s = slot_of(c);; s = (s + 1) % kSlots) {
      if (slots_[s] == kEmpty) {
        if (colours_.size() == kMaxPalette) return false;
        slots_[s] = (uint64_t{c} << 16) | colours_.size();
        colours_.push_back(c);
        return true;
      }
      if (static_cast<uint32_t>(slots_[s] >> 16) == c) return true;
    }
  }
  void insert_index(uint32_t c, uint16_t index) {
    size_t s = slot_of(c);
    while (slots_[s] != kEmpty) s = (s + 1) % kSlots;
    slots_[s] = (uint64_t{c} << 16) | index;
  }
  size_t find_index(uint32_t c) const {
    for (size_t s = slot_of(c);; s = (s + 1) % kSlots)
      if (static_cast<uint32_t>(slots_[s] >> 16) == c) return static_cast<size_t>(slots_[s] & 0xFFFF);
  }
  // Whether every pixel from here on has alpha 255 (a plain pass the
  // compiler vectorises).
  static bool rest_is_opaque(std::span<const uint8_t> pixels) {
    uint8_t all = 255;
    for (size_t at = 3; at < pixels.size(); at += 4) all &= pixels[at];
    return all == 255;
  }

  std::array<uint64_t, kSlots> slots_{};
  std::vector<uint32_t> colours_;
  size_t translucent_ = 0;
  uint8_t bit_depth_ = 8;
  bool opaque_ = true;
};

// One filter applied to `row` (with `above`, zeros for the first row) into
// `out`, after its filter byte; returns the sum of the bytes read as signed.
// The first pixel has no left neighbour; past it each filter is one plain
// pass without branches, which the compiler vectorises.
template <PngFilter kFilter, size_t kBpp>
uint64_t filter_png_row(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* out) {
  out[0] = kFilter;
  uint8_t* filtered = out + 1;
  const size_t first = std::min(n, kBpp);
  for (size_t i = 0; i < first; ++i) {
    int predicted = 0;
    if constexpr (kFilter == kFilterUp || kFilter == kFilterPaeth) predicted = above[i];
    if constexpr (kFilter == kFilterAverage) predicted = above[i] / 2;
    filtered[i] = static_cast<uint8_t>(row[i] - predicted);
  }
  for (size_t i = first; i < n; ++i) {
    const int left = row[i - kBpp], up = above[i], corner = above[i - kBpp];
    int predicted = 0;
    if constexpr (kFilter == kFilterSub) predicted = left;
    if constexpr (kFilter == kFilterUp) predicted = up;
    if constexpr (kFilter == kFilterAverage) predicted = (left + up) >> 1;
    if constexpr (kFilter == kFilterPaeth) {
      const int p = left + up - corner;
      const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
      const int b_or_c = pb <= pc ? up : corner;
      predicted = pa <= pb && pa <= pc ? left : b_or_c;
    }
    filtered[i] = static_cast<uint8_t>(row[i] - predicted);
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    sum += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(filtered[i]))));
  return sum;
}

// Each row's filter is the one with the smallest sum of absolute differences;
// a row like the one above (most of a page) needs no other trial, and the
// first row has none above, where Up is None.
template <size_t kBpp>
const uint8_t* choose_png_filter(const uint8_t* row, const uint8_t* above, size_t row_bytes, bool has_above,
                                 std::array<std::vector<uint8_t>, 5>& candidates) {
  size_t best = kFilterNone;
  uint64_t best_sum = filter_png_row<kFilterNone, kBpp>(row, above, row_bytes, candidates[kFilterNone].data());
  auto consider = [&](PngFilter filter, uint64_t sum) {
    if (sum < best_sum) {
      best_sum = sum;
      best = filter;
    }
  };
  if (has_above)
    consider(kFilterUp, filter_png_row<kFilterUp, kBpp>(row, above, row_bytes, candidates[kFilterUp].data()));
  if (best_sum != 0) {
    consider(kFilterSub, filter_png_row<kFilterSub, kBpp>(row, above, row_bytes, candidates[kFilterSub].data()));
    consider(kFilterAverage,
             filter_png_row<kFilterAverage, kBpp>(row, above, row_bytes, candidates[kFilterAverage].data()));
    consider(kFilterPaeth, filter_png_row<kFilterPaeth, kBpp>(row, above, row_bytes, candidates[kFilterPaeth].data()));
  }
  return candidates[best].data();
}

// A run of rows filtered and deflated as one raw deflate stream that ends on a
// byte boundary (a sync flush, or the final block for the last run), with the
// Adler-32 of its filtered bytes. Runs joined in order are one zlib stream.
struct DeflatedRows {
  std::vector<uint8_t> bytes;
  uint32_t adler = 1;
  uint64_t length = 0;  // filtered bytes
  bool ok = false;
};

struct PngRows {
  std::span<const uint8_t> pixels;
  uint32_t width = 0;
  const PngColours* colours = nullptr;
};

// Palette rows go unfiltered, as the standard advises for indexed images
// (§12.8); the others take the adaptive choice.
const uint8_t* filter_row(const PngRows& rows, const uint8_t* row, const uint8_t* above, size_t row_bytes,
                          bool has_above, std::array<std::vector<uint8_t>, 5>& candidates) {
  switch (rows.colours->colour_type()) {
    case kColourPalette:
      candidates[kFilterNone][0] = kFilterNone;
      std::memcpy(candidates[kFilterNone].data() + 1, row, row_bytes);
      return candidates[kFilterNone].data();
    case kColourRgb: return choose_png_filter<3>(row, above, row_bytes, has_above, candidates);
    case kColourRgba: break;
  }
  return choose_png_filter<4>(row, above, row_bytes, has_above, candidates);
}

void deflate_png_rows(const PngRows& rows, size_t first, size_t end, bool last, int level, DeflatedRows& out) {
  z_stream stream{};
  // Raw deflate (negative window bits): the caller writes the zlib wrapper.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const size_t pixel_row = size_t{rows.width} * 4;
  const size_t row_bytes = rows.colours->row_bytes(rows.width);
  // A scanline in the file's form: RGBA rows are the pixels themselves,
  // the other forms are written into one of two buffers taken in turn.
  std::array<std::vector<uint8_t>, 2> converted{std::vector<uint8_t>(row_bytes + 1),
                                                 std::vector<uint8_t>(row_bytes + 1)};
  auto scanline = [&](size_t y) -> const uint8_t* {
    const uint8_t* rgba = rows.pixels.data() + y * pixel_row;
    if (rows.colours->colour_type() == kColourRgba) return rgba;
    std::vector<uint8_t>& into = converted[y % 2];
    rows.colours->write_row(rgba, rows.width, into.data());
    return into.data();
  };
  const std::vector<uint8_t> zero_row(first == 0 ? row_bytes : 0, 0);
  const uint8_t* above = first == 0 ? zero_row.data() : scanline(first - 1);
  std::array<std::vector<uint8_t>, 5> candidates;
  for (auto& c : candidates) c.resize(row_bytes + 1);
  uint8_t buffer[65536];
  bool ok = true;
  for (size_t y = first; y < end && ok; ++y) {
    const uint8_t* current = scanline(y);
    const uint8_t* filtered = filter_row(rows, current, above, row_bytes, y > 0, candidates);
    out.adler = static_cast<uint32_t>(adler32_z(out.adler, filtered, row_bytes + 1));
    out.length += row_bytes + 1;
    stream.next_in = const_cast<Bytef*>(filtered);
    stream.avail_in = static_cast<uInt>(row_bytes + 1);
    const bool final_row = y + 1 == end;
    const int flush = !final_row ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      stream.next_out = buffer;
      stream.avail_out = sizeof buffer;
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      out.bytes.insert(out.bytes.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
      if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    above = current;
  }
  deflateEnd(&stream);
  out.ok = ok;
}

// Images past a few mebibytes are deflated in runs of rows on threads of
// their own, at most this many at once: the window restarts at each run,
// which costs a few bytes a mebibyte.
constexpr size_t kPngRunBytes = size_t{4} << 20;
constexpr unsigned kMaxPngThreads = 8;

// zlib's default level for images of up to a mebibyte of scanlines (a
// palette page of a few colours), where it costs a millisecond or two and
// matters most to the size; past that level 3, the fastest level that still
// finds the long matches a page's repeated rows give: within a few percent of
// the default's size on pages, at half the time.
constexpr size_t kDefaultLevelBytes = size_t{1} << 20;
int deflate_level_for(size_t scanline_bytes) { return scanline_bytes <= kDefaultLevelBytes ? Z_DEFAULT_COMPRESSION : 3; }

}  // namespace

base::Result<std::vector<uint8_t>> encode_png_compressed(uint32_t width, uint32_t height,
                                                         std::span<const uint8_t> pixels) {
  base::check(pixels.size() == size_t{width} * 4 * height, "png: pixel buffer length is not width x 4 x height");
  if (width == 0 || height == 0) return base::fail("png: empty image");

  const PngColours colours(pixels);
  const PngRows rows{pixels, width, &colours};
  const size_t scanlines = colours.row_bytes(width) * height;
  const int level = deflate_level_for(scanlines);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t runs = std::clamp<size_t>(scanlines / kPngRunBytes, 1, std::min({cores, kMaxPngThreads, height}));
  std::vector<DeflatedRows> parts(runs);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < runs; ++i) {
    const size_t first = height * i / runs, end = height * (i + 1) / runs;
    auto job = [&, i, first, end] { deflate_png_rows(rows, first, end, i + 1 == runs, level, parts[i]); };
    if (i + 1 == runs) {
      job();  // the last run on the calling thread
      break;
    }
    try {
      workers.emplace_back(job);
    } catch (const std::system_error&) {
      job();  // no thread to be had: this run here, in turn
    }
  }
  for (std::thread& worker : workers) worker.join();

  // The zlib wrapper (RFC 1950): header 78 9C, the runs, the Adler-32 of all.
  size_t total = 2 + 4;
  for (const DeflatedRows& part : parts) {
    if (!part.ok) return base::fail("png: deflate failed");
    total += part.bytes.size();
  }
  std::vector<uint8_t> data;
  data.reserve(total);
  data.push_back(0x78);
  data.push_back(0x9C);
  uint32_t adler = 1;
  for (const DeflatedRows& part : parts) {
    data.insert(data.end(), part.bytes.begin(), part.bytes.end());
    adler = static_cast<uint32_t>(adler32_combine64(adler, part.adler, static_cast<z_off64_t>(part.length)));
  }
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(adler >> shift));

  std::vector<uint8_t> out(std::begin(kCompressedSignature), std::end(kCompressedSignature));
  out.reserve(8 + 25 + 12 + 768 + 12 + 256 + data.size() + 12 * (data.size() / kCompressedIdatBytes + 1) + 12);
  const uint8_t ihdr[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                            uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                            colours.bit_depth(), colours.colour_type(), 0, 0, 0};
  write_png_chunk(out, "IHDR", ihdr);
  if (colours.colour_type() == kColourPalette) {
    write_png_chunk(out, "PLTE", colours.palette_bytes());
    if (const std::vector<uint8_t> alpha = colours.transparency_bytes(); !alpha.empty())
      write_png_chunk(out, "tRNS", alpha);
  }
  for (size_t at = 0; at < data.size(); at += kCompressedIdatBytes)
    write_png_chunk(out, "IDAT", std::span(data).subspan(at, std::min(kCompressedIdatBytes, data.size() - at)));
  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace paint
