#pragma once
// libpng as the independent PNG decoder of the tests and benchmarks.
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

inline bool libpng_decode(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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

}  // namespace media_test
