// PNG decoding: chunk walk (PNG §5), scanline unfiltering (PNG §9) and
// expansion to RGBA8. CRCs are not checked and ancillary chunks other than
// tRNS are ignored.
#include "media/png.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "media/inflate.h"
#include "png/png_unfilter.h"

namespace media {
namespace {

uint32_t read_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct PngChunks {
  uint32_t width = 0, height = 0;
  uint8_t bit_depth = 0, color_type = 0, interlace = 0;
  std::vector<uint8_t> palette;  // RGB triples
  std::span<const uint8_t> transparency;
  // The IDAT chunk bodies where they stand in the file: the inflater reads
  // them in turn, so they are never joined.
  std::vector<std::span<const uint8_t>> idat;
};

base::Result<PngChunks> walk_chunks(std::span<const uint8_t> data) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0) return base::fail("not a PNG");
  PngChunks c;
  size_t pos = 8;
  while (data.size() - pos >= 8) {
    const uint32_t n = read_be32(&data[pos]);
    const uint8_t* type = &data[pos + 4];
    const uint64_t end = uint64_t{pos} + 12 + n;
    if (end > data.size()) return base::fail("chunk exceeds file");
    std::span<const uint8_t> body = data.subspan(pos + 8, n);
    pos = static_cast<size_t>(end);
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (n < 13) return base::fail("IHDR chunk too short");
      c.width = read_be32(&body[0]);
      c.height = read_be32(&body[4]);
      c.bit_depth = body[8];
      c.color_type = body[9];
      c.interlace = body[12];
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      c.palette.insert(c.palette.end(), body.begin(), body.begin() + n / 3 * 3);
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      c.transparency = body;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (!body.empty()) c.idat.push_back(body);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
  }
  return c;
}

unsigned bytes_per_pixel(uint8_t color_type) {
  switch (color_type) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 4;
  }
}

// The depths each colour type allows that we decode (PNG §11.2.2): 8 bits for
// every type, 1, 2 and 4 for greyscale and palette images; 16-bit samples are
// refused.
bool supported_bit_depth(uint8_t color_type, uint8_t bit_depth) {
  if (bit_depth == 8) return true;
  return (color_type == 0 || color_type == 3) && (bit_depth == 1 || bit_depth == 2 || bit_depth == 4);
}

// The bytes of one unfiltered scanline (sub-byte pixels packed, PNG §7.2).
uint64_t scanline_bytes(const PngChunks& c) {
  if (c.bit_depth < 8) return (uint64_t{c.width} * c.bit_depth + 7) / 8;
  return uint64_t{bytes_per_pixel(c.color_type)} * c.width;
}

// Pixel x of a packed row: pixels fill each byte from its most significant bits.
uint8_t packed_sample(const uint8_t* row, size_t x, uint8_t depth) {
  const size_t bit = x * depth;
  return static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1));
}

// PNG §10-11 colour types 0, 2, 3 and 4 (greyscale and palette also packed
// 1, 2 or 4 bits a pixel) to RGBA8, where the unfiltered
// rows stand (a filter byte before each): the image is written over them
// from its last pixel back. A pixel's four bytes never reach below the
// source bytes of the pixels before it, and its own sources are read before
// it is written, so no source byte is overwritten before it is used.
// tRNS applies to palette images only.
void expand_to_rgba_in_place(const PngChunks& c, uint8_t* buffer, size_t row_step) {
  const size_t w = c.width;
  uint8_t palette_rgba[256 * 4];
  if (c.color_type == 3) {
    const size_t entries = c.palette.size() / 3, alphas = c.transparency.size();
    for (size_t i = 0; i < 256; ++i) {
      for (int k = 0; k < 3; ++k) palette_rgba[4 * i + k] = i < entries ? c.palette[3 * i + k] : 0;
      palette_rgba[4 * i + 3] = i < alphas ? c.transparency[i] : 255;
    }
  }
  // Sub-byte greyscale levels scale to the full range (PNG §13.12).
  const uint8_t depth = c.bit_depth, grey_scale = depth < 8 ? static_cast<uint8_t>(255 / ((1u << depth) - 1)) : 1;
  for (size_t y = c.height; y-- > 0;) {
    const uint8_t* s = buffer + y * row_step + 1;
    uint8_t* out = buffer + y * w * 4;
    if (depth < 8) {
      for (size_t x = w; x-- > 0;) {
        const uint8_t v = packed_sample(s, x, depth);
        if (c.color_type == 3) {
          std::memcpy(out + 4 * x, palette_rgba + 4 * v, 4);
        } else {
          out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = static_cast<uint8_t>(v * grey_scale), out[4 * x + 3] = 255;
        }
      }
      continue;
    }
    switch (c.color_type) {
      case 0:
        for (size_t x = w; x-- > 0;) {
          const uint8_t v = s[x];
          out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v, out[4 * x + 3] = 255;
        }
        break;
      case 2:
        for (size_t x = w; x-- > 0;) {
          const uint8_t r = s[3 * x], g = s[3 * x + 1], b = s[3 * x + 2];
          out[4 * x] = r, out[4 * x + 1] = g, out[4 * x + 2] = b, out[4 * x + 3] = 255;
        }
        break;
      case 3:
        for (size_t x = w; x-- > 0;) std::memcpy(out + 4 * x, palette_rgba + 4 * s[x], 4);
        break;
      case 4:
        for (size_t x = w; x-- > 0;) {
          const uint8_t v = s[2 * x], a = s[2 * x + 1];
          out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v, out[4 * x + 3] = a;
        }
        break;
    }
  }
}

