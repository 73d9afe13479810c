/*
 * Parses the GIF block structure into headers, colour tables and images of palette indices.
 * Positions are offsets into the whole file, and each reader hands back the offset where the next
 * block starts, which lets the decoders walk the file in a simple loop. An image passes through
 * its descriptor, colour table, joined sub-blocks, LZW decoding and, if interlaced, row
 * reordering. Truncated input is reported as an error result, while image data that merely decodes
 * to too few pixels is accepted.
 */
#include "gif/gif_reader.h"

#include <cstring>

#include "media/decoded_image.h"
#include "media/gif.h"

namespace media {
namespace gif_detail {
namespace {

// A colour table of 2 << (packed & 7) RGB triples at `pos`.
base::Result<std::vector<uint8_t>> read_color_table(std::span<const uint8_t> data, size_t pos, uint8_t packed) {
  // The low three bits give the size: a value of 7 means 2 << 7 = 256 entries, or 768 bytes.
  const size_t bytes = size_t{3} * (2u << (packed & 7));
  // The first test keeps the subtraction in the second from wrapping when pos lies past the end.
  if (data.size() < pos || data.size() - pos < bytes) return base::fail("truncated color table");
  return std::vector<uint8_t>(data.begin() + pos, data.begin() + pos + bytes);
}

}  // namespace

base::Result<GifHeader> read_gif_header(std::span<const uint8_t> data) {
  if (data.size() < 6 || (std::memcmp(data.data(), "GIF87a", 6) != 0 && std::memcmp(data.data(), "GIF89a", 6) != 0))
    return base::fail("not a GIF");
  // 13 bytes are the 6-byte signature plus the 7-byte screen descriptor; the global table, if
  // flagged by 0x80, follows directly.
  if (data.size() < 13) return base::fail("truncated GIF header");
  GifHeader h;
  h.width = read_le16(&data[6]);
  h.height = read_le16(&data[8]);
  h.blocks = 13;
  if (data[10] & 0x80) {
    auto table = read_color_table(data, 13, data[10]);
    if (!table) return base::fail(table.error());
    h.global_table = std::move(*table);
    h.blocks += h.global_table.size();
  }
  return h;
}

base::Result<size_t> skip_sub_blocks(std::span<const uint8_t> data, size_t pos) {
  for (;;) {
    if (pos >= data.size()) return base::fail("truncated sub-blocks");
    const uint8_t n = data[pos++];
    if (n == 0) return pos;
    // May land past the end of the data; the check at the top of the loop catches that before the
    // next read.
    pos += n;
  }
}

base::Result<GifImage> read_gif_image(std::span<const uint8_t> data, size_t pos,
                                      const std::vector<uint8_t>& global_table, std::string_view no_table_text,
                                      base::Result<void> (*check_rect)(const GifImage&, const void*),
                                      const void* context) {
  // pos must not exceed the data size, or the subtraction wraps. The 10 bytes are the 0x2C byte,
  // four 16-bit fields and the packed flags.
  if (data.size() - pos < 10) return base::fail("truncated image descriptor");
  GifImage image;
  image.left = read_le16(&data[pos + 1]);
  image.top = read_le16(&data[pos + 3]);
  image.width = read_le16(&data[pos + 5]);
  image.height = read_le16(&data[pos + 7]);
  const uint8_t packed = data[pos + 9];
  pos += 10;
  if (packed & 0x80) {
    auto table = read_color_table(data, pos, packed);
    if (!table) return base::fail(table.error());
    image.table = std::move(*table);
    pos += image.table.size();
  } else {
    image.table = global_table;
  }
  if (image.table.empty()) return base::fail(no_table_text);
  if (check_rect) {
    if (auto ok = check_rect(image, context); !ok) return base::fail(ok.error());
  }
  if (pos >= data.size()) return base::fail("truncated image data");
  const unsigned min_code_size = data[pos++];
  auto joined = gif_read_sub_blocks(data, pos);
  if (!joined) return base::fail(joined.error());
  // Taken from the sub-block chain and not from the LZW decoder, which may stop before using all
  // the data.
  image.next = joined->next;

  // Limits the pixel count before it is passed on as the expected output size of the LZW decoder.
  if (auto ok = check_image_size(image.width, image.height); !ok) return base::fail(ok.error());
  const size_t pixels = size_t{image.width} * image.height;
  auto indices = gif_lzw_decode(joined->data, min_code_size, pixels);
  if (!indices) return base::fail(indices.error());
  image.indices = (packed & 0x40) ? gif_deinterlace(*indices, image.width, image.height) : std::move(*indices);
  return image;
}

}  // namespace gif_detail

// Joins the sub-blocks into one run because LZW codes may straddle their borders. Running out of
// file before the zero-length block is an error.
base::Result<GifSubBlocks> gif_read_sub_blocks(std::span<const uint8_t> file, size_t pos) {
  GifSubBlocks out;
  for (;;) {
    if (pos >= file.size()) return base::fail("truncated image data");
    const size_t n = file[pos++];
    if (n == 0) break;
    if (file.size() - pos < n) return base::fail("sub-block exceeds file");
    out.data.insert(out.data.end(), file.begin() + pos, file.begin() + pos + n);
    pos += n;
  }
  out.next = pos;
  return out;
}

// Puts rows stored in four passes into display order: for height 8 the stored rows go to 0, 4, 2,
// 6, 1, 3, 5, 7. The result has width × height entries in any case.
std::vector<uint8_t> gif_deinterlace(std::span<const uint8_t> indices, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(size_t{width} * height, 0);
  if (width == 0) return out;
  static constexpr uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  size_t source_row = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (uint32_t y = kStart[pass]; y < height; y += kStep[pass], ++source_row) {
      // Stops at the first incomplete source row; that row and the ones after it keep index 0.
      if ((source_row + 1) * width > indices.size()) return out;
      std::memcpy(&out[size_t{y} * width], &indices[source_row * width], width);
    }
  }
  return out;
}

}  // namespace media
