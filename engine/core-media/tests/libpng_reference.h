#pragma once
// libpng as the independent PNG decoder and encoder of the tests and
// benchmarks.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace media_test {

// libpng as the independent decoder, set up to produce what this decoder
// promises: RGBA8, palette transparency applied, colour keys and gamma not.
struct MemoryReader {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// `malloc_fn` and `free_fn`, if given, are libpng's allocator.
inline bool libpng_decode(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba,
                          png_malloc_ptr malloc_fn = nullptr, png_free_ptr free_fn = nullptr) {
  png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, malloc_fn, free_fn);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{&file, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
    if (r->data->size() - r->pos < n) png_error(p, "eof");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
  });
  png_read_info(png, info);
  int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  }
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  rgba.assign(w * h * 4, 0);
  std::vector<png_bytep> rows(h);
  for (size_t y = 0; y < h; ++y) rows[y] = rgba.data() + y * w * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// libpng as the independent encoder: 8-bit rows of `channels` bytes per pixel,
// written with the given filter flags. Palette images get a fixed 200-entry
// palette and 100 alpha values.
inline std::vector<uint8_t> libpng_encode(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, int type, int channels, int filters) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep d, size_t n) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_byte alphas[256];
  if (type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 256; ++i) {
      palette[i] = {static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 13)};
      alphas[i] = static_cast<png_byte>(i * 31);
    }
    png_set_PLTE(png, info, palette, 200);
    png_set_tRNS(png, info, alphas, 100, nullptr);
  }
  png_set_filter(png, 0, filters);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, pixels.data() + size_t{y} * w * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

}  // namespace media_test
