#include "vp8/inter_predict.h"

#include <algorithm>
#include <cstring>

namespace media::vp8 {
namespace {

constexpr int kSixtap[8][6] = {
    {0, 0, 128, 0, 0, 0},  {0, -6, 123, 12, -1, 0}, {2, -11, 108, 36, -8, 1}, {0, -9, 93, 50, -6, 0},
    {3, -16, 77, 77, -16, 3}, {0, -6, 50, 93, -9, 0}, {1, -8, 36, 108, -11, 2}, {0, -1, 12, 123, -6, 0}};

std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// One six-tap pass over `rows` rows of w pixels; `step` is 1 (horizontal) or
// the source stride (vertical).
void sixtap_pass(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int src_stride, int step, int w,
                 int rows, const int* f) {
  for (int r = 0; r < rows; ++r, dst += dst_stride, src += src_stride)
    for (int c = 0; c < w; ++c) {
      const std::uint8_t* s = src + c;
      const int sum = f[0] * s[-2 * step] + f[1] * s[-step] + f[2] * s[0] + f[3] * s[step] + f[4] * s[2 * step] +
                      f[5] * s[3 * step];
      dst[c] = clamp255((sum + 64) >> 7);
    }
}

void sixtap(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int fx, int fy, int w, int h) {
  if (fx && fy) {
    std::uint8_t tmp[16 * 21];
    sixtap_pass(tmp, w, src - 2 * stride, stride, 1, w, h + 5, kSixtap[fx]);
    sixtap_pass(dst, dst_stride, tmp + 2 * w, w, w, w, h, kSixtap[fy]);
  } else if (fx) {
    sixtap_pass(dst, dst_stride, src, stride, 1, w, h, kSixtap[fx]);
  } else {
    sixtap_pass(dst, dst_stride, src, stride, stride, w, h, kSixtap[fy]);
  }
}

void bilinear(std::uint8_t* dst, int dst_stride, const std::uint8_t* src, int stride, int fx, int fy, int w, int h) {
  std::uint8_t tmp[16 * 17];
  const int h0 = 128 - 16 * fx, h1 = 16 * fx, v0 = 128 - 16 * fy, v1 = 16 * fy;
  for (int r = 0; r <= h; ++r)
    for (int c = 0; c < w; ++c)
      tmp[r * w + c] = static_cast<std::uint8_t>((src[r * stride + c] * h0 + src[r * stride + c + 1] * h1 + 64) >> 7);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      dst[r * dst_stride + c] = static_cast<std::uint8_t>((tmp[r * w + c] * v0 + tmp[(r + 1) * w + c] * v1 + 64) >> 7);
}

int round_half_away(int sum, int shift) {
  const int half = 1 << (shift - 1);
  return sum >= 0 ? (sum + half) >> shift : -((-sum + half) >> shift);
}

}  // namespace

void predict_inter_block(std::uint8_t* dst, int dst_stride, const RefPlane& ref, int x, int y, MotionVector mv,
                         int w, int h, bool use_bilinear) {
  const int x0 = x + (mv.col >> 3), y0 = y + (mv.row >> 3);
  const int fx = mv.col & 7, fy = mv.row & 7;
  const std::uint8_t* src;
  int stride;
  // Taps reach 2 pixels before and 3 after the block.
  std::uint8_t edge[21 * 21];
  if (x0 - 2 >= 0 && y0 - 2 >= 0 && x0 + w + 3 <= ref.width && y0 + h + 3 <= ref.height) {
    src = ref.px + y0 * ref.stride + x0;
    stride = ref.stride;
  } else {
    constexpr int kEdgeStride = 21;
    for (int r = 0; r < h + 5; ++r) {
      const int sy = std::clamp(y0 - 2 + r, 0, ref.height - 1);
      const std::uint8_t* row = ref.px + sy * ref.stride;
      for (int c = 0; c < w + 5; ++c) edge[r * kEdgeStride + c] = row[std::clamp(x0 - 2 + c, 0, ref.width - 1)];
    }
    src = edge + 2 * kEdgeStride + 2;
    stride = kEdgeStride;
  }
  if (fx == 0 && fy == 0) {
    for (int r = 0; r < h; ++r) std::memcpy(dst + r * dst_stride, src + r * stride, w);
  } else if (use_bilinear) {
    bilinear(dst, dst_stride, src, stride, fx, fy, w, h);
  } else {
    sixtap(dst, dst_stride, src, stride, fx, fy, w, h);
  }
}

MotionVector chroma_mv(MotionVector mv, bool full_pixel) {
  auto half = [&](int v) {
    int c = round_half_away(4 * v, 3);
    if (full_pixel) c &= ~7;
    return static_cast<std::int16_t>(c);
  };
  return {half(mv.row), half(mv.col)};
}

std::array<MotionVector, 4> split_chroma_mvs(const std::array<MotionVector, 16>& mvs, bool full_pixel) {
  std::array<MotionVector, 4> out;
  for (int q = 0; q < 4; ++q) {
    const int k = 8 * (q >> 1) + 2 * (q & 1);
    const int rows = mvs[k].row + mvs[k + 1].row + mvs[k + 4].row + mvs[k + 5].row;
    const int cols = mvs[k].col + mvs[k + 1].col + mvs[k + 4].col + mvs[k + 5].col;
    int r = round_half_away(rows, 3), c = round_half_away(cols, 3);
    if (full_pixel) {
      r &= ~7;
      c &= ~7;
    }
    out[q] = {static_cast<std::int16_t>(r), static_cast<std::int16_t>(c)};
  }
  return out;
}

}  // namespace media::vp8
