// JPEG through libjpeg-turbo, brought to RGBA8.
// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <new>
#include <string>
#include <vector>

#include "media/image_decode.h"

namespace media {
namespace {

constexpr JDIMENSION kMaxDimension = 16384;
constexpr int kMaxScans = 100;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  std::string message;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  err->message = text;
  std::longjmp(err->jump, 1);
}

void silence(j_common_ptr) {}  // warnings (e.g. premature end of data) are not printed

// A progressive image with very many scans costs a full pass each; stop it.
void limit_scans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->progressive_mode && d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->message = "more than " + std::to_string(kMaxScans) + " scans";
    std::longjmp(err->jump, 1);
  }
}

struct Decoded {
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
  int channels = 0;  // 1 grey, 3 RGB, 4 CMYK (converted below)
  bool inverted_cmyk = false;
};

// Runs libjpeg; no C++ object with a destructor may live across setjmp, so
// the results go to `out`, created by the caller.
bool run_libjpeg(std::span<const uint8_t> bytes, Decoded& out, ErrorManager& err) {
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  err.base.output_message = silence;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = limit_scans;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > kMaxDimension || cinfo.image_height > kMaxDimension) {
    err.message = "image is " + std::to_string(cinfo.image_width) + "x" + std::to_string(cinfo.image_height) +
                  ", larger than the maximum of 16384x16384";
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    cinfo.out_color_space = JCS_CMYK;  // libjpeg has no CMYK to RGB conversion
    out.inverted_cmyk = cinfo.saw_Adobe_marker;
  } else {
    cinfo.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&cinfo);
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.channels = cinfo.output_components;
  const size_t row_bytes = size_t{out.width} * out.channels;
  out.pixels.resize(row_bytes * out.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + row_bytes * cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;  // the source cannot deliver more rows
  }
  out.pixels.resize(row_bytes * cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

base::Result<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes) {
  try {
    ErrorManager err{};
    Decoded d;
    if (!run_libjpeg(bytes, d, err)) return base::fail("jpeg: " + err.message);
    if (d.width == 0 || d.height == 0) return base::fail("jpeg: no dimensions");
    if (auto ok = check_image_size(d.width, d.height); !ok) return base::fail("jpeg: " + ok.error());
    const size_t pixels = size_t{d.width} * d.height;
    // The library must deliver every pixel; a short result is refused rather
    // than read past.
    if (d.pixels.size() < pixels * d.channels) return base::fail("jpeg: short pixel data");
    DecodedImage image;
    image.width = d.width;
    image.height = d.height;
    image.rgba.resize(pixels * 4);
    uint8_t* out = image.rgba.data();
    const uint8_t* in = d.pixels.data();
    for (size_t i = 0; i < pixels; ++i, out += 4, in += d.channels) {
      if (d.channels == 1) {
        out[0] = out[1] = out[2] = in[0];
      } else if (d.channels == 3) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
      } else {
        // CMYK: Adobe files store the inks inverted (255 = no ink).
        for (int c = 0; c < 3; ++c) {
          unsigned ink = d.inverted_cmyk ? in[c] : 255u - in[c];
          unsigned key = d.inverted_cmyk ? in[3] : 255u - in[3];
          out[c] = static_cast<uint8_t>((ink * key + 127) / 255);
        }
      }
      out[3] = 255;
    }
    return image;
  } catch (const std::bad_alloc&) {
    return base::fail("jpeg: out of memory");
  }
}

}  // namespace media
