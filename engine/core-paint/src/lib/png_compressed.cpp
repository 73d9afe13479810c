// The compressed PNG writer: adaptive row filters (ISO/IEC 15948 §9) and
// zlib's deflate at its default level, large images in runs of rows deflated
// side by side, the data cut into IDAT chunks.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <thread>

#include "base/invariant.h"
#include "lib/png_writer.h"

namespace paint {

namespace {

constexpr uint8_t kCompressedSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kPngPixelBytes = 4;
// IDAT chunks of at most this much data: a reader never holds a huge one.
constexpr size_t kCompressedIdatBytes = size_t{1} << 20;

enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

// One filter applied to `row` (with `above`, zeros for the first row) into
// `out`, after its filter byte; returns the sum of the bytes read as signed.
// The first pixel has no left neighbour; past it each filter is one plain
// pass without branches, which the compiler vectorises.
template <PngFilter kFilter>
uint64_t filter_png_row(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* out) {
  out[0] = kFilter;
  uint8_t* filtered = out + 1;
  const size_t first = std::min(n, kPngPixelBytes);
  for (size_t i = 0; i < first; ++i) {
    int predicted = 0;
    if constexpr (kFilter == kFilterUp || kFilter == kFilterPaeth) predicted = above[i];
    if constexpr (kFilter == kFilterAverage) predicted = above[i] / 2;
    filtered[i] = static_cast<uint8_t>(row[i] - predicted);
  }
  for (size_t i = first; i < n; ++i) {
    const int left = row[i - kPngPixelBytes], up = above[i], corner = above[i - kPngPixelBytes];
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

// A run of rows filtered and deflated as one raw deflate stream that ends on a
// byte boundary (a sync flush, or the final block for the last run), with the
// Adler-32 of its filtered bytes. Runs joined in order are one zlib stream.
struct DeflatedRows {
  std::vector<uint8_t> bytes;
  uint32_t adler = 1;
  uint64_t length = 0;  // filtered bytes
  bool ok = false;
};

// Each row's filter is the one with the smallest sum of absolute differences;
// a row like the one above (most of a page) needs no other trial, and the
// first row has none above, where Up is None.
const uint8_t* choose_png_filter(const uint8_t* row, const uint8_t* above, size_t row_bytes, bool has_above,
                                 std::array<std::vector<uint8_t>, 5>& candidates) {
  size_t best = kFilterNone;
  uint64_t best_sum = filter_png_row<kFilterNone>(row, above, row_bytes, candidates[kFilterNone].data());
  auto consider = [&](PngFilter filter, uint64_t sum) {
    if (sum < best_sum) {
      best_sum = sum;
      best = filter;
    }
  };
  if (has_above) consider(kFilterUp, filter_png_row<kFilterUp>(row, above, row_bytes, candidates[kFilterUp].data()));
  if (best_sum != 0) {
    consider(kFilterSub, filter_png_row<kFilterSub>(row, above, row_bytes, candidates[kFilterSub].data()));
    consider(kFilterAverage, filter_png_row<kFilterAverage>(row, above, row_bytes, candidates[kFilterAverage].data()));
    consider(kFilterPaeth, filter_png_row<kFilterPaeth>(row, above, row_bytes, candidates[kFilterPaeth].data()));
  }
  return candidates[best].data();
}

void deflate_png_rows(std::span<const uint8_t> pixels, size_t row_bytes, size_t first, size_t end, bool last,
                      DeflatedRows& out) {
  z_stream stream{};
  // Raw deflate (negative window bits): the caller writes the zlib wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const std::vector<uint8_t> zero_row(first == 0 ? row_bytes : 0, 0);
  std::array<std::vector<uint8_t>, 5> candidates;
  for (auto& c : candidates) c.resize(row_bytes + 1);
  uint8_t buffer[65536];
  bool ok = true;
  for (size_t y = first; y < end && ok; ++y) {
    const uint8_t* row = pixels.data() + y * row_bytes;
    const uint8_t* above = y == 0 ? zero_row.data() : row - row_bytes;
    const uint8_t* filtered = choose_png_filter(row, above, row_bytes, y > 0, candidates);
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
  }
  deflateEnd(&stream);
  out.ok = ok;
}

// Images past a few mebibytes are deflated in runs of rows on threads of
// their own, at most this many at once: the window restarts at each run,
// which costs a few bytes a mebibyte.
constexpr size_t kPngRunBytes = size_t{4} << 20;
constexpr unsigned kMaxPngThreads = 8;

}  // namespace

base::Result<std::vector<uint8_t>> encode_png_compressed(uint32_t width, uint32_t height,
                                                         std::span<const uint8_t> pixels) {
  const size_t row_bytes = size_t{width} * kPngPixelBytes;
  base::check(pixels.size() == row_bytes * height, "png: pixel buffer length is not width x 4 x height");
  if (width == 0 || height == 0) return base::fail("png: empty image");

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t runs = std::clamp<size_t>(pixels.size() / kPngRunBytes, 1, std::min({cores, kMaxPngThreads, height}));
  std::vector<DeflatedRows> parts(runs);
  std::vector<std::thread> workers;
  for (size_t i = 0; i < runs; ++i) {
    const size_t first = height * i / runs, end = height * (i + 1) / runs;
    auto job = [&, i, first, end] { deflate_png_rows(pixels, row_bytes, first, end, i + 1 == runs, parts[i]); };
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
  out.reserve(8 + 25 + data.size() + 12 * (data.size() / kCompressedIdatBytes + 1) + 12);
  const uint8_t ihdr[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                            uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                            8, 6, 0, 0, 0};
  write_png_chunk(out, "IHDR", ihdr);
  for (size_t at = 0; at < data.size(); at += kCompressedIdatBytes)
    write_png_chunk(out, "IDAT", std::span(data).subspan(at, std::min(kCompressedIdatBytes, data.size() - at)));
  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace paint
