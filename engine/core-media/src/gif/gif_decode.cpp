// The first image of a GIF file as a still image.
#include <new>

#include "gif/gif_reader.h"
#include "media/gif.h"

namespace media {
namespace {

using namespace gif_detail;

// The result has the size of the image itself, not of the logical screen, and its left and top
// offsets are ignored.
DecodedImage first_image_to_rgba(const GifImage& image, bool transparent, uint8_t transparent_index) {
  DecodedImage out;
  out.width = image.width;
  out.height = image.height;
  // Pixels the image data does not cover stay transparent black.
  out.rgba.assign(size_t{image.width} * image.height * 4, 0);
  const size_t entries = image.table.size() / 3;
  // Bounds the loop by both buffers, because the decoded indices can be fewer or more than the
  // pixels.
  const size_t count = std::min(size_t{image.width} * image.height, image.indices.size());
  uint8_t* p = out.rgba.data();
  for (size_t i = 0; i < count; ++i, p += 4) {
    const uint8_t index = image.indices[i];
    // An index outside the table keeps the zero colour from the fill above but still gets its
    // alpha below, so it normally shows as opaque black.
    if (index < entries) {
      p[0] = image.table[3 * index], p[1] = image.table[3 * index + 1], p[2] = image.table[3 * index + 2];
    }
    p[3] = transparent && index == transparent_index ? 0 : 255;
  }
  return out;
}

// Walks the blocks until the first image and returns it at once, so nothing after that image is
// read and a missing trailer goes unnoticed.
base::Result<DecodedImage> decode_first_gif_image(std::span<const uint8_t> data) {
  auto header = read_gif_header(data);
  if (!header) return base::fail(header.error());
  bool transparent = false;
  uint8_t transparent_index = 0;
  size_t pos = header->blocks;
  while (pos < data.size()) {
    const uint8_t byte = data[pos];
    if (byte == 0x3B) return base::fail("GIF trailer before any image");
    if (byte == 0x2C) {
      // There is no canvas to fit into, so no rectangle check is passed.
      auto image = read_gif_image(data, pos, header->global_table, "GIF has no color table", nullptr, nullptr);
      if (!image) return base::fail(image.error());
      return first_image_to_rgba(*image, transparent, transparent_index);
    }
    if (byte != 0x21) {
      ++pos;  // stray bytes between blocks are tolerated
      continue;
    }
    if (data.size() - pos < 2) return base::fail("truncated extension");
    size_t sub_blocks = pos + 2;
    if (data[pos + 1] == 0xF9) {  // graphic control: only the transparency counts here
      if (data.size() - pos < 7) return base::fail("truncated graphic control extension");
      if (data[pos + 3] & 1) {
        transparent = true;
        transparent_index = data[pos + 6];
      }
      // Moves past the fixed block by its declared size, to where the sub-block chain or its
      // terminator begins.
      sub_blocks = pos + 3 + data[pos + 2];
    }
    auto next = skip_sub_blocks(data, sub_blocks);
    if (!next) return base::fail(next.error());
    pos = *next;
  }
  return base::fail("no image data");
}

}  // namespace

base::Result<DecodedImage> decode_gif(std::span<const uint8_t> data) {
  try {
    return decode_first_gif_image(data);
  } catch (const std::bad_alloc&) {
    return base::fail("out of memory");
  }
}

}  // namespace media
