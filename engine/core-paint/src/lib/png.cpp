/*
 * Encodes RGBA pixels as a PNG without compressing them: the filtered rows go into stored deflate
 * blocks within one zlib stream. encode_png_split checks the input, works out the stream's exact
 * length, then pushes header, blocks and Adler-32 through IdatStream, which cuts them into IDAT
 * chunks. A chunk's length is written before its data, so the computed length must equal the
 * number of bytes appended.
 */
#include "paint/png.h"

#include <algorithm>

#include "base/invariant.h"
#include "lib/checksums.h"
#include "lib/png_writer.h"

namespace paint {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The largest stored deflate block (RFC 1951 section 3.2.4).
constexpr uint64_t kStoredBlock = 65535;

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

// Writes the zlib stream (RFC 1950) of the filtered rows straight into the
// output, cut into IDAT chunks of at most `max_idat` data bytes. Each filtered
// row is the filter byte 0 followed by the row's bytes; the stream is the
// header 78 01, stored blocks of up to 65,535 bytes, and the Adler-32.
class IdatStream {
 public:
  IdatStream(std::vector<uint8_t>& out, uint64_t total, uint64_t max_idat)
      : out_(out), remaining_(total), max_idat_(max_idat) {}

  // Chunk borders fall anywhere in the stream. With max_idat 4, the first chunk holds the 2 zlib
  // header bytes and 2 bytes of the first block header, and the other 3 open the next chunk.
  void append(const uint8_t* data, size_t n) {
    while (n > 0) {
      if (chunk_left_ == 0) open_chunk();
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, chunk_left_));
      out_.insert(out_.end(), data, data + take);
      crc_ = crc32_update(crc_, data, take);
      data += take;
      n -= take;
      chunk_left_ -= take;
      remaining_ -= take;
      // Closing a chunk as soon as it is full gives the last one its CRC without a finishing call,
      // once `total` bytes have arrived.
      if (chunk_left_ == 0) close_chunk();
    }
  }

 private:
  void open_chunk() {
    const uint64_t length = std::min(remaining_, max_idat_);
    put_be32(out_, static_cast<uint32_t>(length));
    const uint8_t type[4] = {'I', 'D', 'A', 'T'};
    out_.insert(out_.end(), type, type + 4);
    // A PNG chunk's CRC covers the type and data but not the length, so it starts afresh here.
    crc_ = crc32_update(0, type, 4);
    chunk_left_ = length;
  }
  void close_chunk() {
    put_be32(out_, crc_);
  }

  std::vector<uint8_t>& out_;
  uint64_t remaining_;
  uint64_t max_idat_;
  uint64_t chunk_left_ = 0;
  uint32_t crc_ = 0;  // of the open chunk's type and data so far
};

}  // namespace

void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  base::check(type.size() == 4 && data.size() <= png_detail::kMaxChunkLength, "png chunk type or length");
  put_be32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32_update(0, out.data() + start, out.size() - start));
}

namespace png_detail {

base::Result<std::vector<uint8_t>> encode_png_split(uint32_t width, uint32_t height,
                                                    std::span<const uint8_t> pixels, uint64_t max_idat) {
  const uint64_t row_bytes = uint64_t{width} * 4;
  base::check(pixels.size() == row_bytes * height, "png: pixel buffer length is not width x 4 x height");
  base::check(max_idat >= 1 && max_idat <= kMaxChunkLength, "png: IDAT limit");
  // Comes after the length check, so an empty image with an empty buffer yields an error result.
  if (width == 0 || height == 0) return base::fail("png: empty image");

  // For a 2 x 2 image each filtered row is 9 bytes, so `filtered` is 18, one block is enough and
  // the stream is 2 + 5 + 18 + 4 = 29 bytes.
  const uint64_t filtered = (row_bytes + 1) * height;
  const uint64_t blocks = (filtered + kStoredBlock - 1) / kStoredBlock;
  const uint64_t zlib_length = 2 + 5 * blocks + filtered + 4;
  const uint64_t idat_chunks = (zlib_length + max_idat - 1) / max_idat;
  std::vector<uint8_t> out;
  // The signature takes 8 bytes, IHDR 12 of framing plus 13 of data, and each IDAT and the empty
  // IEND 12 of framing.
  out.reserve(8 + 25 + zlib_length + 12 * idat_chunks + 12);
  out.insert(out.end(), kSignature, kSignature + 8);

  // After the big-endian size come 8 bits per sample, colour type 6 (RGBA) and zeros for the
  // compression, filter and interlace methods.
  uint8_t ihdr[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                      uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                      8, 6, 0, 0, 0};
  write_png_chunk(out, "IHDR", ihdr);

  IdatStream idat(out, zlib_length, max_idat);
  const uint8_t zlib_header[2] = {0x78, 0x01};
  idat.append(zlib_header, 2);
  // Walk the filtered rows without building them: `row` and `in_row` give the
  // position, where in_row 0 is the row's filter byte.
  uint32_t adler = 1;
  uint64_t row = 0, in_row = 0, left = filtered;
  const uint8_t filter_none = 0;
  while (left > 0) {
    const uint16_t len = static_cast<uint16_t>(std::min(left, kStoredBlock));
    left -= len;
    // The first byte flags the final block; the length and its complement follow, low byte first.
    // A final block of 18 bytes has the header 01 12 00 ED FF.
    const uint8_t header[5] = {uint8_t(left == 0 ? 1 : 0), uint8_t(len), uint8_t(len >> 8), uint8_t(~len),
                               uint8_t(~len >> 8)};
    idat.append(header, 5);
    uint64_t block_left = len;
    while (block_left > 0) {
      if (in_row == 0) {
        idat.append(&filter_none, 1);
        adler = adler32_update(adler, &filter_none, 1);
        in_row = 1;
        --block_left;
        continue;
      }
      // A block can end in mid-row, so this stops at whichever end comes first, and `row` and
      // `in_row` carry the position into the next block.
      const size_t take = static_cast<size_t>(std::min(block_left, row_bytes + 1 - in_row));
      const uint8_t* src = pixels.data() + row * row_bytes + (in_row - 1);
      idat.append(src, take);
      // The Adler-32 covers the filtered bytes only, not the block headers.
      adler = adler32_update(adler, src, take);
      block_left -= take;
      in_row += take;
      if (in_row == row_bytes + 1) {
        in_row = 0;
        ++row;
      }
    }
  }
  const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
  idat.append(trailer, 4);
  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace png_detail

base::Result<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> pixels) {
  return png_detail::encode_png_split(width, height, pixels, png_detail::kMaxChunkLength);
}

}  // namespace paint