base::Result<DecodedImage> decode_png_chunks(PngChunks& c) {
  if (c.width == 0 || c.height == 0) return base::fail("missing/zero IHDR");
  if (!supported_bit_depth(c.color_type, c.bit_depth))
    return base::fail("unsupported bit depth " + std::to_string(c.bit_depth));
  if (c.interlace != 0) return base::fail("interlaced PNG not supported");
  if (c.color_type > 6 || c.color_type == 1 || c.color_type == 5)
    return base::fail("unsupported color type " + std::to_string(c.color_type));
  if (auto ok = check_image_size(c.width, c.height); !ok) return base::fail(ok.error());

  // Fits in 64 bits: stride < 2^34, height < 2^32, and their product is
  // bounded by the pixel cap above.
  const uint64_t stride = scanline_bytes(c);
  const uint64_t required = (stride + 1) * c.height;
  // The exact size needed is the inflater's limit: nothing past it is
  // decoded. The rows are inflated into the buffer that becomes the image.
  // The image's buffer is allocated at once only where the data could fill
  // it: DEFLATE expands a byte to at most 1032 (a 258-byte match in two
  // bits), so a small file that declares a huge image cannot make the
  // decoder allocate for it; such data falls short in any case.
  const uint64_t image_size = uint64_t{c.width} * c.height * 4;
  uint64_t idat_bytes = 0;
  for (const auto& body : c.idat) idat_bytes += body.size();
  const bool can_fill = idat_bytes >= required / 1032;
  auto pixels = zlib_decompress_prefix(std::move(c.idat), static_cast<size_t>(required),
                                       can_fill ? static_cast<size_t>(std::max(required, image_size)) : 0);
  if (!pixels) return base::fail(pixels.error());
  if (pixels->size() < required)
    return base::fail("short pixel data: " + std::to_string(pixels->size()) + " < " + std::to_string(required));

  if (auto ok = png_unfilter(*pixels, stride, c.height, bytes_per_pixel(c.color_type)); !ok)
    return base::fail(ok.error());
  DecodedImage image;
  image.width = c.width;
  image.height = c.height;
  if (c.color_type == 6) {
    // Already RGBA: drop the filter bytes where the rows stand. Each row
    // moves down by a few bytes; 16-byte steps, each loaded before it is
    // stored, are safe for that and much faster than an overlapping memmove.
    uint8_t* base = pixels->data();
    for (uint64_t y = 0; y < c.height; ++y) {
      uint8_t* dst = base + y * stride;
      const uint8_t* src = base + y * (stride + 1) + 1;
      uint64_t x = 0;
      for (uint8_t chunk[16]; x + 16 <= stride; x += 16) {
        std::memcpy(chunk, src + x, 16);
        std::memcpy(dst + x, chunk, 16);
      }
      for (; x < stride; ++x) dst[x] = src[x];
    }
    pixels->resize(stride * c.height);
    image.rgba = std::move(*pixels);
    return image;
  }
  // Never more than the buffer's capacity: nothing is moved.
  pixels->resize(image_size);
  expand_to_rgba_in_place(c, pixels->data(), stride + 1);
  image.rgba = std::move(*pixels);
  return image;
}

}  // namespace

base::Result<DecodedImage> decode_png(std::span<const uint8_t> data) {
  try {
    auto chunks = walk_chunks(data);
    if (!chunks) return base::fail(chunks.error());
    return decode_png_chunks(*chunks);
  } catch (const std::bad_alloc&) {
    return base::fail("out of memory");
  }
}

}  // namespace media
