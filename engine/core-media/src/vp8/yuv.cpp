// YUV 4:2:0 to RGBA8, ITU-R BT.601 studio range in fixed point, with the
// chroma of each pixel interpolated from its nearest samples.
#include <algorithm>
#include <cstdint>

#include "media/vp8_yuv.h"

namespace media::vp8 {
namespace {

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

void write_pixel(std::uint8_t* px, int y, int u, int v) {
  const int y1 = (y * 19077) >> 8;
  px[0] = clamp255((y1 + ((v * 26149) >> 8) - 14234) >> 6);
  px[1] = clamp255((y1 - ((u * 6419) >> 8) - ((v * 13320) >> 8) + 8708) >> 6);
  px[2] = clamp255((y1 + ((u * 33050) >> 8) - 17685) >> 6);
}

// One row. Chroma columns are first blended between the near and far rows
// (weights kNear:kFar, in quarters), then 3:1 along the row.
template <int kNear, int kFar>
void convert_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* un, const std::uint8_t* uf,
                 const std::uint8_t* vn, const std::uint8_t* vf, unsigned width) {
  // Vertical blend of chroma column k, in quarters.
  auto cu = [&](unsigned k) { return kNear * un[k] + kFar * uf[k]; };
  auto cv = [&](unsigned k) { return kNear * vn[k] + kFar * vf[k]; };
  const unsigned cw = (width + 1) / 2;
  write_pixel(rgba, y[0], (cu(0) + 2) >> 2, (cv(0) + 2) >> 2);
  unsigned k = 0;
  for (; 2 * k + 2 < width; ++k) {
    const int u0 = cu(k), u1 = cu(k + 1), v0 = cv(k), v1 = cv(k + 1);
    write_pixel(rgba + 4 * (2 * k + 1), y[2 * k + 1], (3 * u0 + u1 + 8) >> 4, (3 * v0 + v1 + 8) >> 4);
    write_pixel(rgba + 4 * (2 * k + 2), y[2 * k + 2], (u0 + 3 * u1 + 8) >> 4, (v0 + 3 * v1 + 8) >> 4);
  }
  if (width % 2 == 0 && width > 1)
    write_pixel(rgba + 4 * (width - 1), y[width - 1], (cu(cw - 1) + 2) >> 2, (cv(cw - 1) + 2) >> 2);
}

}  // namespace

void yuv_row_one_chroma_row(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                            unsigned width) {
  convert_row<4, 0>(rgba, y, u, u, v, v, width);
}

void yuv_row_two_chroma_rows(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u_near,
                             const std::uint8_t* u_far, const std::uint8_t* v_near, const std::uint8_t* v_far,
                             unsigned width) {
  convert_row<3, 1>(rgba, y, u_near, u_far, v_near, v_far, width);
}

void yuv420_to_rgba(std::uint8_t* rgba, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                    unsigned width, unsigned height, unsigned stride) {
  if (width == 0 || height == 0) return;
  const unsigned cs = stride / 2;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  yuv_row_one_chroma_row(rgba, y, u, v, width);
  unsigned j = 0;
  for (; 2 * j + 2 < height; ++j) {
    const unsigned r1 = 2 * j + 1, r2 = 2 * j + 2;
    const std::uint8_t *u0 = u + j * cs, *u1 = u + (j + 1) * cs, *v0 = v + j * cs, *v1 = v + (j + 1) * cs;
    yuv_row_two_chroma_rows(rgba + r1 * row_bytes, y + r1 * stride, u0, u1, v0, v1, width);
    yuv_row_two_chroma_rows(rgba + r2 * row_bytes, y + r2 * stride, u1, u0, v1, v0, width);
  }
  if (height % 2 == 0 && height > 1) {
    const unsigned last = height - 1, c = height / 2 - 1;
    yuv_row_one_chroma_row(rgba + last * row_bytes, y + last * stride, u + c * cs, v + c * cs, width);
  }
}

}  // namespace media::vp8
